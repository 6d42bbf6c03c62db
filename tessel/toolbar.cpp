// The tool bar: creation, buttons mirroring the actions, images per DPI,
// button sizes, drop-down submenus and commands.
#include "tessel/toolbar.h"

#include <commctrl.h>

#include <cstdio>

#include "sysbind/comctl32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/actionregistry.h"
#include "tessel/dpi.h"
#include "tessel/error.h"
#include "tessel/fixedsizeitem.h"
#include "tessel/font.h"
#include "tessel/keyboard.h"
#include "tessel/menu.h"

namespace tessel {

namespace {

// The tool bar's item in a pass: a fixed size, stretched along a vertical bar only.
using toolBarLayoutItem = fixedSizeLayoutItem;

constexpr int verticalDefaultButtonWidth = 100;
constexpr tessel::Size defaultImageSize{16, 16};

}  // namespace

// ---- Creation ----

Result<Owned<ToolBar>> NewToolBar(Window* parent) {
  return NewToolBarWithOrientationAndButtonStyle(parent, Orientation::Horizontal, ToolBarButtonImageOnly);
}

Result<Owned<ToolBar>> NewToolBarWithOrientationAndButtonStyle(Window* parent, tessel::Orientation orientation,
                                                                ToolBarButtonStyle buttonStyle) {
  Owned<ToolBar> tb(new ToolBar());
  tb->buttonStyle_ = buttonStyle;
  tb->actions_ = std::make_unique<ActionList>(tb.get());
  if (orientation == Orientation::Vertical) tb->defaultButtonWidth_ = verticalDefaultButtonWidth;

  DWORD style = CCS_NODIVIDER | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT;
  if (buttonStyle != ToolBarButtonImageAboveText) style |= TBSTYLE_LIST;
  style |= orientation == Orientation::Vertical ? CCS_VERT | CCS_NORESIZE : TBSTYLE_WRAPABLE;
  if (Result<void> made = InitWidget(tb.get(), parent, toolBarWindowClass, style, 0); !made) return made.error();

  const LRESULT exStyle = sysbind::SendMessage(tb->Handle(), TB_GETEXTENDEDSTYLE, 0, 0);
  (void)sysbind::SendMessage(tb->Handle(), TB_SETEXTENDEDSTYLE, 0,
                             exStyle | TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  return tb;
}

tessel::Orientation ToolBar::Orientation() const {
  const LONG_PTR style = sysbind::GetWindowLongPtr(Handle(), GWL_STYLE);
  return (style & CCS_VERT) ? tessel::Orientation::Vertical : tessel::Orientation::Horizontal;
}

int ToolBar::windowDPI() const { return static_cast<int>(sysbind::GetDpiForWindow(Handle())); }

// ---- Buttons ----

Result<ToolBarButtonFields> ToolBar::initButtonForAction(Action& action) {
  ToolBarButtonFields button;
  // 1. Layout of the button: a new row per button when vertical, else its own size unless fixed.
  if (Orientation() == tessel::Orientation::Vertical)
    button.state |= TBSTATE_WRAP;
  else if (defaultButtonWidth_ == 0)
    button.style |= BTNS_AUTOSIZE;

  // 2. State and kind.
  if (action.Checked()) button.state |= TBSTATE_CHECKED;
  if (action.Enabled()) button.state |= TBSTATE_ENABLED;
  if (action.Checkable()) button.style |= BTNS_CHECK;
  if (action.Exclusive()) button.style |= BTNS_GROUP;
  if (buttonStyle_ != ToolBarButtonImageOnly && !action.Text().empty()) button.style |= BTNS_SHOWTEXT;
  if (action.Menu()) button.style |= action.Triggered().SlotCount() > 0 ? BTNS_DROPDOWN : BTNS_WHOLEDROPDOWN;
  if (action.IsSeparator()) button.style = BTNS_SEP;

  // 3. The image, unless the buttons show text only.
  if (buttonStyle_ != ToolBarButtonTextOnly) {
    Result<int> index = imageIndex(action.Image());
    if (!index) return index.error();
    button.image = *index;
  }

  // 4. The string: the text (with the shortcut for image-only buttons), else the tool tip.
  std::string text = action.Text();
  if (buttonStyle_ == ToolBarButtonImageOnly && action.Shortcut().IsSet())
    text = action.Text() + " (" + ToString(action.Shortcut()) + ")";
  if (!text.empty())
    button.text = sysbind::ToUtf16(text);
  else if (!action.ToolTip().empty())
    button.text = sysbind::ToUtf16(action.ToolTip());
  return button;
}

Result<int> ToolBar::imageIndex(const std::shared_ptr<Image>& image) {
  if (!imageList_) {
    const int dpi = windowDPI();
    Result<std::unique_ptr<tessel::ImageList>> list =
        NewImageListForDPI(scaleSize(defaultImageSize, factorFrom96DPI(dpi)), 0, dpi);
    if (!list) return list.error();
    SetImageList(std::move(*list));
  }
  if (!image) return -1;
  return imageList_->AddImage(ImageValue{image});
}

void ToolBar::SetImageList(std::unique_ptr<tessel::ImageList> list) {
  HIMAGELIST handle = list && buttonStyle_ != ToolBarButtonTextOnly ? list->Handle() : nullptr;
  (void)sysbind::SendMessage(Handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(handle));
  imageList_ = std::move(list);
}

Result<void> ToolBar::applyDefaultButtonWidth() {
  if (defaultButtonWidth_ == 0) return Ok();
  const auto width = static_cast<WORD>(tessel::IntFrom96DPI(defaultButtonWidth_, windowDPI()));
  if (sysbind::SendMessage(Handle(), TB_SETBUTTONWIDTH, 0, MAKELPARAM(width, width)) == 0)
    return newError("SendMessage(TB_SETBUTTONWIDTH)");
  const auto size = static_cast<DWORD>(sysbind::SendMessage(Handle(), TB_GETBUTTONSIZE, 0, 0));
  if (sysbind::SendMessage(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(width, HIWORD(size))) == 0)
    return newError("SendMessage(TB_SETBUTTONSIZE)");
  return Ok();
}

Result<void> ToolBar::insertAction(Action& action, bool visibleChanged) {
  // A new entry registers, also when hidden, to learn when it is shown.
  if (!visibleChanged) action.addChangedHandler(this);
  auto unregisterOnError = [&](Error error) -> Result<void> {
    if (!visibleChanged) action.removeChangedHandler(this);
    return error;
  };
  if (!action.Visible()) return Ok();

  Result<ToolBarButtonFields> fields = initButtonForAction(action);
  if (!fields) return unregisterOnError(fields.error());
  TBBUTTON button{};
  button.iBitmap = fields->image;
  button.idCommand = action.Id();
  button.fsState = fields->state;
  button.fsStyle = fields->style;
  button.iString = fields->text.empty() ? 0 : reinterpret_cast<INT_PTR>(fields->text.c_str());

  SetVisible(true);
  (void)sysbind::SendMessage(Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (sysbind::SendMessage(Handle(), TB_INSERTBUTTONW, static_cast<WPARAM>(actions_->indexInObserver(action)),
                           reinterpret_cast<LPARAM>(&button)) == 0)
    return unregisterOnError(newError("SendMessage(TB_ADDBUTTONS)"));
  if (Result<void> sized = applyDefaultButtonWidth(); !sized) return unregisterOnError(sized.error());
  (void)sysbind::SendMessage(Handle(), TB_AUTOSIZE, 0, 0);
  RequestLayout();
  return Ok();
}

Result<void> ToolBar::removeAction(Action& action, bool visibleChanged) {
  if (!visibleChanged) action.removeChangedHandler(this);
  // Without its control the button is gone already.
  if (!Handle()) return Ok();
  if (sysbind::SendMessage(Handle(), TB_DELETEBUTTON, static_cast<WPARAM>(actions_->indexInObserver(action)), 0) == 0)
    return newError("SendMessage(TB_DELETEBUTTON) failed");
  RequestLayout();
  return Ok();
}

Result<void> ToolBar::onClearingActions() {
  // Last to first, so that the positions of the buttons still to go stay valid.
  for (int i = actions_->Len() - 1; i >= 0; --i) {
    std::shared_ptr<Action> action = actions_->At(i);
    if (!action->Visible()) continue;
    if (Result<void> removed = onRemovingAction(*action); !removed) return removed;
  }
  return Ok();
}

Result<void> ToolBar::onActionChanged(Action& action) {
  // A hidden action has no button to update; it is built anew when shown.
  if (!action.Visible()) return Ok();
  Result<ToolBarButtonFields> fields = initButtonForAction(action);
  if (!fields) return fields.error();
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_IMAGE | TBIF_TEXT | TBIF_STATE | TBIF_STYLE;
  info.iImage = buttonStyle_ == ToolBarButtonTextOnly ? I_IMAGENONE : fields->image;
  info.fsState = fields->state;
  info.fsStyle = fields->style;
  info.pszText = fields->text.data();
  if (sysbind::SendMessage(Handle(), TB_SETBUTTONINFOW, action.Id(), reinterpret_cast<LPARAM>(&info)) == 0)
    return newError("SendMessage(TB_SETBUTTONINFO) failed");
  RequestLayout();
  return Ok();
}

Result<void> ToolBar::onActionVisibleChanged(Action& action) {
  Result<void> result = action.Visible() ? insertAction(action, true) : removeAction(action, true);
  // A shown or hidden command may open or close a group of buttons, also when its own button failed.
  if (!action.IsSeparator()) (void)actions_->updateSeparatorVisibility();
  return result;
}

// ---- DPI, font and disposal ----

void ToolBar::ApplyDPI(int dpi) {
  WidgetBase::ApplyDPI(dpi);

  // 1. A new image list for dpi, like the old one or the default.
  const tessel::Size size96 = imageList_ ? imageList_->ImageSize() : defaultImageSize;
  const Color mask = imageList_ ? imageList_->MaskColor() : 0;
  Result<std::unique_ptr<tessel::ImageList>> list = NewImageListForDPI(scaleSize(size96, factorFrom96DPI(dpi)), mask, dpi);
  if (!list) return;  // the old list and font stay

  // 2. On the control whatever the button style; the old list goes.
  (void)sysbind::SendMessage(Handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>((*list)->Handle()));
  if (imageList_) imageList_->Dispose();
  imageList_ = std::move(*list);

  // 3. The buttons' images into the new list.
  for (int i = 0; i < actions_->Len(); ++i)
    if (std::shared_ptr<Action> action = actions_->At(i); action->Image()) (void)onActionChanged(*action);

  // 4. The font for the window's DPI.
  if (tessel::Font* font = Font()) SetWindowFont(Handle(), *font);
}

void ToolBar::applyFont(tessel::Font* font) {
  WidgetBase::applyFont(font);
  (void)applyDefaultButtonWidth();
  RequestLayout();
}

ToolBar::~ToolBar() {
  if (actions_)
    for (int i = 0; i < actions_->Len(); ++i) actions_->At(i)->removeChangedHandler(this);
}

void ToolBar::Dispose() {
  // The buttons go while the control still exists; the actions are released
  // (also after the control went, so that no action keeps this bar registered).
  if (actions_) (void)actions_->Clear();
  WidgetBase::Dispose();
  if (imageList_) {
    imageList_->Dispose();
    imageList_.reset();
  }
}

// ---- Messages and layout ----

LRESULT ToolBar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED:
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0)
        (void)sysbind::SendMessage(Handle(), TB_AUTOSIZE, 0, 0);
      break;

    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code != static_cast<UINT>(TBN_DROPDOWN)) break;
      const auto* drop = reinterpret_cast<const NMTOOLBARW*>(lParam);
      std::shared_ptr<Action> action = idToAction().Find(static_cast<std::uint16_t>(drop->iItem));
      if (!action) break;
      RECT rect{};
      if (sysbind::SendMessage(Handle(), TB_GETRECT, static_cast<WPARAM>(drop->iItem), reinterpret_cast<LPARAM>(&rect))) {
        POINT corner{rect.left, rect.bottom};
        (void)sysbind::ClientToScreen(Handle(), &corner);
        if (auto submenu = std::dynamic_pointer_cast<Menu>(action->Menu())) {
          submenu->updateItemsWithImageForWindow({Handle(), false});
          (void)sysbind::TrackPopupMenuEx(submenu->handle(), TPM_NOANIMATION, corner.x, corner.y, Handle(), nullptr);
        }
      }
      return 0;
    }

    case WM_COMMAND:
      if (HIWORD(wParam) == 0)
        if (std::shared_ptr<Action> action = idToAction().Find(LOWORD(wParam))) {
          action->raiseTriggered();
          return 0;
        }
      break;

    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_MOUSELEAVE:
      (void)Invalidate();
      break;

    default:
      break;
  }
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

std::unique_ptr<LayoutItem> ToolBar::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  const auto buttonSize = static_cast<DWORD>(sysbind::SendMessage(Handle(), TB_GETBUTTONSIZE, 0, 0));
  const bool vertical = Orientation() == tessel::Orientation::Vertical;
  const std::int64_t fixedWidth = tessel::IntFrom96DPI(defaultButtonWidth_, windowDPI());
  tessel::Size size{fixedWidth ? fixedWidth : LOWORD(buttonSize), HIWORD(buttonSize)};

  // The ideal length along the bar, when the control knows it.
  SIZE ideal{};
  if (sysbind::SendMessage(Handle(), TB_GETIDEALSIZE, vertical ? TRUE : FALSE, reinterpret_cast<LPARAM>(&ideal))) {
    if (vertical)
      size.Height = ideal.cy;
    else
      size.Width = ideal.cx;
  }
  const tessel::LayoutFlags flags = vertical ? VShrinkable | VGrowable | VGreedy : 0;
  return std::make_unique<toolBarLayoutItem>(std::move(ctx), flags, size);
}

}  // namespace tessel
