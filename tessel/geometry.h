// Geometry value types: points, sizes, rectangles and margins in signed
// 64-bit units (pixels or 96-dpi units, as the name of the field or
// operation that holds them says).
#pragma once

#include <compare>
#include <cstdint>

namespace tessel {

struct Point {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  friend auto operator<=>(const Point&, const Point&) = default;
};

struct Size {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  friend auto operator<=>(const Size&, const Size&) = default;
};

struct Rectangle {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  friend auto operator<=>(const Rectangle&, const Rectangle&) = default;

  // The rectangle's size.
  tessel::Size Size() const noexcept { return {Width, Height}; }
};

// Space around something: left, top, right, bottom.
struct Margins {
  std::int64_t HNear = 0;
  std::int64_t VNear = 0;
  std::int64_t HFar = 0;
  std::int64_t VFar = 0;
  friend auto operator<=>(const Margins&, const Margins&) = default;
};

}  // namespace tessel
