// What the properties that reach into an owner keep beside the owner's
// callables (the owner's changed event, the source they follow, whether the
// owner is gone) and how that turns inert when the owner goes (ownedProperty).
// Toolkit-internal; on the user-interface thread like the properties.
#pragma once

#include <utility>

#include "tessel/event.h"
#include "tessel/property.h"

namespace tessel {

class ownedPropertyState {
 public:
  explicit ownedPropertyState(Event& changed) : changed_(&changed) {}
  ownedPropertyState(const ownedPropertyState&) = delete;  // bound handlers refer to the property
  ownedPropertyState& operator=(const ownedPropertyState&) = delete;

  bool gone() const noexcept { return gone_; }
  // The owner's event, or once the owner is gone one of this state's own that is never published.
  Event& changed() noexcept { return *changed_; }
  // The source last bound; none when unbound.
  const PropertyValue& source() const noexcept { return source_; }

  // Why a write or binding is refused: the owner is gone, or the property is read-only.
  Result<void> checkWritable(bool readOnly) const {
    if (gone_) return OwnerGonePropertyError();
    if (readOnly) return ReadOnlyPropertyError();
    return Ok();
  }
  // SetSource once the owner is gone: unbinding (none) succeeds, anything else is refused.
  static Result<void> unbindInert(const PropertyValue& source) {
    if (std::holds_alternative<std::monostate>(source)) return Ok();
    return OwnerGonePropertyError();
  }

  // Follows source through the subscription given (empty: follows nothing);
  // the previous subscription detaches before the previous source is let go.
  void bind(const PropertyValue& source, EventSubscription following) {
    sourceChanged_ = std::move(following);
    source_ = source;
  }

  // The owner is gone: the event becomes inert and the source is let go. The
  // property's callables stay (they may be running: a setter can delete its
  // own window), but nothing calls them any more. A second call does nothing.
  void ownerGone() noexcept {
    if (gone_) return;
    gone_ = true;
    changed_ = &inert_;
    sourceChanged_ = {};
    source_ = {};
  }

 private:
  Event* changed_;  // the owner's, or inert_ once the owner is gone
  Event inert_;     // never published
  PropertyValue source_;
  EventSubscription sourceChanged_;  // declared after source_: detaches before the source is let go
  bool gone_ = false;
};

}  // namespace tessel
