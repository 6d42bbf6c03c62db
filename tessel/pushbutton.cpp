/*
 * A push button whose window procedure handles focus loss and WM_GETDLGCODE to keep a dialog-like
 * form's default button styled BS_DEFPUSHBUTTON while another toolkit window that is not a push
 * button has the focus. When it is focused itself and is the default, it marks itself and answers
 * as the default button. It also switches the image-above-text style and gives layouts a
 * horizontally growable item.
 */
#include "tessel/pushbutton.h"

#include "sysbind/user32.h"
#include "tessel/buttonlayoutitem.h"
#include "tessel/form.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON.
constexpr DWORD pushButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
static_assert(pushButtonStyle == 0x10010000);

// What a focused default push button answers WM_GETDLGCODE with.
constexpr LRESULT defaultButtonDialogCode = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
static_assert(defaultButtonDialogCode == 0x2010);

// The dialog-like form at the root of widget's windows, or null.
Dialogish* dialogOf(Widget& widget) { return dynamic_cast<Dialogish*>(ancestor(widget)); }

}  // namespace

bool PushButton::ImageAboveText() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & BS_TOP) != 0;
}

Result<void> PushButton::SetImageAboveText(bool value) {
  // BS_TOP is set for true and cleared for false.
  if (Result<void> styled = setAndClearWindowLongBits(Handle(), GWL_STYLE, value ? BS_TOP : 0, value ? 0 : BS_TOP);
      !styled)
    return styled;
  (void)Invalidate();
  RequestLayout();
  return Ok();
}

std::unique_ptr<LayoutItem> PushButton::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  return std::make_unique<pushButtonLayoutItem>(std::move(ctx), idealSize());
}

bool PushButton::isDialogDefaultButton() {
  Dialogish* dialog = dialogOf(*this);
  return dialog && dialog->DefaultButton() == static_cast<Clickable*>(this);
}

void PushButton::ensureProperDialogDefaultButton(HWND focused) {
  WindowBase* focusedWindow = windowRegistry::Find(focused);
  // Unknown windows and push buttons are left alone; a focused push button marks itself through
  // WM_GETDLGCODE.
  if (!focusedWindow || dynamic_cast<PushButton*>(focusedWindow)) return;
  Dialogish* dialog = dialogOf(*this);
  Clickable* defaultButton = dialog ? dialog->DefaultButton() : nullptr;
  if (!defaultButton) return;
  // The default button is repainted only when the style change succeeded.
  if (setAndClearWindowLongBits(defaultButton->Handle(), GWL_STYLE, BS_DEFPUSHBUTTON, 0))
    (void)defaultButton->Invalidate();
}

LRESULT PushButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KILLFOCUS:
      // For WM_KILLFOCUS, wParam is the window receiving the focus, which may be null.
      ensureProperDialogDefaultButton(reinterpret_cast<HWND>(wParam));
      break;

    case WM_GETDLGCODE: {
      HWND focus = sysbind::GetFocus();
      // Answered here without Button::WndProc, so the system treats this button as the default.
      if (focus == Handle()) {
        if (isDialogDefaultButton()) {
          (void)setAndClearWindowLongBits(Handle(), GWL_STYLE, BS_DEFPUSHBUTTON, 0);
          return defaultButtonDialogCode;
        }
      } else {
        // Another window has the focus, so the form's default button may need the mark.
        ensureProperDialogDefaultButton(focus);
      }
      break;
    }

    default:
      break;
  }
  return Button::WndProc(hwnd, msg, wParam, lParam);
}

Result<void> InitPushButton(PushButton* button, Window* parent) {
  return initButtonWidget(button, parent, pushButtonStyle);
}

Result<Owned<PushButton>> NewPushButton(Window* parent) {
  Owned<PushButton> button(new PushButton());
  // On failure the error is returned and the Owned button goes out of scope.
  if (Result<void> made = InitPushButton(button.get(), parent); !made) return made.error();
  return button;
}

}  // namespace tessel
