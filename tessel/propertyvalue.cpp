/*
 * Turns a PropertyValue into text for error messages, either as its value or as the name of its
 * alternative.
 */
#include "tessel/propertyvalue.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace tessel {

namespace {

// A pointer as "0x" and lower-case hex digits on every platform, or "<nil>".
std::string pointerText(const void* pointer) {
  if (!pointer) return "<nil>";
  // "0x", two hex digits per byte and a NUL. With 8-byte pointers that is 19 chars, which fits the
  // longest value.
  char text[2 + 2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

template <typename... Fs>
struct overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
overloaded(Fs...) -> overloaded<Fs...>;

}  // namespace

std::string PropertyValueText(const PropertyValue& value) {
  // The generic lambda catches both shared_ptr alternatives, image and expression, and prints the
  // address they hold.
  return std::visit(overloaded{
                        [](std::monostate) -> std::string { return "<nil>"; },
                        [](bool b) -> std::string { return b ? "true" : "false"; },
                        [](std::int64_t i) { return std::to_string(i); },
                        [](const std::string& s) { return s; },
                        [](const auto& pointer) { return pointerText(pointer.get()); },
                    },
                    value);
}

const char* PropertyValueTypeName(const PropertyValue& value) {
  static constexpr const char* names[] = {"<nil>", "bool", "int64", "string", "Image", "Expression"};
  // Names are indexed by the variant's index, so their order must follow the alternatives. The
  // assert checks only the count.
  static_assert(std::size(names) == std::variant_size_v<PropertyValue>);
  return names[value.index()];
}

}  // namespace tessel
