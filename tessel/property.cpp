// The general property, the shared read-only error and the cycle check.
#include "tessel/property.h"

#include "tessel/ownedpropertystate.h"

namespace tessel {

namespace {

// A property of any value kind, read and written through its owner's callables.
class property final : public Property, public ownedProperty {
 public:
  property(PropertyGetter get, PropertySetter set, Event& changed)
      : get_(std::move(get)), set_(std::move(set)), state_(changed) {}

  Event& Changed() override { return state_.changed(); }
  PropertyValue Value() const override { return Get(); }
  PropertyValue Get() const override { return state_.gone() ? PropertyValue{} : get_(); }
  bool ReadOnly() const override { return state_.gone() || !set_; }

  // Calls the setter unless the value already is the current one (same kind, equal).
  Result<void> Set(const PropertyValue& value) override {
    if (auto writable = state_.checkWritable(!set_); !writable) return writable;
    if (get_() == value) return Ok();
    return set_(value);
  }

  Result<void> SetSource(const PropertyValue& source) override;
  PropertyValue Source() const override { return state_.source(); }

  // Stored for data binding; Set does not consult it.
  Result<void> SetValidator(std::shared_ptr<tessel::Validator> validator) override {
    if (auto writable = state_.checkWritable(!set_); !writable) return writable;
    validator_ = std::move(validator);
    return Ok();
  }
  bool Validatable() const override { return true; }
  std::shared_ptr<tessel::Validator> Validator() const override { return validator_; }

  void ownerGone() noexcept override { state_.ownerGone(); }

 private:
  PropertyGetter get_;
  PropertySetter set_;  // empty: read-only
  ownedPropertyState state_;
  std::shared_ptr<tessel::Validator> validator_;
};

Result<void> property::SetSource(const PropertyValue& source) {
  if (state_.gone()) return ownedPropertyState::unbindInert(source);
  if (ReadOnly()) return ReadOnlyPropertyError();
  // Refuse what cannot be a source before the old binding is touched.
  Expression* bindable = BindableOf(source);
  if (!bindable && !BindsNothing(source)) return newError("invalid source type");
  if (bindable) {
    if (auto checked = checkPropertySource(*this, source); !checked) return checked;
    // Copy the source's value now; a refused value keeps the old binding.
    if (auto copied = Set(bindable->Value()); !copied) return copied;
    // Replacing the subscription detaches from the previous source, whatever its kind.
    state_.bind(source, bindable->Changed().Subscribe([this, bindable] { (void)Set(bindable->Value()); }));
  } else {
    state_.bind(source, {});
  }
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
