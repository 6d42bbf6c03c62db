// Bindable properties: a window's values (text, enabled state, image, ...)
// read, written and watched through one interface, and made to follow a
// source (another property or an expression) by copying every change.
//
// Threads: properties, their sources and tables live on the user-interface
// thread, like the events they use; nothing is locked.
//
// Lifetimes: a property calls its owner's getter and setter and hands out its
// owner's changed event, yet it is shared and may be kept by others (another
// property's source, an action's condition) after its owner is gone. So the
// owner's PropertyTable tells its properties when the owner goes, and from
// then on they are inert (ownedProperty). A property holds its source by
// shared pointer and detaches from the source's event when it is destroyed,
// rebound or made inert; that detaching is safe even after the source's
// owner is gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/event.h"
#include "tessel/propertyvalue.h"
#include "tessel/result.h"

namespace tessel {

// A value that can be followed: what it is now, and an event when it changes.
class Expression {
 public:
  virtual ~Expression() = default;
  virtual Event& Changed() = 0;
  virtual PropertyValue Value() const = 0;
};

// An expression with a truth value.
class Condition : public virtual Expression {
 public:
  virtual bool Satisfied() const = 0;
};

// Checks a value for data binding, which lives outside the toolkit; the
// toolkit stores validators but never calls them.
class Validator {
 public:
  virtual ~Validator() = default;
  virtual Result<void> Validate(const PropertyValue& value) const = 0;
};

// A named value of a window. A property is itself an expression, so another
// property may follow it.
class Property : public virtual Expression {
 public:
  // The owner's value; the same as Value().
  virtual PropertyValue Get() const = 0;
  // Whether the property has no setter.
  virtual bool ReadOnly() const = 0;
  // Writes the value through the owner's setter.
  virtual Result<void> Set(const PropertyValue& value) = 0;
  // Makes the property follow a source: none or a text (a binding path for data
  // binding) binds nothing; an expression or property is copied now and on
  // every change. A refused source leaves the property and its old binding as
  // they were.
  virtual Result<void> SetSource(const PropertyValue& source) = 0;
  // The source last set; none when unbound.
  virtual PropertyValue Source() const = 0;
  virtual Result<void> SetValidator(std::shared_ptr<tessel::Validator> validator) = 0;
  virtual bool Validatable() const = 0;
  virtual std::shared_ptr<tessel::Validator> Validator() const = 0;
};

using PropertyGetter = std::function<PropertyValue()>;
// An empty setter makes the property read-only.
using PropertySetter = std::function<Result<void>(const PropertyValue&)>;
using BoolPropertyGetter = std::function<bool()>;
using BoolPropertySetter = std::function<Result<void>(bool)>;

// A general property. Set skips the setter when the new value has the same
// dynamic type as the current one and is equal to it. `changed` is the owner's
// event, published by the owner when the value changes.
std::shared_ptr<Property> NewProperty(PropertyGetter get, PropertySetter set, Event& changed);
// A bool property; it is also a Condition. Set takes bool values only and
// always calls the setter.
std::shared_ptr<Property> NewBoolProperty(BoolPropertyGetter get, BoolPropertySetter set, Event& changed);
// A bool property that refuses every write and binding; also a Condition.
std::shared_ptr<Property> NewReadOnlyBoolProperty(BoolPropertyGetter get, Event& changed);

// The properties made above reach into their owner. When the owner goes it
// calls ownerGone (through its PropertyTable), and the property turns inert:
// it reads none (false for the bool kinds), refuses writes and bindings with
// OwnerGonePropertyError (unbinding with none still succeeds), lets go of its
// source and hands out an event of its own that is never published.
// Toolkit-internal.
class ownedProperty {
 public:
  virtual void ownerGone() noexcept = 0;

 protected:
  ~ownedProperty() = default;
};

// The shared error of writes and bindings on a property whose owner is gone:
// "property owner is gone".
const Error& OwnerGonePropertyError();

// The writable kind of bool property (made by NewBoolProperty) behind a
// condition, or null for any other condition. Actions write their checked and
// default states through it.
Property* asBoolProperty(Condition* condition) noexcept;

// The one shared error value of writes and bindings on a read-only property:
// "read-only property".
const Error& ReadOnlyPropertyError();

// Refuses a source that is a property whose chain of sources (each followed
// while it is a property) reaches `property`: "source cycle". Other sources pass.
Result<void> checkPropertySource(const Property& property, const PropertyValue& source);

// The named properties of one owner (a window). Registrations are never
// removed while the owner lives; the table goes with its owner and makes the
// properties inert then, however many holders they have left.
class PropertyTable {
 public:
  PropertyTable() = default;
  PropertyTable(const PropertyTable&) = delete;
  PropertyTable& operator=(const PropertyTable&) = delete;
  ~PropertyTable() { OwnerGone(); }

  // Stores the property under the name. Programming errors raise a Fault:
  // "property must not be nil" and "property already registered".
  void MustRegisterProperty(std::string name, std::shared_ptr<tessel::Property> property);
  // The property registered under the name, or null.
  std::shared_ptr<tessel::Property> Property(std::string_view name) const;
  // The owner is going: every registered property that reaches into it
  // (ownedProperty) turns inert, in registration order. The registrations
  // stay; a second call does nothing more.
  void OwnerGone() noexcept;
  // OwnerGone, then forgets every registration (the owner registers anew).
  void Clear() noexcept;

 private:
  std::map<std::string, std::shared_ptr<tessel::Property>, std::less<>> name2Property;
  std::vector<std::shared_ptr<tessel::Property>> registrationOrder_;
};

}  // namespace tessel
