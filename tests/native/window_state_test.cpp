// The state texts of splitters and forms: sizes and placements written and
// read back, fractions of the space, and texts that restore nothing.
#include <gtest/gtest.h>

#include "tessel/windowstate.h"

namespace {

using tessel::parsePlacementState;
using tessel::parseSplitterState;
using Sizes = std::vector<std::int64_t>;

TEST(SplitterState, SizesRoundTripAndFractionsShareTheSpace) {
  EXPECT_EQ(tessel::splitterStateText({120, 180}), "120 180");
  EXPECT_EQ(tessel::splitterStateText({}), "");
  struct Case {
    const char* text;
    std::size_t widgets;
    Sizes expected;
  } cases[] = {
      {"120 180", 2, {120, 180}},
      {"0.4 0.6", 2, {118, 177}},  // of 295: 118 and 177 (177.0 truncated)
      {"0.5 90 0.25", 3, {147, 90, 73}},
      {"0", 1, {0}},
  };
  for (const Case& c : cases) {
    auto sizes = parseSplitterState(c.text, c.widgets, 295);
    ASSERT_TRUE(sizes) << c.text << ": " << sizes.error().Message();
    ASSERT_TRUE(*sizes) << c.text;
    EXPECT_EQ(**sizes, c.expected) << c.text;
  }
}

TEST(SplitterState, AnotherCountRestoresNothingAndAPartThatIsNoSizeFails) {
  for (const char* text : {"120", "120 180 60", "", "120 180 "}) {
    auto sizes = parseSplitterState(text, 2, 295);
    ASSERT_TRUE(sizes) << text;
    EXPECT_FALSE(*sizes) << "'" << text << "' has another number of parts";
  }
  for (const char* text : {"120 x", "120 ", " 120", "-5 10", "1e3 5", "0x10 5", "nan 1", "inf 1"}) {
    auto sizes = parseSplitterState(text, 2, 295);
    ASSERT_FALSE(sizes) << "'" << text << "'";
    EXPECT_EQ(sizes.error().Message().rfind("invalid size \"", 0), 0u) << sizes.error().Message();
  }
}

TEST(PlacementState, TenNumbersRoundTripAndAnythingElseIsRefused) {
  const tessel::PlacementNumbers numbers = {0, 1, -1, -1, -32000, -32000, 10, 20, 510, 420};
  const std::string text = tessel::placementStateText(numbers);
  EXPECT_EQ(text, "0 1 -1 -1 -32000 -32000 10 20 510 420");
  auto parsed = parsePlacementState(text);
  ASSERT_TRUE(parsed) << parsed.error().Message();
  EXPECT_EQ(*parsed, numbers);

  for (const char* bad : {"", "0 1 -1 -1 -1 -1 10 20 510", "0 1 -1 -1 -1 -1 10 20 510 420 7",
                          "0 1 -1 -1 -1 -1 10 20 510 x", "0 1 -1 -1 -1 -1 10 20 510  420",
                          "0 1 -1 -1 -1 -1 10 20 510 4294967296"}) {
    auto refused = parsePlacementState(bad);
    ASSERT_FALSE(refused) << "'" << bad << "'";
    EXPECT_EQ(refused.error().Message().rfind("invalid placement", 0), 0u);
  }
}

}  // namespace
