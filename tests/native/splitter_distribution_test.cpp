// The splitter's distribution against the one-pixel rule it computes: a
// model of that rule (one pixel per step, an insertion sort before each)
// written here, compared on many small inputs, and huge numbers that the rule
// would take minutes for.
#include <gtest/gtest.h>

#include <random>

#include "tessel/splitterdistribution.h"

namespace tessel {
namespace {

using Widgets = std::vector<DistributionWidget>;

// The rule pixel by pixel: the model the distribution must agree with.
std::int64_t onePixelAtATime(Widgets& w, std::int64_t remaining) {
  // The sign of remaining sets the direction: a positive value grows widgets and a negative one
  // shrinks them.
  const bool growing = remaining > 0;
  // A stretch factor of 0 counts as 1, which keeps r from dividing by zero.
  auto stretch = [&](std::size_t i) { return static_cast<double>(w[i].stretchFactor > 0 ? w[i].stretchFactor : 1); };
  // r is the growth per unit of stretch. When growing, the widget with the lowest r takes the next
  // pixel; when shrinking, the one with the highest r does.
  auto r = [&](std::size_t i) { return static_cast<double>(w[i].growth) / stretch(i); };
  // A max of 0 means no upper limit. Shrinking stops at min.
  auto canMove = [&](std::size_t i) { return growing ? w[i].max == 0 || w[i].size < w[i].max : w[i].min < w[i].size; };
  std::vector<std::size_t> order(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) order[i] = i;
  while (remaining != 0) {
    // Insertion sort moves a widget forward only while it ranks strictly better and can still
    // move. Ties therefore keep the order that earlier steps left, and the order carries over from
    // pixel to pixel.
    for (std::size_t i = 1; i < order.size(); ++i)
      for (std::size_t j = i; j > 0; --j) {
        const std::size_t a = order[j], b = order[j - 1];
        if (!((growing ? r(a) < r(b) : r(a) > r(b)) && canMove(a))) break;
        std::swap(order[j], order[j - 1]);
      }
    // Widgets that keep their size are skipped. If none can move, picked stays at w.size(), the
    // loop ends, and the part of remaining that was not given out is returned.
    std::size_t picked = w.size();
    for (std::size_t i : order)
      if (!w[i].keepSize && canMove(i)) {
        picked = i;
        break;
      }
    if (picked == w.size()) break;
    w[picked].size += growing ? 1 : -1;
    // growth moves with size, so it counts the pixels each widget has taken. That in turn changes
    // its r for the next sort.
    w[picked].growth += growing ? 1 : -1;
    remaining += growing ? -1 : 1;
  }
  return remaining;
}

std::string describe(const Widgets& w, std::int64_t remaining) {
  std::string text = "remaining " + std::to_string(remaining) + ":";
  for (const DistributionWidget& x : w)
    text += " [size " + std::to_string(x.size) + " growth " + std::to_string(x.growth) + " stretch " +
            std::to_string(x.stretchFactor) + " min " + std::to_string(x.min) + " max " + std::to_string(x.max) +
            (x.keepSize ? " kept" : "") + "]";
  return text;
}

TEST(SplitterDistribution, AgreesWithTheOnePixelRuleOnManyInputs) {
  // The fixed seed makes every round repeat exactly, so a failure can be reproduced from the
  // described input.
  std::mt19937 random(19);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 4000; ++round) {
    Widgets widgets(static_cast<std::size_t>(pick(1, 5)));
    for (DistributionWidget& w : widgets) {
      w.size = pick(0, 300);
      w.growth = pick(-40, 40);
      w.stretchFactor = pick(0, 9) < 7 ? 1 : pick(0, 3);  // mostly 1, as in the program
      w.min = pick(0, 9) < 6 ? pick(0, 60) : w.size;       // often at the minimum, like a label
      w.max = pick(0, 9) < 7 ? 0 : pick(1, 400);
      w.keepSize = pick(0, 9) < 2;
    }
    // Half the rounds use small amounts and the rest use up to ±2000 pixels, in either direction.
    const std::int64_t remaining = pick(0, 9) < 5 ? pick(-60, 60) : pick(-2000, 2000);
    Widgets expected = widgets;
    Widgets actual = widgets;
    const std::int64_t left = onePixelAtATime(expected, remaining);
    // Both copies start from the same input. The returned leftover, every size and every growth
    // must all match the model.
    EXPECT_EQ(distributeRemaining(actual, remaining), left) << describe(widgets, remaining);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      ASSERT_EQ(actual[i].size, expected[i].size) << "widget " << i << " of " << describe(widgets, remaining);
      ASSERT_EQ(actual[i].growth, expected[i].growth) << "widget " << i << " of " << describe(widgets, remaining);
    }
  }
}

// Only sizes and the leftover are checked. In "a restored" case the target total is 295, so the
// large widget shrinks to 285 while the other stays at its minimum of 10. With stretch 3 and 1,
// 4e9 splits as 3e9 and 1e9, which keeps both r values equal. In "more than any" case only 30+20
// can be taken off, so -1e12+50 is left.
TEST(SplitterDistribution, HugeNumbersCostNoMoreThanSmallOnes) {
  // Each of these would take the one-pixel rule minutes to hours.
  struct Case {
    const char* name;
    Widgets widgets;
    std::int64_t remaining;
    std::vector<std::int64_t> sizes;
    std::int64_t left;
  } cases[] = {
      {"a restored 100000000000 beside 1", {{.size = 100'000'000'000, .min = 10}, {.size = 10, .min = 10}},
       295 - 100'000'000'010, {285, 10}, 0},
      {"three equal widgets given 10^12", {{.size = 0}, {.size = 0}, {.size = 0}}, 1'000'000'000'000,
       {333'333'333'333, 333'333'333'333, 333'333'333'334}, 0},  // an odd number of rounds reverses the order
      {"one far behind catches up, then they alternate",
       {{.size = 0, .growth = -3'000'000'000}, {.size = 0, .growth = 0}}, 3'000'000'001,
       {3'000'000'001, 0}, 0},
      {"a limit stops one, the other takes the rest",
       {{.size = 0, .max = 1'000'000}, {.size = 0}, {.size = 5, .min = 5, .keepSize = true}}, 4'000'000'000,
       {1'000'000, 3'999'000'000, 5}, 0},
      {"more than any widget may take", {{.size = 50, .min = 20}, {.size = 50, .min = 30}}, -1'000'000'000'000,
       {20, 30}, -1'000'000'000'000 + 50},
      {"stretch 3 and 1", {{.size = 0, .stretchFactor = 3}, {.size = 0, .stretchFactor = 1}}, 4'000'000'000,
       {3'000'000'000, 1'000'000'000}, 0},
  };
  for (Case& c : cases) {
    const std::int64_t left = distributeRemaining(c.widgets, c.remaining);
    EXPECT_EQ(left, c.left) << c.name;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(c.widgets[i].size, c.sizes[i]) << c.name << " " << i;
  }
}

}  // namespace
}  // namespace tessel
