// Label: one piece of read-only text, aligned inside the cell its layout
// gives it (see static.h for the two windows it is made of). Its text is
// bindable as the property "Text".
//
// Ownership: made by NewLabel / NewLabelWithStyle and owned by the caller
// (Owned<Label>). Threads: the user-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "tessel/static.h"

namespace tessel {

class Label : public Static {
 public:
  // Deleted without Owned<T>, it still names nothing any more.
  ~Label() override { unlinkLabelled(); }

  // The text, which is the outer window's text.
  std::string Text() const;
  // Sets the text; publishes the "Text" property's change event when it changed.
  // Error "WM_SETTEXT failed".
  Result<void> SetText(std::string_view text);

  tessel::Alignment1D TextAlignment() const noexcept { return alignment1DFrom2D(textAlignment()); }
  // Errors "GetWindowLong" and "SetWindowLong"; the alignment stays as it was on failure.
  Result<void> SetTextAlignment(tessel::Alignment1D alignment) { return setTextAlignment1D(alignment); }

  // The inner control's ellipsis style.
  tessel::EllipsisMode EllipsisMode() const;
  // Changes the ellipsis style and requests a layout (a label with an ellipsis
  // may shrink); error "invalid EllipsisMode value" for other bits.
  Result<void> SetEllipsisMode(tessel::EllipsisMode mode);

  // TextColor() (static.h): 0 means the system's window-text colour, so pure
  // black is not distinct from it. Stores the colour and repaints.
  void SetTextColor(Color color) { setTextColor(color); }

  bool shrinkable() const override { return EllipsisMode() != tessel::EllipsisMode::EllipsisNone; }

  // Names widget for screen readers after this label's current text: the
  // widget's client object answers with it (WM_GETOBJECT), and where the
  // system offers dynamic annotation the name is also set there. A label names
  // one widget and a widget has one label: an earlier link of either is
  // undone. Null names none. Error: the annotation's failing HRESULT (the
  // link then holds, without the annotation).
  Result<void> SetLabelFor(Widget* widget);
  // The widget this label names, or null.
  WidgetBase* LabelFor() const noexcept { return labelFor_; }
  // Undoes the link, then disposes of the windows (Static).
  void Dispose() override;

 protected:
  Label() = default;

 private:
  friend Result<void> InitLabel(Label* label, Window* parent, DWORD style);
  friend Result<Owned<Label>> NewLabelWithStyle(Window* parent, DWORD style);
  friend class WidgetBase;  // a disposed widget unlinks its label

  // The widget named no more: its annotation cleared, both sides unlinked.
  void unlinkLabelled() noexcept;

  EventPublisher textChangedPublisher_;
  WidgetBase* labelFor_ = nullptr;
};

// A label with no style of its own.
Result<Owned<Label>> NewLabel(Window* parent);
// A label whose inner control has style (WS_BORDER goes to the outer window).
Result<Owned<Label>> NewLabelWithStyle(Window* parent, DWORD style);
// Makes label's windows in parent: text near-aligned, the "Text" property registered.
Result<void> InitLabel(Label* label, Window* parent, DWORD style);

}  // namespace tessel
