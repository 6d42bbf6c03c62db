/*
 * Wraps the toolkit for the application: a notice box, a folder picker, the icon loader, and
 * WinResMgr, which builds the main window. The constructor makes the window and fixes its size.
 * Each later call places its new widget in current(), which is the innermost open splitter row or
 * else the window, and keeps it in widgets so that the builder owns it. HSplit opens a row and
 * EndSplit closes it. StartForeground centres, shows and focuses the window, then runs the message
 * loop, so it comes after every widget is made.
 */
#include "app/tessel_wrap.h"

#include <mutex>

#include "sysbind/user32.h"
#include "sysbind/undef_macros.h"
#include "tessel/boxlayout.h"
#include "tessel/checkbox.h"
#include "tessel/folderdialog.h"
#include "tessel/icon.h"
#include "tessel/label.h"
#include "tessel/lineedit.h"
#include "tessel/mainwindow.h"
#include "tessel/msgbox.h"
#include "tessel/pushbutton.h"
#include "tessel/splitter.h"
#include "tessel/startuptrace.h"
#include "tessel/windowtext.h"

namespace app {

namespace {

// The resource identifier of the window icon.
std::mutex iconIDMutex;
const std::uint16_t iconID = 2;

}  // namespace

void MsgBox(std::string_view text) { (void)tessel::MsgBox(nullptr, "알림", text, MB_OK); }

std::string GetSavePath(tessel::Form* owner) {
  tessel::FileDialog dialog;
  dialog.Title = "경로 선택";
  tessel::Result<bool> accepted = dialog.ShowBrowseFolder(owner);
  // A dialog that failed and one that was cancelled both give the empty string.
  if (!accepted || !*accepted) return {};
  return dialog.FolderPath;
}

std::shared_ptr<tessel::Icon> GetTesselIcon() {
  std::uint16_t id;
  {
    std::lock_guard lock(iconIDMutex);
    id = iconID;
  }
  tessel::Result<std::shared_ptr<tessel::Icon>> icon = tessel::NewIconFromResourceId(id);
  // A failed load gives null, which the constructor accepts by setting no icon.
  return icon ? *icon : nullptr;
}

// ---- WinResMgr ----

WinResMgr::WinResMgr(std::string_view title, int width, int height, std::shared_ptr<tessel::Icon> icon) {
  tessel::MainWindowCfg cfg;
  cfg.Name = "QOR";
  tessel::Result<tessel::Owned<tessel::MainWindow>> made = tessel::NewMainWindowWithCfg(cfg);
  // Without a window, every builder method returns early or returns null, so the object stays
  // usable but empty.
  if (!made) return;
  window = std::move(*made);
  tessel::TraceStartupStep("main window");
  (void)tessel::setWindowText(window->Handle(), title);
  (void)window->SetLayout(tessel::NewVBoxLayout());
  (void)window->SetWidth(width);
  (void)window->SetHeight(height);
  if (icon) (void)window->SetIcon(icon);
  (void)window->SetMinMaxSize({width, height}, {width, height});
  NoResize();
  DisableMinMaxBox(true, true);
  tessel::TraceStartupStep("title, layout, size, icon, frame");
}

WinResMgr::~WinResMgr() {
  // Children before their window.
  while (!widgets.empty()) widgets.pop_back();
}

tessel::Window* WinResMgr::current() const {
  // The innermost open row wins. With none open, widgets go straight into the main window's
  // vertical layout.
  if (!parentList.empty()) return parentList.back();
  return window.get();
}

template <typename T>
T* WinResMgr::keep(tessel::Owned<T> widget) {
  // The raw pointer is taken before the move hands the widget over to the vector.
  T* raw = widget.get();
  widgets.push_back(std::move(widget));
  return raw;
}

tessel::Splitter* WinResMgr::HSplit() {
  if (!window) return nullptr;
  tessel::Result<tessel::Owned<tessel::Splitter>> made = tessel::NewHSplitter(current());
  if (!made) return nullptr;
  tessel::Splitter* splitter = keep(std::move(*made));
  // The splitter is pushed after it is created, so it sits in the previous container and only the
  // widgets made after it go inside it.
  parentList.push_back(splitter);
  tessel::TraceStartupStep("splitter");
  return splitter;
}

void WinResMgr::EndSplit() {
  // An extra EndSplit does nothing. The main window is never on the list, so it cannot be popped.
  if (!parentList.empty()) parentList.pop_back();
}

tessel::Label* WinResMgr::Label(std::string_view text) {
  if (!window) return nullptr;
  tessel::Result<tessel::Owned<tessel::Label>> made = tessel::NewLabelWithStyle(current(), 0);
  if (!made) return nullptr;
  tessel::Label* label = keep(std::move(*made));
  (void)label->SetText(text);
  (void)label->SetTextAlignment(tessel::Alignment1D::Align1DNear);
  tessel::TraceStartupStep("label");
  return label;
}

tessel::Label* WinResMgr::LabelCenter(std::string_view text) {
  tessel::Label* label = Label(text);
  // This replaces the near alignment that Label set.
  if (label) (void)label->SetTextAlignment(tessel::Alignment1D::Align1DCenter);
  return label;
}

tessel::CheckBox* WinResMgr::CheckBox(std::string_view text, bool checked, std::function<void()> handler) {
  if (!window) return nullptr;
  tessel::Result<tessel::Owned<tessel::CheckBox>> made = tessel::NewCheckBox(current());
  if (!made) return nullptr;
  tessel::CheckBox* box = keep(std::move(*made));
  (void)box->SetText(text);
  box->SetChecked(checked);
  // Attached after the initial state, so setting it does not call the handler.
  box->CheckStateChanged().Attach(std::move(handler));
  tessel::TraceStartupStep("check box");
  return box;
}

tessel::PushButton* WinResMgr::PushButton(std::string_view text, std::function<void()> handler) {
  if (!window) return nullptr;
  tessel::Result<tessel::Owned<tessel::PushButton>> made = tessel::NewPushButton(current());
  if (!made) return nullptr;
  tessel::PushButton* button = keep(std::move(*made));
  (void)button->SetText(text);
  button->Clicked().Attach(std::move(handler));
  tessel::TraceStartupStep("push button");
  return button;
}

tessel::LineEdit* WinResMgr::LineEdit(bool readOnly) {
  if (!window) return nullptr;
  tessel::Result<tessel::Owned<tessel::LineEdit>> made = tessel::NewLineEdit(current());
  if (!made) return nullptr;
  tessel::LineEdit* edit = keep(std::move(*made));
  (void)edit->SetReadOnly(readOnly);
  // A label just before the field in the same container names it for screen
  // readers, as the system names an edit after the static text before it.
  if (widgets.size() >= 2)
    if (auto* label = dynamic_cast<tessel::Label*>(widgets[widgets.size() - 2].get());
        label && label->Parent() == edit->Parent())
      (void)label->SetLabelFor(edit);
  tessel::TraceStartupStep("line edit");
  return edit;
}

void WinResMgr::NoResize() {
  if (!window) return;
  // Reads the current style and clears only the sizing border, keeping every other bit the toolkit
  // set.
  const LONG style = sysbind::GetWindowLong(window->Handle(), GWL_STYLE);
  (void)sysbind::SetWindowLong(window->Handle(), GWL_STYLE, style & ~WS_THICKFRAME);
}

void WinResMgr::DisableMinMaxBox(bool disableMinimize, bool disableMaximize) {
  if (!window) return;
  LONG style = sysbind::GetWindowLong(window->Handle(), GWL_STYLE);
  if (disableMinimize) style &= ~WS_MINIMIZEBOX;
  if (disableMaximize) style &= ~WS_MAXIMIZEBOX;
  (void)sysbind::SetWindowLong(window->Handle(), GWL_STYLE, style);
}

void WinResMgr::Center() {
  if (!window) return;
  RECT desktop{}, own{};
  (void)sysbind::GetWindowRect(sysbind::GetDesktopWindow(), &desktop);
  (void)sysbind::GetWindowRect(window->Handle(), &own);
  // Uses the window's outer size, frame included, as laid out so far.
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  (void)sysbind::MoveWindow(window->Handle(), (desktop.right - width) / 2, (desktop.bottom - height) / 2, width,
                            height, TRUE);
}

void WinResMgr::StartForeground() {
  if (!window) return;
  Center();
  tessel::TraceStartupStep("centred");
  // Shown (without activation) first: activating and focusing a hidden
  // window costs as much as a shown one, and the window's first paint comes
  // from the message loop, after both.
  window->Show();
  tessel::TraceStartupStep("shown");
  (void)sysbind::SetForegroundWindow(window->Handle());
  // The focus is set after SetForegroundWindow and before the message loop starts, so the chosen
  // widget holds it when the window first paints.
  if (focusWhenShown) (void)focusWhenShown->SetFocus();
  tessel::TraceStartupStep("foreground, focus");
  (void)window->Run();
}

}  // namespace app
