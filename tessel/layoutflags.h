// What a layout item allows its layout to do with it, and where it sits in
// the cell its layout gives it.
#pragma once

#include <cstdint>

#include "tessel/orientation.h"

namespace tessel {

using LayoutFlags = std::uint8_t;

inline constexpr LayoutFlags HShrinkable = 1;  // may be narrower than its ideal width
inline constexpr LayoutFlags VShrinkable = 2;  // may be lower than its ideal height
inline constexpr LayoutFlags HGrowable = 4;    // may be wider than its ideal width
inline constexpr LayoutFlags VGrowable = 8;    // may be taller than its ideal height
inline constexpr LayoutFlags HGreedy = 16;     // takes horizontal space before non-greedy items
inline constexpr LayoutFlags VGreedy = 32;     // takes vertical space before non-greedy items

// The shrinkable flag of the axis that runs along o.
constexpr LayoutFlags shrinkableAlong(Orientation o) noexcept {
  return o == Orientation::Horizontal ? HShrinkable : VShrinkable;
}
// The growable flag of the axis that runs along o.
constexpr LayoutFlags growableAlong(Orientation o) noexcept {
  return o == Orientation::Horizontal ? HGrowable : VGrowable;
}
// The greedy flag of the axis that runs along o.
constexpr LayoutFlags greedyAlong(Orientation o) noexcept { return o == Orientation::Horizontal ? HGreedy : VGreedy; }

// The placement of an item inside its cell; AlignDefault defers to the layout.
enum class Alignment2D : std::uintptr_t {
  AlignDefault = 0,
  AlignTopLeft = 1,
  AlignTopCenter = 2,
  AlignTopRight = 3,
  AlignCenterLeft = 4,
  AlignCenter = 5,
  AlignCenterRight = 6,
  AlignBottomLeft = 7,
  AlignBottomCenter = 8,
  AlignBottomRight = 9,
};

// One axis' part of an alignment.
enum class AxisAlignment : std::uint8_t { Near, Center, Far };

// The part of an alignment along o: for Horizontal the horizontal component
// (1, 4, 7 near; 3, 6, 9 far), for Vertical the vertical one (1-3 near, 7-9
// far); every other value, AlignDefault included, centres.
constexpr AxisAlignment alignmentAlong(Alignment2D a, Orientation o) noexcept {
  const auto v = static_cast<std::uintptr_t>(a);
  if (o == Orientation::Horizontal) {
    if (v == 1 || v == 4 || v == 7) return AxisAlignment::Near;
    if (v == 3 || v == 6 || v == 9) return AxisAlignment::Far;
    return AxisAlignment::Center;
  }
  if (v >= 1 && v <= 3) return AxisAlignment::Near;
  if (v >= 7 && v <= 9) return AxisAlignment::Far;
  return AxisAlignment::Center;
}

}  // namespace tessel
