// CheckBox: a button with a check mark and, when made three-state, an
// indeterminate state. Its check state is bindable as "CheckState"; a user's
// click raises CheckedChanged, CheckStateChanged and Clicked, in that order.
//
// Ownership: the caller owns it (Owned<CheckBox>). Threads: the user-interface thread only.
#pragma once

#include <cstdint>

#include "tessel/button.h"

namespace tessel {

// The values of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE. The
// control holds the state; the toolkit keeps no copy.
enum class CheckState : std::int32_t {
  CheckUnchecked = 0,
  CheckChecked = 1,
  CheckIndeterminate = 2,
};

class CheckBox : public Button {
 public:
  ~CheckBox() override = default;

  tessel::CheckState CheckState() const;
  // Changes the state and publishes CheckedChanged, then CheckStateChanged;
  // equal state does nothing. A two-state box is three-state while it shows
  // the indeterminate state, so the user's clicks still cycle through two states.
  void SetCheckState(tessel::CheckState state);
  Event& CheckStateChanged() noexcept { return checkStateChangedPublisher_.Event(); }

  // Whether the box cycles through the indeterminate state when clicked.
  bool Tristate() const;
  Result<void> SetTristate(bool tristate);
  // Whether the text stands left of the box.
  bool TextOnLeftSide() const;
  Result<void> SetTextOnLeftSide(bool textOnLeft);

  // The check state as a decimal integer.
  Result<void> SaveState() override;
  // Errors for a saved text that is no check state; the state then stays.
  Result<void> RestoreState() override;

  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  CheckBox() = default;
  void setChecked(bool checked) override;

 private:
  friend Result<void> InitCheckBox(CheckBox* checkBox, Window* parent);
  friend Result<Owned<CheckBox>> NewCheckBox(Window* parent);

  // Back to two states, if only the indeterminate state made the box three-state.
  void endTristateForIndeterminate();

  EventPublisher checkStateChangedPublisher_;
  bool tristateForIndeterminate_ = false;  // SetCheckState, not the caller, made the box three-state
};

// A check box in parent.
Result<Owned<CheckBox>> NewCheckBox(Window* parent);
// Makes checkBox's control in parent (an automatic two-state check box, transparent).
Result<void> InitCheckBox(CheckBox* checkBox, Window* parent);

}  // namespace tessel
