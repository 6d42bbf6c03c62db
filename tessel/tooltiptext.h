// The limit of a tool tip's text. Platform-neutral.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessel {

// At most this many UTF-16 units of a tool's text are kept; the buffer that
// reads a tool's text back holds one more, for the terminating zero.
inline constexpr std::size_t maxToolTipTextUnits = 1023;

// The length, in UTF-16 units, of the longest prefix of text that has at
// most maxToolTipTextUnits units and does not end inside a surrogate pair.
// Unit is any 16-bit code unit type (char16_t; wchar_t on Windows).
template <typename Unit>
std::size_t toolTipTextCut(std::basic_string_view<Unit> text) noexcept {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  auto isHighSurrogate = [](Unit unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  auto isLowSurrogate = [](Unit unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  // Walk character by character: a surrogate pair is one character of two units.
  std::size_t kept = 0;
  while (kept < text.size()) {
    const bool pair = isHighSurrogate(text[kept]) && kept + 1 < text.size() && isLowSurrogate(text[kept + 1]);
    const std::size_t units = pair ? 2 : 1;
    if (kept + units > maxToolTipTextUnits) break;
    kept += units;
  }
  return kept;
}

}  // namespace tessel
