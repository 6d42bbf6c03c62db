// Radio groups in action lists: their bounds in list positions and in the
// positions of the items that menus show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_fixtures.h"
#include "tessel/radiorange.h"

namespace tessel {
namespace {

// Builds a list from a pattern: 'r' exclusive, 'p' plain, '-' separator; an
// upper-case letter is the same action hidden.
struct PatternList {
  explicit PatternList(const std::string& pattern) {
    for (char c : pattern) {
      auto action = (c == '-') ? Action::NewSeparator() : testing::named(std::string(1, c));
      if (c == 'r' || c == 'R') {
        EXPECT_TRUE(action->SetExclusive(true));
      }
      EXPECT_TRUE(list.Add(action));
      if (c == 'R' || c == 'P') {
        EXPECT_TRUE(action->SetVisible(false));
      }
    }
  }
  ActionList list;
};

struct RangeCase {
  std::string pattern;
  int index;
  PositionRange listRange;
  PositionRange items;
};

class RadioRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RadioRangeTest, BoundsInListAndItemPositions) {
  const RangeCase& c = GetParam();
  PatternList made(c.pattern);
  EXPECT_EQ(radioRange(made.list, c.index), c.listRange);
  EXPECT_EQ(itemRange(made.list, c.listRange), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, RadioRangeTest,
    ::testing::Values(
        // The leading separator of [separator, A, B, C, D] is hidden (nothing
        // before it), so the list range 0..4 covers the items 0..3.
        RangeCase{"-rrrp", 2, {0, 4}, {0, 3}},
        RangeCase{"prrrp", 2, {0, 4}, {0, 4}},
        RangeCase{"rrr", 0, {0, 2}, {0, 2}},       // the list's own ends
        RangeCase{"prr", 2, {0, 2}, {0, 2}},
        RangeCase{"rrpr", 3, {2, 3}, {2, 3}},      // only the group after the plain action
        RangeCase{"pPrRrp", 4, {1, 5}, {1, 3}},    // hidden actions count in the list, not as items
        RangeCase{"prrP", 1, {0, 3}, {0, 2}}));    // a hidden last bound narrows to the item before it

}  // namespace
}  // namespace tessel
