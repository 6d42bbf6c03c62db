// Button: the common base of push buttons and check boxes, wrapping the
// system "BUTTON" control. It turns the control's notifications into events
// (clicked, checked changed, text changed, image changed), registers the
// bindable properties "Checked", "Image" and "Text", shows an image, saves
// and restores the check state, and computes the size hint.
//
// The check state, the text and the image handle live in the native control;
// the object keeps only the Image, to rebuild the handle for a new DPI.
// Ownership: the caller owns the button (Owned<T>); the image is shared.
// Threads: the user-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tessel/container.h"
#include "tessel/image.h"
#include "tessel/widget.h"

namespace tessel {

// The system class of push buttons and check boxes.
inline constexpr wchar_t buttonWindowClass[] = L"BUTTON";

class Button : public WidgetBase, public Clickable, public Persistable {
 public:
  ~Button() override = default;

  std::string Text() const;
  // Sets the text and requests a layout; equal text does nothing. Error "WM_SETTEXT failed".
  Result<void> SetText(std::string_view text);

  // Only the checked state (1) counts: an indeterminate check box is not checked.
  bool Checked() const;
  // Changes the state (and publishes) only when it differs.
  void SetChecked(bool checked);

  std::shared_ptr<tessel::Image> Image() const { return image_; }
  // Shows the image (none clears it) at the button's DPI, requests a layout
  // and publishes ImageChanged; the previous image stays when no handle can be made.
  Result<void> SetImage(std::shared_ptr<tessel::Image> image);

  Event& Clicked() noexcept { return clickedPublisher_.Event(); }
  Event& CheckedChanged() noexcept { return checkedChangedPublisher_.Event(); }
  Event& ImageChanged() noexcept { return imageChangedPublisher_.Event(); }

  // ---- Persistable: the checked state as "true" or "false" ----
  bool Persistent() const override { return persistent_; }
  void SetPersistent(bool value) override { persistent_ = value; }
  Result<void> SaveState() override;
  Result<void> RestoreState() override;

  // ---- Window and widget overrides ----
  // The font for the new DPI, then the image's handle for it.
  void ApplyDPI(int dpi) override;
  // Neither shrinks nor grows: the size hint is its minimum and ideal size.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // ---- Clickable ----
  void raiseClicked() override { clickedPublisher_.Publish(); }

  // The size hint in pixels: 50 × 14 dialog units, or larger where the
  // control's own ideal size for its text is.
  tessel::Size idealSize() const;

 protected:
  Button() = default;

  // Registers "Checked", "Image" and "Text" once the native control exists.
  void initButton();
  // Sets the control's state and publishes the change (check boxes publish more).
  virtual void setChecked(bool checked);
  void publishCheckedChanged() const { checkedChangedPublisher_.Publish(); }

 private:
  friend Result<void> initButtonWidget(Button* button, Window* parent, DWORD style);

  EventPublisher checkedChangedPublisher_;
  EventPublisher clickedPublisher_;
  EventPublisher textChangedPublisher_;
  EventPublisher imageChangedPublisher_;
  std::shared_ptr<tessel::Image> image_;
  bool persistent_ = false;
};

// Makes button's control in parent with the given style, registers its
// properties and adds the focus and active effects.
Result<void> initButtonWidget(Button* button, Window* parent, DWORD style);

}  // namespace tessel
