// The main window: creation, its bars made on first use, the client area
// between them, and the bars' positions on every size change.
#include "tessel/mainwindow.h"

#include "sysbind/user32.h"
#include "tessel/lasterror.h"

namespace tessel {

Result<Owned<MainWindow>> NewMainWindowWithCfg(const MainWindowCfg& cfg) {
  // 1. The object, named for its title.
  Owned<MainWindow> mw(new MainWindow());
  mw->SetName(cfg.Name);

  // 2. The native window; initWindowWithCfg disposes of what it made on failure.
  WindowCfg windowCfg;
  windowCfg.Window = mw.get();
  windowCfg.ClassName = mainWindowWindowClass;
  windowCfg.Style = cfg.Style & ~static_cast<DWORD>(WS_VISIBLE);
  windowCfg.ExStyle = WS_EX_CONTROLPARENT;
  windowCfg.X = cfg.X;
  windowCfg.Y = cfg.Y;
  windowCfg.Width = cfg.Width;
  windowCfg.Height = cfg.Height;
  if (Result<void> made = initWindowWithCfg(windowCfg); !made) return made.error();

  // 3. From here on a failure undoes the window: the performer quits, the window goes.
  auto fail = [&mw](Error error) -> Result<Owned<MainWindow>> {
    if (mw->Handle()) mw->FormBase::Dispose();
    return error;
  };

  // 4. The client composite's state is saved with the window's. Its first
  // control identifiers are the bars', whenever those are made: a bar made in
  // the client area takes one when made and keeps the one it gets on joining
  // the composite's list.
  Composite& composite = *mw->clientComposite();
  composite.SetPersistent(true);
  for (int* barID : {&mw->toolBarChildID_, &mw->statusBarChildID_}) {
    (void)composite.takeNextChildID();
    *barID = composite.takeNextChildID();
  }

  // 5. The menu bar.
  Result<std::shared_ptr<tessel::Menu>> menu = newMenuBar({mw->Handle(), true});
  if (!menu) return fail(menu.error());
  mw->menu_ = std::move(*menu);
  if (!sysbind::SetMenu(mw->Handle(), mw->menu_->handle())) return fail(lastError("SetMenu"));

  return mw;
}

Result<void> MainWindow::makeToolBar() {
  // Across the top, empty until it gets actions.
  const int lastChildID = clientComposite()->lastChildID();
  Result<Owned<tessel::ToolBar>> tb =
      NewToolBarWithOrientationAndButtonStyle(this, Orientation::Horizontal, ToolBarButtonImageOnly);
  if (!tb) return tb.error();
  keepSetAsideChildID(**tb, toolBarChildID_, lastChildID);
  toolBarMade_ = true;
  tessel::ToolBar* made = tb->get();
  (void)SetToolBar(std::move(*tb));
  // What the window got before the bar existed: its font and its place.
  if (hasOwnFont()) made->applyFont(Font());
  positionBars();
  return Ok();
}

Result<void> MainWindow::makeStatusBar() {
  // Along the bottom, a direct child of the main window.
  const int lastChildID = clientComposite()->lastChildID();
  Result<Owned<tessel::StatusBar>> sb = NewStatusBar(this);
  if (!sb) return sb.error();
  keepSetAsideChildID(**sb, statusBarChildID_, lastChildID);
  statusBar_ = std::move(*sb);
  adoptBar(*statusBar_);
  if (hasOwnFont()) statusBar_->applyFont(Font());
  positionBars();

  // Showing or hiding the status bar lays the form out again; the bar itself
  // is placed at once, not only on the next size change.
  statusBar_->VisibleChanged().Attach([this] {
    (void)FormBase::SetBoundsPixels(BoundsPixels());
    positionBars();
  });
  return Ok();
}

void MainWindow::keepSetAsideChildID(WidgetBase& bar, int id, int lastBefore) {
  (void)sysbind::SetWindowLongPtr(bar.Handle(), GWLP_ID, id);
  clientComposite()->forgetChildIDsAfter(lastBefore);
}

tessel::ToolBar* MainWindow::ToolBar() {
  if (!toolBarMade_ && Handle()) (void)makeToolBar();
  return toolBar_.get();
}

tessel::StatusBar* MainWindow::StatusBar() {
  if (!statusBar_ && Handle()) (void)makeStatusBar();
  return statusBar_.get();
}

void MainWindow::adoptBar(WidgetBase& bar) {
  Container* old = bar.Parent();
  bar.setParentField(nullptr);
  if (old && old->Children()) (void)old->Children()->Remove(&bar);
  bar.setParentField(this);
  bar.forgetCachedForm();
  (void)sysbind::SetParent(bar.Handle(), Handle());
}

Owned<tessel::ToolBar> MainWindow::SetToolBar(Owned<tessel::ToolBar> tb) {
  // The empty tool bar is the one handed back if nothing replaced it yet.
  if (!toolBarMade_ && Handle()) (void)makeToolBar();
  if (toolBar_) {
    toolBar_->setParentField(nullptr);
    if (toolBar_->Handle()) (void)sysbind::SetParent(toolBar_->Handle(), nullptr);
  }
  if (tb) adoptBar(*tb);
  Owned<tessel::ToolBar> previous = std::move(toolBar_);
  toolBar_ = std::move(tb);
  return previous;
}

Rectangle MainWindow::ClientBoundsPixels() const {
  Rectangle cb = FormBase::ClientBoundsPixels();
  if (toolBar_ && toolBar_->Handle() && toolBar_->Actions().Len() > 0) {
    const std::int64_t height = toolBar_->SizePixels().Height;
    cb.Y += height;
    cb.Height -= height;
  }
  if (statusBar_ && statusBar_->Handle() && sysbind::IsWindowVisible(statusBar_->Handle()))
    cb.Height -= statusBar_->SizePixels().Height;
  return cb;
}

void MainWindow::SetVisible(bool visible) {
  if (visible) {
    (void)sysbind::DrawMenuBar(Handle());
    if (Composite* composite = clientComposite()) composite->RequestLayout();
  }
  FormBase::SetVisible(visible);
}

void MainWindow::applyFont(tessel::Font* font) {
  FormBase::applyFont(font);
  if (toolBar_ && toolBar_->Handle()) toolBar_->applyFont(font);
  if (statusBar_ && statusBar_->Handle()) statusBar_->applyFont(font);
}

void MainWindow::positionBars() {
  const Rectangle cb = ClientBoundsPixels();
  if (toolBar_ && toolBar_->Handle()) {
    const Rectangle wanted{0, 0, cb.Width, toolBar_->SizePixels().Height};
    if (toolBar_->BoundsPixels() != wanted) (void)toolBar_->WindowBase::SetBoundsPixels(wanted);
  }
  if (statusBar_ && statusBar_->Handle()) {
    const Rectangle wanted{0, cb.Y + cb.Height, cb.Width, statusBar_->SizePixels().Height};
    if (statusBar_->BoundsPixels() != wanted) (void)statusBar_->WindowBase::SetBoundsPixels(wanted);
  }
}

void MainWindow::disposeMenu(HWND hwnd) {
  if (!menu_ || menu_->IsDisposed()) return;
  // Detached first: the system would destroy the bar and its submenus with
  // the window, behind the backs of the Menu objects and their actions.
  (void)sysbind::SetMenu(hwnd, nullptr);
  menu_->setWindow({});  // no bar left to redraw
  menu_->Dispose();
}

LRESULT MainWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED:
      if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) break;
      positionBars();
      break;

    case WM_SIZE:
      positionBars();
      break;

    case WM_INITMENUPOPUP:
      if (menu_) menu_->updateItemsWithImageForWindow({Handle(), true});
      break;

    case WM_DESTROY:
      disposeMenu(hwnd);
      break;

    default:
      break;
  }
  return FormBase::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace tessel
