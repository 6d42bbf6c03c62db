// Text alignment inside a label: the one-dimensional alignment callers set,
// its mapping to and from the two-dimensional placement the label realises,
// and where the text's strip lies inside the label's client area.
//
// Platform-neutral; values only.
#pragma once

#include <cstdint>

#include "tessel/geometry.h"
#include "tessel/layoutflags.h"

namespace tessel {

enum class Alignment1D : std::uintptr_t {
  Align1DDefault = 0,
  Align1DNear = 1,
  Align1DCenter = 2,
  Align1DFar = 3,
};

// Centre maps to AlignCenter, far to AlignCenterRight, anything else to
// AlignCenterLeft: text set through one dimension is always centred vertically.
constexpr Alignment2D alignment2DFrom1D(Alignment1D alignment) noexcept {
  switch (alignment) {
    case Alignment1D::Align1DCenter: return Alignment2D::AlignCenter;
    case Alignment1D::Align1DFar: return Alignment2D::AlignCenterRight;
    default: return Alignment2D::AlignCenterLeft;
  }
}

// The horizontal part as one dimension: 2, 5, 8 centre; 3, 6, 9 far; all else near.
constexpr Alignment1D alignment1DFrom2D(Alignment2D alignment) noexcept {
  switch (alignment) {
    case Alignment2D::AlignTopCenter:
    case Alignment2D::AlignCenter:
    case Alignment2D::AlignBottomCenter: return Alignment1D::Align1DCenter;
    case Alignment2D::AlignTopRight:
    case Alignment2D::AlignCenterRight:
    case Alignment2D::AlignBottomRight: return Alignment1D::Align1DFar;
    default: return Alignment1D::Align1DNear;
  }
}

// The rectangle the text's control takes inside client for a text of
// textHeight pixels: the whole client area, except that vertical centring
// (4-6) and bottom alignment (7-9) give it the text's height at the middle
// (rounding the offset toward zero, so a text taller than the client starts
// above it) or at the bottom.
Rectangle staticTextBounds(Rectangle client, Alignment2D alignment, std::int64_t textHeight) noexcept;

// Whether the text's vertical placement depends on its measured height.
constexpr bool alignsVertically(Alignment2D alignment) noexcept {
  const auto v = static_cast<std::uintptr_t>(alignment);
  return v >= 4 && v <= 9;
}

}  // namespace tessel
