// The bool property and the read-only bool property; both are conditions.
#include <string>

#include "tessel/property.h"

namespace tessel {

namespace {

// A bool value of a window (enabled, visible, checked), bindable to a condition
// or to an expression whose value is a bool.
class boolProperty final : public Property, public Condition, public ownedProperty {
 public:
  boolProperty(BoolPropertyGetter get, BoolPropertySetter set, Event& changed)
      : get_(std::move(get)), set_(std::move(set)), changed_(&changed) {}
  boolProperty(const boolProperty&) = delete;  // bound handlers refer to this object
  boolProperty& operator=(const boolProperty&) = delete;

  Event& Changed() override { return *changed_; }
  PropertyValue Value() const override { return Satisfied(); }
  PropertyValue Get() const override { return Satisfied(); }
  bool Satisfied() const override { return !gone_ && get_(); }
  bool ReadOnly() const override { return gone_ || !set_; }

  // Calls the setter with a bool value, without comparing with the current one.
  Result<void> Set(const PropertyValue& value) override {
    if (gone_) return OwnerGonePropertyError();
    if (ReadOnly()) return ReadOnlyPropertyError();
    const bool* flag = std::get_if<bool>(&value);
    if (!flag) return newError(describe("invalid value", value));
    return set_(*flag);
  }

  Result<void> SetSource(const PropertyValue& source) override;
  PropertyValue Source() const override { return source_; }

  Result<void> SetValidator(std::shared_ptr<tessel::Validator>) override {
    if (gone_) return OwnerGonePropertyError();
    if (ReadOnly()) return ReadOnlyPropertyError();
    return newError("bool property is not validatable");
  }
  bool Validatable() const override { return false; }
  std::shared_ptr<tessel::Validator> Validator() const override { return nullptr; }

  // As the general property's: the callables stay, nothing calls them.
  void ownerGone() noexcept override {
    if (gone_) return;
    gone_ = true;
    changed_ = &inert_;
    sourceChanged_ = {};
    source_ = {};
  }

 private:
  // `what: "<value>" of type <type>`, the text of a refused value or source.
  static std::string describe(const char* what, const PropertyValue& value) {
    return std::string(what) + ": \"" + PropertyValueText(value) + "\" of type " + PropertyValueTypeName(value);
  }

  BoolPropertyGetter get_;
  BoolPropertySetter set_;  // empty: read-only
  Event* changed_;          // the owner's, or inert_ once the owner is gone
  Event inert_;             // never published
  PropertyValue source_;
  EventSubscription sourceChanged_;  // declared after source_: detaches before the source is let go
  bool gone_ = false;
};

Result<void> boolProperty::SetSource(const PropertyValue& source) {
  if (gone_) {
    // Inert: unbinding succeeds, anything else is refused.
    if (std::holds_alternative<std::monostate>(source)) return Ok();
    return OwnerGonePropertyError();
  }
  if (ReadOnly()) return ReadOnlyPropertyError();
  // Refuse what cannot be a source before the old binding is touched.
  Expression* bindable = BindableOf(source);
  if (!bindable && !BindsNothing(source)) return newError(describe("invalid source", source));
  if (!bindable) {
    sourceChanged_ = {};
  } else if (auto checked = checkPropertySource(*this, source); !checked) {
    return checked;
  } else if (auto* condition = dynamic_cast<Condition*>(bindable)) {
    // A condition: follow its truth value. A refused first copy keeps the old binding.
    if (auto copied = set_(condition->Satisfied()); !copied) return copied;
    sourceChanged_ = condition->Changed().Subscribe([this, condition] { (void)set_(condition->Satisfied()); });
  } else {
    // Any other expression: follow it while its value is a bool.
    PropertyValue now = bindable->Value();
    if (const bool* flag = std::get_if<bool>(&now))
      if (auto copied = set_(*flag); !copied) return copied;
    sourceChanged_ = bindable->Changed().Subscribe([this, bindable] {
      PropertyValue value = bindable->Value();
      if (const bool* flag = std::get_if<bool>(&value)) (void)set_(*flag);
    });
  }
  source_ = source;
  return Ok();
}

// A bool value that only its owner changes, such as the focus state.
class readOnlyBoolProperty final : public Property, public Condition, public ownedProperty {
 public:
  readOnlyBoolProperty(BoolPropertyGetter get, Event& changed) : get_(std::move(get)), changed_(&changed) {}

  Event& Changed() override { return *changed_; }
  PropertyValue Value() const override { return Satisfied(); }
  PropertyValue Get() const override { return Satisfied(); }
  bool Satisfied() const override { return !gone_ && get_(); }
  bool ReadOnly() const override { return true; }
  Result<void> Set(const PropertyValue&) override { return ReadOnlyPropertyError(); }
  Result<void> SetSource(const PropertyValue&) override { return ReadOnlyPropertyError(); }
  PropertyValue Source() const override { return {}; }
  Result<void> SetValidator(std::shared_ptr<tessel::Validator>) override { return ReadOnlyPropertyError(); }
  bool Validatable() const override { return false; }
  std::shared_ptr<tessel::Validator> Validator() const override { return nullptr; }

  void ownerGone() noexcept override {
    gone_ = true;
    changed_ = &inert_;
  }

 private:
  BoolPropertyGetter get_;
  Event* changed_;  // the owner's, or inert_ once the owner is gone
  Event inert_;     // never published
  bool gone_ = false;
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
