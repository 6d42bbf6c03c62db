// The general property, the shared read-only error and the cycle check.
#include "tessel/property.h"

namespace tessel {

namespace {

// A property of any value kind, read and written through its owner's callables.
class property final : public Property {
 public:
  property(PropertyGetter get, PropertySetter set, Event& changed)
      : get_(std::move(get)), set_(std::move(set)), changed_(changed) {}
  property(const property&) = delete;  // bound handlers refer to this object
  property& operator=(const property&) = delete;

  Event& Changed() override { return changed_; }
  PropertyValue Value() const override { return get_(); }
  PropertyValue Get() const override { return get_(); }
  bool ReadOnly() const override { return !set_; }

  // Calls the setter unless the value already is the current one (same kind, equal).
  Result<void> Set(const PropertyValue& value) override {
    if (ReadOnly()) return ReadOnlyPropertyError();
    if (get_() == value) return Ok();
    return set_(value);
  }

  Result<void> SetSource(const PropertyValue& source) override;
  PropertyValue Source() const override { return source_; }

  // Stored for data binding; Set does not consult it.
  Result<void> SetValidator(std::shared_ptr<tessel::Validator> validator) override {
    if (ReadOnly()) return ReadOnlyPropertyError();
    validator_ = std::move(validator);
    return Ok();
  }
  bool Validatable() const override { return true; }
  std::shared_ptr<tessel::Validator> Validator() const override { return validator_; }

 private:
  PropertyGetter get_;
  PropertySetter set_;  // empty: read-only
  Event& changed_;      // the owner's
  PropertyValue source_;
  EventSubscription sourceChanged_;  // declared after source_: detaches before the source is let go
  std::shared_ptr<tessel::Validator> validator_;
};

Result<void> property::SetSource(const PropertyValue& source) {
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
