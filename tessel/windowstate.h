// The state texts windows save in the settings store. A splitter's: one
// decimal integer per widget in child order, separated by single blanks
// (reading also takes fractions of the space left by the handles: 0.4 0.6). A
// form's placement: ten decimal integers separated by single blanks.
// Platform-neutral.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/geometry.h"
#include "tessel/result.h"

namespace tessel {

// The state text of the widgets' sizes.
std::string splitterStateText(const std::vector<std::int64_t>& sizes);

// The largest extent, in pixels, a window can have: the system's coordinates are 32 bits.
inline constexpr std::int64_t largestWindowExtentPixels = std::numeric_limits<std::int32_t>::max();

// One part of a splitter's state text: a number of pixels, or a share of
// the space left by the handles (0 to 1).
struct SplitterStatePart {
  std::int64_t pixels = 0;
  std::optional<double> share;
  // The size it gives in `space` pixels: a share of it, truncated, or the
  // pixels kept to it. Without space yet (0 or less) shares give 0 and pixels
  // stay, kept to the largest window extent.
  std::int64_t sizeIn(std::int64_t space) const;
};

// The parts of a state text for `widgets` widgets: a whole number is pixels
// (one beyond 64 bits counts as the most there is), a fixed-point number a
// share, one above 1 counting as 1. Nothing (no value) when the number of
// parts is not the widget count. Error `invalid size "…"` for a part that is
// no number or is negative, also an empty part between two blanks.
Result<std::optional<std::vector<SplitterStatePart>>> parseSplitterStateParts(std::string_view text,
                                                                              std::size_t widgets);
// The sizes those parts give `widgets` widgets sharing `space` pixels.
Result<std::optional<std::vector<std::int64_t>>> parseSplitterState(std::string_view text, std::size_t widgets,
                                                                    std::int64_t space);

// A form's placement as the system gives it: flags, show command, minimized
// position x and y, maximized position x and y, normal rectangle left, top,
// right, bottom.
using PlacementNumbers = std::array<std::int64_t, 10>;

// A placement as saved, with the DPI its rectangle was measured at (0 for a
// text saved before the DPI was).
struct SavedPlacement {
  PlacementNumbers numbers{};
  int dpi = 0;
};

// The ten numbers and the DPI, separated by single blanks.
std::string placementStateText(const SavedPlacement& placement);
// Error `invalid placement "…"` unless the text is ten integers within 32
// bits, or those and a DPI from 1 to 9600, separated by single blanks.
Result<SavedPlacement> parsePlacementState(std::string_view text);

// The placement a saved one is restored as: a minimised (or hidden) window
// opens normal, or maximised when it was maximised before it was minimised;
// the normal rectangle is scaled from the saved DPI to `dpi` about its
// top-left corner, then shrunk to the work area if larger and moved onto it.
PlacementNumbers restoredPlacement(const SavedPlacement& saved, int dpi, Rectangle workArea);

}  // namespace tessel
