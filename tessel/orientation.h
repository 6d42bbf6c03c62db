// Orientation and the axis helpers that let layouts be written once for rows
// and columns: the main axis runs along the orientation, the cross axis
// across it.
#pragma once

#include <cstdint>

#include "tessel/geometry.h"

namespace tessel {

enum class Orientation : std::uint8_t {
  Horizontal = 1,  // a row: the main axis is the width
  Vertical = 2,    // a column: the main axis is the height
};

// The extent of a size along the main axis.
constexpr std::int64_t mainExtent(Size size, Orientation o) noexcept {
  return o == Orientation::Horizontal ? size.Width : size.Height;
}

// The extent of a size across the main axis.
constexpr std::int64_t crossExtent(Size size, Orientation o) noexcept {
  return o == Orientation::Horizontal ? size.Height : size.Width;
}

// A size from its main and cross extents.
constexpr Size sizeAlong(Orientation o, std::int64_t main, std::int64_t cross) noexcept {
  return o == Orientation::Horizontal ? Size{main, cross} : Size{cross, main};
}

// A rectangle from its position and extent along and across the main axis.
constexpr Rectangle rectangleAlong(Orientation o, std::int64_t mainPos, std::int64_t crossPos, std::int64_t mainLen,
                                   std::int64_t crossLen) noexcept {
  return o == Orientation::Horizontal ? Rectangle{mainPos, crossPos, mainLen, crossLen}
                                      : Rectangle{crossPos, mainPos, crossLen, mainLen};
}

// The origin of a rectangle along the main axis.
constexpr std::int64_t mainOrigin(const Rectangle& r, Orientation o) noexcept {
  return o == Orientation::Horizontal ? r.X : r.Y;
}

// The origin of a rectangle across the main axis.
constexpr std::int64_t crossOrigin(const Rectangle& r, Orientation o) noexcept {
  return o == Orientation::Horizontal ? r.Y : r.X;
}

// The margin before the content along the main axis (left or top).
constexpr std::int64_t mainNear(const Margins& m, Orientation o) noexcept {
  return o == Orientation::Horizontal ? m.HNear : m.VNear;
}

// The margin after the content along the main axis (right or bottom).
constexpr std::int64_t mainFar(const Margins& m, Orientation o) noexcept {
  return o == Orientation::Horizontal ? m.HFar : m.VFar;
}

// The margin before the content across the main axis.
constexpr std::int64_t crossNear(const Margins& m, Orientation o) noexcept {
  return o == Orientation::Horizontal ? m.VNear : m.HNear;
}

// The margin after the content across the main axis.
constexpr std::int64_t crossFar(const Margins& m, Orientation o) noexcept {
  return o == Orientation::Horizontal ? m.VFar : m.HFar;
}

// The other orientation.
constexpr Orientation crossOrientation(Orientation o) noexcept {
  return o == Orientation::Horizontal ? Orientation::Vertical : Orientation::Horizontal;
}

}  // namespace tessel
