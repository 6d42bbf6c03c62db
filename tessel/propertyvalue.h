// The dynamically typed value that properties hold, take and compare.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace tessel {

class Image;       // drawing resources (image.h); only held here
class Expression;  // property.h: anything bindable as a source

// A closed set of the kinds that occur: none, bool, integer (check states),
// text, an image, and a bindable source (expression, condition or property).
//
// A variant rather than std::any because properties skip a write when the new
// value has "the same dynamic type and is equal": variant's == compares the
// alternative first and then the values, which is exactly that rule, and every
// alternative is comparable (images and sources by identity). std::any offers
// no comparison at all.
using PropertyValue = std::variant<std::monostate, bool, std::int64_t, std::string, std::shared_ptr<Image>,
                                   std::shared_ptr<Expression>>;

// The value printed in its default form, for error texts: none "<nil>", bool
// "true"/"false", integers in decimal, text as is, pointers as "0x…" or "<nil>".
std::string PropertyValueText(const PropertyValue& value);

// The name of the value's dynamic type, for error texts: "<nil>", "bool",
// "int64", "string", "Image" or "Expression".
const char* PropertyValueTypeName(const PropertyValue& value);

// The bindable source a value holds, or null (also for a null pointer).
inline Expression* BindableOf(const PropertyValue& value) noexcept {
  const auto* bindable = std::get_if<std::shared_ptr<Expression>>(&value);
  return bindable ? bindable->get() : nullptr;
}

// Whether a value, taken as a source, binds nothing: none, a text (a binding
// path, used by data binding outside the toolkit) or a null bindable.
inline bool BindsNothing(const PropertyValue& value) noexcept {
  return std::holds_alternative<std::monostate>(value) || std::holds_alternative<std::string>(value) ||
         (std::holds_alternative<std::shared_ptr<Expression>>(value) && !BindableOf(value));
}

}  // namespace tessel
