// The general property, the shared read-only error and the cycle check.
#include "tessel/property.h"

namespace tessel {

namespace {

// SetSource of an inert property: unbinding (none) succeeds, anything else is refused.
Result<void> unbindInert(const PropertyValue& source) {
  if (std::holds_alternative<std::monostate>(source)) return Ok();
  return OwnerGonePropertyError();
}

// A property of any value kind, read and written through its owner's callables.
class property final : public Property, public ownedProperty {
 public:
  property(PropertyGetter get, PropertySetter set, Event& changed)
      : get_(std::move(get)), set_(std::move(set)), changed_(&changed) {}
  property(const property&) = delete;  // bound handlers refer to this object
  property& operator=(const property&) = delete;

  Event& Changed() override { return *changed_; }
  PropertyValue Value() const override { return Get(); }
  PropertyValue Get() const override { return gone_ ? PropertyValue{} : get_(); }
  bool ReadOnly() const override { return gone_ || !set_; }

  // Calls the setter unless the value already is the current one (same kind, equal).
  Result<void> Set(const PropertyValue& value) override {
    if (gone_) return OwnerGonePropertyError();
    if (ReadOnly()) return ReadOnlyPropertyError();
    if (get_() == value) return Ok();
    return set_(value);
  }

  Result<void> SetSource(const PropertyValue& source) override;
  PropertyValue Source() const override { return source_; }

  // Stored for data binding; Set does not consult it.
  Result<void> SetValidator(std::shared_ptr<tessel::Validator> validator) override {
    if (gone_) return OwnerGonePropertyError();
    if (ReadOnly()) return ReadOnlyPropertyError();
    validator_ = std::move(validator);
    return Ok();
  }
  bool Validatable() const override { return true; }
  std::shared_ptr<tessel::Validator> Validator() const override { return validator_; }

  // The callables stay (they may be running: a setter can delete its own
  // window), but nothing calls them any more.
  void ownerGone() noexcept override {
    if (gone_) return;
    gone_ = true;
    changed_ = &inert_;
    sourceChanged_ = {};
    source_ = {};
  }

 private:
  PropertyGetter get_;
  PropertySetter set_;  // empty: read-only
  Event* changed_;      // the owner's, or inert_ once the owner is gone
  Event inert_;         // never published
  PropertyValue source_;
  EventSubscription sourceChanged_;  // declared after source_: detaches before the source is let go
  std::shared_ptr<tessel::Validator> validator_;
  bool gone_ = false;
};

Result<void> property::SetSource(const PropertyValue& source) {
  if (gone_) return unbindInert(source);
  if (ReadOnly()) return ReadOnlyPropertyError();
  // Refuse what cannot be a source before the old binding is touched.
  Expression* bindable = BindableOf(source);
  if (!bindable && !BindsNothing(source)) return newError("invalid source type");
  if (bindable) {
    if (auto checked = checkPropertySource(*this, source); !checked) return checked;
    // Copy the source's value now; a refused value keeps the old binding.
    if (auto copied = Set(bindable->Value()); !copied) return copied;
    // Replacing the subscription detaches from the previous source, whatever its kind.
    sourceChanged_ = bindable->Changed().Subscribe([this, bindable] { (void)Set(bindable->Value()); });
  } else {
    sourceChanged_ = {};
  }
  source_ = source;
  return Ok();
}

}  // namespace

const Error& ReadOnlyPropertyError() {
  static const Error error = newErrorNoPanic("read-only property");
  return error;
}

const Error& OwnerGonePropertyError() {
  static const Error error = newErrorNoPanic("property owner is gone");
  return error;
}

Result<void> checkPropertySource(const Property& property, const PropertyValue& source) {
  // Walk the chain of property sources; the chain is acyclic because every
  // binding in it passed this check.
  PropertyValue current = source;
  while (const auto* link = dynamic_cast<const Property*>(BindableOf(current))) {
    if (link == &property) return newError("source cycle");
    current = link->Source();
  }
  return Ok();
}

std::shared_ptr<Property> NewProperty(PropertyGetter get, PropertySetter set, Event& changed) {
  return std::make_shared<property>(std::move(get), std::move(set), changed);
}

}  // namespace tessel
