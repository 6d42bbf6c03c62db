// Dialog base units: the average character width and the height of a font at
// a DPI, which dialog-unit sizes are multiples of. This file holds the
// platform-neutral arithmetic and the process-wide cache; measuring a font on
// a device context is textmeasure.h's.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "tessel/fontinfo.h"
#include "tessel/geometry.h"

namespace tessel {

// a × b / c in 64 bits, rounded to the nearest integer with halves away from
// zero, as the system's MulDiv; -1 when c is 0 or the result does not fit 32 bits.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept;

// The base units from a font's metrics: horizontal = (the width of the 52
// letters A-Z and a-z / 26 + 1) / 2 in integer division, vertical = tmHeight.
Size dialogBaseUnitsFromMetrics(std::int64_t alphabetWidth, std::int64_t textHeight) noexcept;

// A size in dialog units in pixels: width × horizontal unit / 4 and
// height × vertical unit / 8, each rounded as mulDiv rounds.
Size dialogBaseUnitsToPixels(Size dialogUnits, Size baseUnits) noexcept;

// A font at a DPI: the key of the base-unit cache.
struct FontInfoAndDPI {
  FontInfo Font;
  int DPI = 0;
  friend bool operator==(const FontInfoAndDPI&, const FontInfoAndDPI&) = default;
};

struct FontInfoAndDPIHash {
  std::size_t operator()(const FontInfoAndDPI& key) const noexcept {
    std::size_t seed = FontInfoHash{}(key.Font);
    hashCombine(seed, std::hash<int>{}(key.DPI));
    return seed;
  }
};

// Base units per font and DPI, never cleared. The process has one
// (sharedDialogBaseUnits); it is used on the user-interface thread only.
class DialogBaseUnitCache {
 public:
  // The units stored under key; otherwise measure(), stored and returned.
  template <typename Measure>
  Size GetOrMeasure(const FontInfoAndDPI& key, Measure&& measure) {
    if (auto found = units_.find(key); found != units_.end()) return found->second;
    Size units = measure();
    units_.emplace(key, units);
    return units;
  }

  std::size_t Count() const noexcept { return units_.size(); }

 private:
  std::unordered_map<FontInfoAndDPI, Size, FontInfoAndDPIHash> units_;
};

// The process-wide cache of dialog base units.
DialogBaseUnitCache& sharedDialogBaseUnits() noexcept;

}  // namespace tessel
