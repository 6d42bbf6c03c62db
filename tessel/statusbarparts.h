// The right edges of a status bar's parts from the items' widths.
// Platform-neutral.
#pragma once

#include <cstdint>
#include <vector>

namespace tessel {

// Running sums of the widths (96-dpi units) in pixels at dpi, rounded half
// away from zero per width; a single part gets -1 so that it reaches the
// bar's right border.
std::vector<int> statusBarPartEdges(const std::vector<std::int64_t>& widths96dpi, int dpi);

}  // namespace tessel
