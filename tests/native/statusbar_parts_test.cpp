// The right edges of status-bar parts: running sums at the bar's DPI, and a
// single part that reaches the right border.
#include <gtest/gtest.h>

#include "tessel/statusbarparts.h"

namespace {

struct PartsCase {
  const char* name;
  std::vector<std::int64_t> widths;
  int dpi;
  std::vector<int> edges;
};

TEST(StatusBarParts, EdgesAreRunningSumsInPixels) {
  const PartsCase cases[] = {
      {"no items", {}, 96, {}},
      {"one item reaches the border", {100}, 96, {-1}},
      {"one item at any dpi", {100}, 144, {-1}},
      {"two items at 96 dpi", {100, 50}, 96, {100, 150}},
      // 62.5 rounds up to 63: the last edge is 125 + 63.
      {"two items at 120 dpi", {100, 50}, 120, {125, 188}},
      {"three items at 144 dpi", {10, 20, 30}, 144, {15, 45, 90}},
      {"zero widths", {0, 0}, 120, {0, 0}},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tessel::statusBarPartEdges(c.widths, c.dpi), c.edges);
  }
}

}  // namespace
