/*
 * The check box on top of Button reads and writes its state with BM_GETCHECK and BM_SETCHECK, so
 * the control itself holds the state, and it switches the control between the two-state and
 * three-state types with BM_SETSTYLE. When the program sets the indeterminate state on a two-state
 * box, SetCheckState makes the box three-state and sets tristateForIndeterminate_.
 * endTristateForIndeterminate undoes that on the next checked or unchecked state, whether it comes
 * from SetCheckState, setChecked or a user's click seen in WndProc. Saved state is the state's
 * integer as decimal text.
 */
#include "tessel/checkbox.h"

#include <charconv>

#include "sysbind/user32.h"
#include "tessel/brush.h"

namespace tessel {

namespace {

// WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX.
constexpr DWORD checkBoxStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
static_assert(checkBoxStyle == 0x10010003);

// The check state a saved text stands for.
Result<CheckState> parseCheckState(const std::string& text) {
  int value = 0;
  // The whole text must be one integer from 0 to 2. "1x" stops early, so end differs; "-1" parses
  // but is below 0; empty text fails in from_chars.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 2)
    return newError("invalid check state \"" + text + "\"");
  return static_cast<CheckState>(value);
}

}  // namespace

CheckState CheckBox::CheckState() const {
  return static_cast<tessel::CheckState>(sysbind::SendMessage(Handle(), BM_GETCHECK, 0, 0));
}

void CheckBox::SetCheckState(tessel::CheckState state) {
  // An equal state returns before any message or event, so setting the same state publishes
  // nothing.
  if (state == CheckState()) return;
  // A two-state control cannot hold the indeterminate state (it would show
  // checked): it is three-state while it shows that state only.
  if (state == tessel::CheckState::CheckIndeterminate && !Tristate()) {
    (void)SetTristate(true);
    // This is set after SetTristate because SetTristate clears the flag on every call.
    tristateForIndeterminate_ = true;
  }
  (void)sysbind::SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
  // Only a state other than indeterminate gives the borrowed three-state type back, so setting
  // indeterminate twice keeps it.
  if (state != tessel::CheckState::CheckIndeterminate) endTristateForIndeterminate();
  publishCheckedChanged();
  checkStateChangedPublisher_.Publish();
}

void CheckBox::setChecked(bool checked) {
  Button::setChecked(checked);
  // A checked or unchecked value set through Button's path also drops a three-state type that only
  // the indeterminate state caused.
  endTristateForIndeterminate();
  checkStateChangedPublisher_.Publish();
}

void CheckBox::endTristateForIndeterminate() {
  if (tristateForIndeterminate_) (void)SetTristate(false);
}

bool CheckBox::Tristate() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK) == BS_AUTO3STATE;
}

Result<void> CheckBox::SetTristate(bool tristate) {
  // The flag is cleared even when nothing changes, so an explicit call takes over the type and
  // endTristateForIndeterminate will not undo it later.
  tristateForIndeterminate_ = false;
  if (tristate == Tristate()) return Ok();
  // BM_SETSTYLE, not a plain style write: the control must learn its new type.
  const DWORD style = static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE));
  const DWORD type = tristate ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
  (void)sysbind::SendMessage(Handle(), BM_SETSTYLE, (style & ~static_cast<DWORD>(BS_TYPEMASK)) | type, TRUE);
  RequestLayout();
  return Ok();
}

bool CheckBox::TextOnLeftSide() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & BS_LEFTTEXT) != 0;
}

Result<void> CheckBox::SetTextOnLeftSide(bool textOnLeft) {
  if (Result<void> styled = setAndClearWindowLongBits(Handle(), GWL_STYLE, textOnLeft ? BS_LEFTTEXT : 0,
                                                      textOnLeft ? 0 : BS_LEFTTEXT);
      !styled)
    return styled;
  (void)Invalidate();
  RequestLayout();
  return Ok();
}

// An indeterminate box saves "2".
Result<void> CheckBox::SaveState() { return WriteState(std::to_string(static_cast<int>(CheckState()))); }

Result<void> CheckBox::RestoreState() {
  Result<std::string> saved = ReadState();
  if (!saved) return saved.error();
  Result<tessel::CheckState> state = parseCheckState(*saved);
  if (!state) return state.error();
  // Going through SetCheckState means a restore publishes the change events and may make a
  // two-state box three-state.
  SetCheckState(*state);
  return Ok();
}

LRESULT CheckBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The control has toggled itself already (out of an indeterminate state set
  // by the program, so the user's clicks go back to two states); Button's
  // handling then raises Clicked.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    endTristateForIndeterminate();
    publishCheckedChanged();
    checkStateChangedPublisher_.Publish();
  }
  // Button runs after the two publishes, so Clicked comes last.
  return Button::WndProc(hwnd, msg, wParam, lParam);
}

Result<void> InitCheckBox(CheckBox* checkBox, Window* parent) {
  if (Result<void> made = initButtonWidget(checkBox, parent, checkBoxStyle); !made) return made;
  checkBox->SetBackground(sharedNullBrush());
  checkBox->MustRegisterProperty(
      "CheckState", NewProperty([checkBox] { return PropertyValue(static_cast<std::int64_t>(checkBox->CheckState())); },
                                [checkBox](const PropertyValue& value) -> Result<void> {
                                  // Any value but an integer counts as unchecked; integers must be states.
                                  const auto* state = std::get_if<std::int64_t>(&value);
                                  const std::int64_t number = state ? *state : 0;
                                  if (number < 0 || number > 2)
                                    return newError("invalid check state \"" + std::to_string(number) + "\"");
                                  checkBox->SetCheckState(static_cast<tessel::CheckState>(number));
                                  return Ok();
                                },
                                checkBox->checkStateChangedPublisher_.Event()));
  return Ok();
}

Result<Owned<CheckBox>> NewCheckBox(Window* parent) {
  Owned<CheckBox> checkBox(new CheckBox());
  if (Result<void> made = InitCheckBox(checkBox.get(), parent); !made) return made.error();
  return checkBox;
}

}  // namespace tessel
