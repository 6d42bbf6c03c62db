// The state texts of splitters and forms: sizes and placements written and
// read back, fractions of the space, texts that restore nothing, and the
// placement a saved one restores as (never minimised, scaled to the DPI, on
// the work area).
#include <gtest/gtest.h>

#include "tessel/windowstate.h"

namespace {

using tessel::parsePlacementState;
using tessel::parseSplitterState;
using Sizes = std::vector<std::int64_t>;

// parseSplitterState fails on a malformed part, gives an empty inner result for a wrong count, and
// otherwise gives one size per widget. A whole number is pixels, and a number with a point is a
// share of the space, truncated: 0.5 * 295 = 147.5 gives 147, and 0.25 * 295 = 73.75 gives 73.
TEST(SplitterState, SizesRoundTripAndFractionsShareTheSpace) {
  EXPECT_EQ(tessel::splitterStateText({120, 180}), "120 180");
  EXPECT_EQ(tessel::splitterStateText({}), "");
  // A share too small for a double is nothing of the space, not all of it.
  const std::string tinyShare = "0." + std::string(400, '0') + "1 0.5";
  // Each part is kept to the space on its own, so the sizes need not add up to it: "1.5 0.5" gives
  // 295 and 147.
  struct Case {
    const char* text;
    std::size_t widgets;
    Sizes expected;
  } cases[] = {
      {"120 180", 2, {120, 180}},
      {"0.4 0.6", 2, {118, 177}},  // of 295: 118 and 177 (177.0 truncated)
      {"0.5 90 0.25", 3, {147, 90, 73}},
      {"0", 1, {0}},
      // Outside input is kept to the space: sizes to it, shares to 0 … 1.
      {"100000000000 1", 2, {295, 1}},
      {"99999999999999999999 5", 2, {295, 5}},
      {"1.5 0.5", 2, {295, 147}},
      {"100000000000000000000000000000000000000000.0 0", 2, {295, 0}},
      {tinyShare.c_str(), 2, {0, 147}},
      {".5 3.", 2, {147, 295}},  // "3." is a share, not pixels
  };
  // The outer result being true means the text parsed; the inner one being true means its number
  // of parts matched the widgets.
  for (const Case& c : cases) {
    auto sizes = parseSplitterState(c.text, c.widgets, 295);
    ASSERT_TRUE(sizes) << c.text << ": " << sizes.error().Message();
    ASSERT_TRUE(*sizes) << c.text;
    EXPECT_EQ(**sizes, c.expected) << c.text;
  }
}

// Without a space, a part keeps its pixels or its share. sizeIn keeps pixels to a positive space
// and multiplies a share by it, while for a negative space pixels pass unchanged and a share gives
// 0.
TEST(SplitterState, WithoutASpaceYetSizesStayAndSharesWaitAsParts) {
  auto parts = tessel::parseSplitterStateParts("120 0.25", 2);
  ASSERT_TRUE(parts);
  ASSERT_TRUE(*parts);
  EXPECT_EQ((**parts)[0].pixels, 120);
  EXPECT_FALSE((**parts)[0].share);
  EXPECT_EQ((**parts)[1].share, 0.25);
  EXPECT_EQ((**parts)[0].sizeIn(-5), 120) << "a splitter not yet laid out";
  EXPECT_EQ((**parts)[1].sizeIn(-5), 0);
  EXPECT_EQ((**parts)[1].sizeIn(400), 100);
  EXPECT_EQ((**parts)[0].sizeIn(100), 100);

  // Without a space, a size beyond any window is kept to the largest a window can have.
  auto huge = tessel::parseSplitterStateParts("99999999999999999999 100000000000", 2);
  ASSERT_TRUE(huge);
  ASSERT_TRUE(*huge);
  // For a space of 0, as for -5, both parts come out at largestWindowExtentPixels.
  for (const tessel::SplitterStatePart& part : **huge) {
    EXPECT_EQ(part.sizeIn(0), tessel::largestWindowExtentPixels);
    EXPECT_EQ(part.sizeIn(-5), tessel::largestWindowExtentPixels);
  }
}

TEST(SplitterState, AnotherCountRestoresNothingAndAPartThatIsNoSizeFails) {
  // "120 180 " restores nothing here, yet "120 " fails below. With two widgets, a wrong count
  // decides before any part is judged, and an empty part is no size.
  for (const char* text : {"120", "120 180 60", "", "120 180 "}) {
    auto sizes = parseSplitterState(text, 2, 295);
    ASSERT_TRUE(sizes) << text;
    EXPECT_FALSE(*sizes) << "'" << text << "' has another number of parts";
  }
  // Digits, with or without a point, are sizes; signs, exponents, hex, nan, inf and a blank at
  // either end all fail.
  for (const char* text : {"120 x", "120 ", " 120", "-5 10", "1e3 5", "0x10 5", "nan 1", "inf 1", "-0.5 1",
                           "-99999999999999999999 1"}) {
    auto sizes = parseSplitterState(text, 2, 295);
    ASSERT_FALSE(sizes) << "'" << text << "'";
    // rfind at position 0 checks that the message starts with the prefix.
    EXPECT_EQ(sizes.error().Message().rfind("invalid size \"", 0), 0u) << sizes.error().Message();
  }
}

// A placement text is ten numbers and then the DPI, each separated by a single blank; ten numbers
// alone parse with dpi 0.
TEST(PlacementState, NumbersAndTheDpiRoundTripOldTextsLackTheDpiAndAnythingElseIsRefused) {
  const tessel::PlacementNumbers numbers = {0, 1, -1, -1, -32000, -32000, 10, 20, 510, 420};
  const std::string text = tessel::placementStateText({numbers, 144});
  EXPECT_EQ(text, "0 1 -1 -1 -32000 -32000 10 20 510 420 144");
  auto parsed = parsePlacementState(text);
  ASSERT_TRUE(parsed) << parsed.error().Message();
  EXPECT_EQ(parsed->numbers, numbers);
  EXPECT_EQ(parsed->dpi, 144);
  auto old = parsePlacementState("0 1 -1 -1 -32000 -32000 10 20 510 420");
  ASSERT_TRUE(old) << "a text saved before the DPI was";
  EXPECT_EQ(old->numbers, numbers);
  EXPECT_EQ(old->dpi, 0);

  // Refused here: too few or too many numbers, a non-number, a double blank, a value beyond 32
  // bits, and a DPI of 0, a negative DPI or one of 100000.
  for (const char* bad : {"", "0 1 -1 -1 -1 -1 10 20 510", "0 1 -1 -1 -1 -1 10 20 510 420 96 7",
                          "0 1 -1 -1 -1 -1 10 20 510 x", "0 1 -1 -1 -1 -1 10 20 510  420",
                          "0 1 -1 -1 -1 -1 10 20 510 4294967296", "0 1 -1 -1 -1 -1 10 20 510 420 0",
                          "0 1 -1 -1 -1 -1 10 20 510 420 -96", "0 1 -1 -1 -1 -1 10 20 510 420 100000"}) {
    auto refused = parsePlacementState(bad);
    ASSERT_FALSE(refused) << "'" << bad << "'";
    EXPECT_EQ(refused.error().Message().rfind("invalid placement", 0), 0u);
  }
}

TEST(PlacementState, ARestoredPlacementIsNeverMinimisedIsScaledAndLiesOnTheWorkArea) {
  // A window off the work area is moved onto it at its own size, so 400 by 300 from 5000, 4000
  // ends at 1280, 760. One larger than the work area is cut to the whole of it.
  const tessel::Rectangle work{0, 0, 1280, 760};
  using N = tessel::PlacementNumbers;
  // The second number leaves the minimised cases: 2 and 7 become 1, except that 2 becomes 3 when
  // the first number is 2. Scaling keeps the top-left corner and multiplies width and height by
  // the new DPI over the saved one, so 800 by 600 at 192 becomes 400 by 300 at 96.
  struct Case {
    const char* name;
    tessel::SavedPlacement saved;
    int dpi;
    N expected;
  } cases[] = {
      {"normal stays", {{0, 1, -1, -1, -1, -1, 10, 20, 510, 420}, 96}, 96, {0, 1, -1, -1, -1, -1, 10, 20, 510, 420}},
      {"maximised stays", {{2, 3, -1, -1, -1, -1, 10, 20, 510, 420}, 96}, 96, {2, 3, -1, -1, -1, -1, 10, 20, 510, 420}},
      {"minimised opens normal", {{0, 2, -32000, -32000, -1, -1, 10, 20, 510, 420}, 96}, 96,
       {0, 1, -32000, -32000, -1, -1, 10, 20, 510, 420}},
      {"minimised from maximised opens maximised", {{2, 2, -32000, -32000, -1, -1, 10, 20, 510, 420}, 96}, 96,
       {2, 3, -32000, -32000, -1, -1, 10, 20, 510, 420}},
      {"hidden or minimised without activation opens normal", {{0, 7, -1, -1, -1, -1, 10, 20, 510, 420}, 96}, 96,
       {0, 1, -1, -1, -1, -1, 10, 20, 510, 420}},
      {"saved at 192 dpi, restored at 96", {{0, 1, -1, -1, -1, -1, 10, 20, 810, 620}, 192}, 96,
       {0, 1, -1, -1, -1, -1, 10, 20, 410, 320}},
      {"saved at 96 dpi, restored at 144", {{0, 1, -1, -1, -1, -1, 10, 20, 410, 320}, 96}, 144,
       {0, 1, -1, -1, -1, -1, 10, 20, 610, 470}},
      {"an old text without the DPI is not scaled", {{0, 1, -1, -1, -1, -1, 10, 20, 410, 320}, 0}, 144,
       {0, 1, -1, -1, -1, -1, 10, 20, 410, 320}},
      {"off the screen to the right and below", {{0, 1, -1, -1, -1, -1, 5000, 4000, 5400, 4300}, 96}, 96,
       {0, 1, -1, -1, -1, -1, 880, 460, 1280, 760}},
      {"off to the left and above", {{0, 1, -1, -1, -1, -1, -900, -700, -500, -400}, 96}, 96,
       {0, 1, -1, -1, -1, -1, 0, 0, 400, 300}},
      {"larger than the work area", {{0, 1, -1, -1, -1, -1, 100, 100, 3100, 2100}, 96}, 96,
       {0, 1, -1, -1, -1, -1, 0, 0, 1280, 760}},
  };
  for (const Case& c : cases) EXPECT_EQ(tessel::restoredPlacement(c.saved, c.dpi, work), c.expected) << c.name;
  // With a work area that starts at x 1280, the left edge (the seventh number) moves from 10 to
  // 1280.
  EXPECT_EQ(tessel::restoredPlacement({{0, 1, -1, -1, -1, -1, 10, 20, 410, 320}, 96}, 96, {1280, 0, 1024, 768})[6],
            1280)
      << "a second monitor's work area";
}

}  // namespace
