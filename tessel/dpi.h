// Conversions between 96-dpi logical units and pixels at a DPI: multiply by
// the factor in double precision and round to the nearest integer, halves
// away from zero (so 10 units are 13 pixels at 120 dpi).
#pragma once

#include <cmath>
#include <cstdint>

#include "tessel/geometry.h"

namespace tessel {

// value × factor, rounded half away from zero.
inline std::int64_t scaleInt(std::int64_t value, double factor) noexcept {
  return std::llround(static_cast<double>(value) * factor);
}

// scaleInt of both members.
inline Size scaleSize(Size size, double factor) noexcept {
  return {scaleInt(size.Width, factor), scaleInt(size.Height, factor)};
}

// scaleInt of all four members.
inline Margins scaleMargins(const Margins& m, double factor) noexcept {
  return {scaleInt(m.HNear, factor), scaleInt(m.VNear, factor), scaleInt(m.HFar, factor), scaleInt(m.VFar, factor)};
}

// A DPI of 0 or less (a window that is not bound or gone) converts as 96 dpi,
// both ways, rather than dividing by zero.
inline int dpiOr96(int dpi) noexcept { return dpi > 0 ? dpi : 96; }
// The factor from 96-dpi units to pixels at dpi.
inline double factorFrom96DPI(int dpi) noexcept { return static_cast<double>(dpiOr96(dpi)) / 96.0; }
// The factor from pixels at dpi to 96-dpi units.
inline double factorTo96DPI(int dpi) noexcept { return 96.0 / static_cast<double>(dpiOr96(dpi)); }

// 96-dpi units to pixels at dpi.
inline std::int64_t IntFrom96DPI(std::int64_t value, int dpi) noexcept { return scaleInt(value, factorFrom96DPI(dpi)); }
// Pixels at dpi to 96-dpi units.
inline std::int64_t IntTo96DPI(std::int64_t value, int dpi) noexcept { return scaleInt(value, factorTo96DPI(dpi)); }
// A 96-dpi size to pixels at dpi.
inline Size SizeFrom96DPI(Size size, int dpi) noexcept { return scaleSize(size, factorFrom96DPI(dpi)); }
// A size in pixels at dpi to 96-dpi units.
inline Size SizeTo96DPI(Size size, int dpi) noexcept { return scaleSize(size, factorTo96DPI(dpi)); }
// 96-dpi margins to pixels at dpi.
inline Margins MarginsFrom96DPI(const Margins& margins, int dpi) noexcept {
  return scaleMargins(margins, factorFrom96DPI(dpi));
}

}  // namespace tessel
