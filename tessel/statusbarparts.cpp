/*
 * Turns part widths in 96-dpi units into cumulative pixel right edges, rounding each width before
 * adding it.
 */
#include "tessel/statusbarparts.h"

#include "tessel/dpi.h"

namespace tessel {

std::vector<int> statusBarPartEdges(const std::vector<std::int64_t>& widths96dpi, int dpi) {
  std::vector<int> edges;
  edges.reserve(widths96dpi.size());
  std::int64_t right = 0;
  for (std::int64_t width : widths96dpi) {
    // Example: widths 10 and 10 at 120 dpi each give 12.5, rounded to 13, so the edges are 13 and
    // 26.
    right += IntFrom96DPI(width, dpi);
    edges.push_back(static_cast<int>(right));
  }
  if (edges.size() == 1) edges[0] = -1;
  return edges;
}

}  // namespace tessel
