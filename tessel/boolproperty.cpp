// The bool property and the read-only bool property; both are conditions.
#include <string>

#include "tessel/ownedpropertystate.h"
#include "tessel/property.h"

namespace tessel {

namespace {

// A bool value of a window (enabled, visible, checked), bindable to a condition
// or to an expression whose value is a bool.
class boolProperty final : public Property, public Condition, public ownedProperty {
 public:
  boolProperty(BoolPropertyGetter get, BoolPropertySetter set, Event& changed)
      : get_(std::move(get)), set_(std::move(set)), state_(changed) {}

  Event& Changed() override { return state_.changed(); }
  PropertyValue Value() const override { return Satisfied(); }
  PropertyValue Get() const override { return Satisfied(); }
  bool Satisfied() const override { return !state_.gone() && get_(); }
  bool ReadOnly() const override { return state_.gone() || !set_; }

  // Calls the setter with a bool value, without comparing with the current one.
  Result<void> Set(const PropertyValue& value) override {
    if (auto writable = state_.checkWritable(!set_); !writable) return writable;
    const bool* flag = std::get_if<bool>(&value);
    if (!flag) return newError(describe("invalid value", value));
    return set_(*flag);
  }

  Result<void> SetSource(const PropertyValue& source) override;
  PropertyValue Source() const override { return state_.source(); }

  Result<void> SetValidator(std::shared_ptr<tessel::Validator>) override {
    if (auto writable = state_.checkWritable(!set_); !writable) return writable;
    return newError("bool property is not validatable");
  }
  bool Validatable() const override { return false; }
  std::shared_ptr<tessel::Validator> Validator() const override { return nullptr; }

  void ownerGone() noexcept override { state_.ownerGone(); }

 private:
  // `what: "<value>" of type <type>`, the text of a refused value or source.
  static std::string describe(const char* what, const PropertyValue& value) {
    return std::string(what) + ": \"" + PropertyValueText(value) + "\" of type " + PropertyValueTypeName(value);
  }

  BoolPropertyGetter get_;
  BoolPropertySetter set_;  // empty: read-only
  ownedPropertyState state_;
};

Result<void> boolProperty::SetSource(const PropertyValue& source) {
  if (state_.gone()) return ownedPropertyState::unbindInert(source);
  if (ReadOnly()) return ReadOnlyPropertyError();
  // Refuse what cannot be a source before the old binding is touched.
  Expression* bindable = BindableOf(source);
  if (!bindable && !BindsNothing(source)) return newError(describe("invalid source", source));
  if (!bindable) {
    state_.bind(source, {});
  } else if (auto checked = checkPropertySource(*this, source); !checked) {
    return checked;
  } else if (auto* condition = dynamic_cast<Condition*>(bindable)) {
    // A condition: follow its truth value. A refused first copy keeps the old binding.
    if (auto copied = set_(condition->Satisfied()); !copied) return copied;
    state_.bind(source,
                condition->Changed().Subscribe([this, condition] { (void)set_(condition->Satisfied()); }));
  } else {
    // Any other expression: follow it while its value is a bool.
    PropertyValue now = bindable->Value();
    if (const bool* flag = std::get_if<bool>(&now))
      if (auto copied = set_(*flag); !copied) return copied;
    state_.bind(source, bindable->Changed().Subscribe([this, bindable] {
      PropertyValue value = bindable->Value();
      if (const bool* flag = std::get_if<bool>(&value)) (void)set_(*flag);
    }));
  }
  return Ok();
}

// A bool value that only its owner changes, such as the focus state.
class readOnlyBoolProperty final : public Property, public Condition, public ownedProperty {
 public:
  readOnlyBoolProperty(BoolPropertyGetter get, Event& changed) : get_(std::move(get)), state_(changed) {}

  Event& Changed() override { return state_.changed(); }
  PropertyValue Value() const override { return Satisfied(); }
  PropertyValue Get() const override { return Satisfied(); }
  bool Satisfied() const override { return !state_.gone() && get_(); }
  bool ReadOnly() const override { return true; }
  Result<void> Set(const PropertyValue&) override { return ReadOnlyPropertyError(); }
  Result<void> SetSource(const PropertyValue&) override { return ReadOnlyPropertyError(); }
  PropertyValue Source() const override { return {}; }
  Result<void> SetValidator(std::shared_ptr<tessel::Validator>) override { return ReadOnlyPropertyError(); }
  bool Validatable() const override { return false; }
  std::shared_ptr<tessel::Validator> Validator() const override { return nullptr; }

  void ownerGone() noexcept override { state_.ownerGone(); }

 private:
  BoolPropertyGetter get_;
  ownedPropertyState state_;  // never bound: only its event and gone flag serve
};

}  // namespace

std::shared_ptr<Property> NewBoolProperty(BoolPropertyGetter get, BoolPropertySetter set, Event& changed) {
  return std::make_shared<boolProperty>(std::move(get), std::move(set), changed);
}

std::shared_ptr<Property> NewReadOnlyBoolProperty(BoolPropertyGetter get, Event& changed) {
  return std::make_shared<readOnlyBoolProperty>(std::move(get), changed);
}

Property* asBoolProperty(Condition* condition) noexcept { return dynamic_cast<boolProperty*>(condition); }

}  // namespace tessel
