// The name of a resource of the program: a text or a small integer
// identifier, as the system's resource functions take it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "sysbind/text.h"
#include "sysbind/win32.h"

namespace tessel {

class ResourceName {
 public:
  // No resource.
  ResourceName() = default;
  // A resource identifier; the system takes only 1 to 65535.
  static ResourceName FromId(std::uint16_t id) { return ResourceName(id); }
  // A resource named by text.
  static ResourceName FromName(std::string_view name) { return ResourceName(sysbind::ToUtf16(name)); }

  bool Empty() const noexcept { return std::holds_alternative<std::monostate>(name_); }
  // The name as the system's functions take it (MAKEINTRESOURCE for identifiers).
  LPCWSTR Get() const noexcept {
    if (auto id = std::get_if<std::uint16_t>(&name_)) return MAKEINTRESOURCEW(*id);
    if (auto text = std::get_if<std::wstring>(&name_)) return text->c_str();
    return nullptr;
  }

 private:
  explicit ResourceName(std::uint16_t id) : name_(id) {}
  explicit ResourceName(std::wstring name) : name_(std::move(name)) {}
  std::variant<std::monostate, std::uint16_t, std::wstring> name_;
};

// The identifier a name written in decimal stands for: digits only, 1 to
// 65535 (larger values cannot be resource identifiers); none otherwise.
inline std::optional<std::uint16_t> resourceIdFromDecimal(std::string_view name) {
  if (name.empty() || name.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value == 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace tessel
