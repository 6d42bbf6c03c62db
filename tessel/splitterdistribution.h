// The splitter's distribution: the pixels between the sum of its widgets'
// sizes and the space are handed out one at a time to the widget that has
// grown least for its stretch factor (or, taking, the one that has grown
// most), in the order an insertion sort of the widgets leaves them in. That
// rule is the behaviour; computing it pixel by pixel is not: the run of
// picks repeats itself, and whole repetitions are applied at once for as
// long as no comparison and no limit can turn out differently, so the cost
// does not depend on how many pixels move. Platform-neutral.
#pragma once

#include <cstdint>
#include <vector>

namespace tessel {

// One widget of a pass's distribution; sizes in pixels along the main axis.
struct DistributionWidget {
  std::int64_t size = 0;    // the record's size; changed by the distribution
  std::int64_t growth = 0;  // pixels given (taken, negative) since the last reset; changed
  int stretchFactor = 1;    // 0 or less counts as 1
  std::int64_t min = 0;
  std::int64_t max = 0;  // 0: no limit
  bool keepSize = false;  // never moved
};

// Moves `remaining` pixels (positive: give, negative: take) among the
// widgets, in the order the widgets are given (the child order). Returns
// what could not be placed because no widget could move any further.
std::int64_t distributeRemaining(std::vector<DistributionWidget>& widgets, std::int64_t remaining);

}  // namespace tessel
