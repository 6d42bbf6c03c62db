// PushButton: a button that a layout may widen, and that keeps a dialog-like
// form's default button marked as such while the focus is on a control that
// is not a push button (so Enter presses it).
//
// Ownership: the caller owns it (Owned<PushButton>). Threads: the user-interface thread only.
#pragma once

#include "tessel/button.h"

namespace tessel {

class PushButton : public Button {
 public:
  ~PushButton() override = default;

  // Whether an image shows above the text rather than beside it.
  bool ImageAboveText() const;
  Result<void> SetImageAboveText(bool value);

  // The size hint as for every button, but growable horizontally.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // When focused (the window about to have or having the focus) is a toolkit
  // window other than a push button, marks the form's default button with
  // BS_DEFPUSHBUTTON, if the form is dialog-like and has one.
  void ensureProperDialogDefaultButton(HWND focused);

 protected:
  PushButton() = default;

 private:
  friend Result<Owned<PushButton>> NewPushButton(Window* parent);

  // Whether this button is its dialog-like form's default button.
  bool isDialogDefaultButton();
};

// A push button in parent.
Result<Owned<PushButton>> NewPushButton(Window* parent);
// Makes button's control in parent.
Result<void> InitPushButton(PushButton* button, Window* parent);

}  // namespace tessel
