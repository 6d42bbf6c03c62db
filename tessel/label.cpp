/*
 * A static-text label that can name one widget for screen readers. SetLabelFor keeps a two-way
 * link between the label and its widget, SetText pushes each changed text to that widget's
 * accessible name and publishes the change, and Dispose breaks the link first. The ellipsis mode
 * lives in the inner control's style bits, and InitLabel registers the Text property.
 */
#include "tessel/label.h"

#include "sysbind/user32.h"
#include "tessel/accessibleobject.h"
#include "tessel/windowtext.h"

namespace tessel {

namespace {

// The inner control's ellipsis bits (SS_WORDELLIPSIS covers all three).
constexpr DWORD ellipsisMask = SS_WORDELLIPSIS;
// Compilation fails if the bindings' ellipsis bits differ from this pattern, since EllipsisMode
// values are cast straight to and from these bits.
static_assert(ellipsisMask == 0xC000);

}  // namespace

std::string Label::Text() const { return windowText(Handle()); }

Result<void> Label::SetText(std::string_view text) {
  Result<bool> changed = setText(text);
  if (!changed) return changed.error();
  // Unchanged text leaves the annotation alone and publishes nothing.
  if (*changed && labelFor_) {
    // An annotation that cannot follow is taken away, so that the widget's own
    // answer (the current text) is what screen readers get.
    if (!annotateAccessibleName(labelFor_->Handle(), Text())) (void)clearAccessibleName(labelFor_->Handle());
  }
  if (*changed) textChangedPublisher_.Publish();
  return Ok();
}

Result<void> Label::SetLabelFor(Widget* widget) {
  WidgetBase* target = widget ? widget->AsWidgetBase() : nullptr;
  // Relinking the same widget does nothing, and a null widget only unlinks.
  if (target == labelFor_) return Ok();
  unlinkLabelled();
  if (!target) return Ok();
  // A widget has at most one label, so the previous one is unlinked, which clears its annotation,
  // before this one takes over.
  if (target->accessibleLabel_) target->accessibleLabel_->unlinkLabelled();
  target->accessibleLabel_ = this;
  labelFor_ = target;
  // The link stays even if the annotation fails.
  return annotateAccessibleName(target->Handle(), Text());
}

void Label::unlinkLabelled() noexcept {
  if (!labelFor_) return;
  (void)clearAccessibleName(labelFor_->Handle());
  labelFor_->accessibleLabel_ = nullptr;
  labelFor_ = nullptr;
}

void Label::Dispose() {
  // Unlinking first leaves the widget no pointer back to a disposed label.
  unlinkLabelled();
  Static::Dispose();
}

EllipsisMode Label::EllipsisMode() const {
  const DWORD style = static_cast<DWORD>(sysbind::GetWindowLong(hwndStatic(), GWL_STYLE));
  return static_cast<tessel::EllipsisMode>(style & ellipsisMask);
}

Result<void> Label::SetEllipsisMode(tessel::EllipsisMode mode) {
  const auto bits = static_cast<DWORD>(mode);
  if ((bits & ~ellipsisMask) != 0) return newError("invalid EllipsisMode value");
  if (Result<void> styled = setAndClearWindowLongBits(hwndStatic(), GWL_STYLE, bits, ellipsisMask); !styled)
    return styled;
  RequestLayout();
  updateStaticBounds();
  return Ok();
}

Result<void> InitLabel(Label* label, Window* parent, DWORD style) {
  if (Result<void> made = label->init(parent, style); !made) return made;
  if (Result<void> aligned = label->setTextAlignment1D(Alignment1D::Align1DNear); !aligned) return aligned;
  label->MustRegisterProperty(
      "Text", NewProperty([label] { return PropertyValue(label->Text()); },
                          [label](const PropertyValue& value) {
                            const auto* text = std::get_if<std::string>(&value);
                            // A value that is not a string clears the text.
                            return label->SetText(text ? *text : std::string());
                          },
                          label->textChangedPublisher_.Event()));
  return Ok();
}

Result<Owned<Label>> NewLabel(Window* parent) { return NewLabelWithStyle(parent, 0); }

Result<Owned<Label>> NewLabelWithStyle(Window* parent, DWORD style) {
  Owned<Label> label(new Label());
  if (Result<void> made = InitLabel(label.get(), parent, style); !made) return made.error();
  return label;
}

}  // namespace tessel
