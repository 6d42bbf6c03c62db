// Colours as the system keeps them: 0x00BBGGRR. Platform-neutral.
#pragma once

#include <cstdint>

namespace tessel {

using Color = std::uint32_t;

// The colour with these red, green and blue parts.
constexpr Color ColorFromRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
  return static_cast<Color>(red) | static_cast<Color>(green) << 8 | static_cast<Color>(blue) << 16;
}
constexpr std::uint8_t RedOf(Color color) noexcept { return color & 0xFF; }
constexpr std::uint8_t GreenOf(Color color) noexcept { return (color >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(Color color) noexcept { return (color >> 16) & 0xFF; }

}  // namespace tessel
