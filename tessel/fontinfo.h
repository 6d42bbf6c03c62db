// The identity of a font: family, size in points and style bits. Equal
// FontInfo values name the same Font (font.h). Platform-neutral, so that the
// measurement caches keyed by it build and are tested on the host.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tessel {

// A set of style bits. Values above FontStyleAll are invalid.
using FontStyle = std::uint8_t;
inline constexpr FontStyle FontBold = 1;
inline constexpr FontStyle FontItalic = 2;
inline constexpr FontStyle FontUnderline = 4;
inline constexpr FontStyle FontStrikeOut = 8;
inline constexpr FontStyle FontStyleAll = FontBold | FontItalic | FontUnderline | FontStrikeOut;

struct FontInfo {
  std::string Family;  // the face name, UTF-8
  int PointSize = 0;
  FontStyle Style = 0;
  friend auto operator<=>(const FontInfo&, const FontInfo&) = default;
};

// Mixes the hash of one more field into a running hash.
inline void hashCombine(std::size_t& seed, std::size_t value) noexcept {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

struct FontInfoHash {
  std::size_t operator()(const FontInfo& info) const noexcept {
    std::size_t seed = std::hash<std::string>{}(info.Family);
    hashCombine(seed, std::hash<int>{}(info.PointSize));
    hashCombine(seed, info.Style);
    return seed;
  }
};

}  // namespace tessel
