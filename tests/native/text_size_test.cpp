// The platform-neutral parts of text measurement: the lines measured without
// wrapping, the per-window size cache and the dialog-unit arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "tessel/dialogunits.h"
#include "tessel/textlines.h"
#include "tessel/textsizecache.h"

namespace tessel {
namespace {

using Lines = std::vector<std::string_view>;

// Each line loses its trailing blanks and carriage returns, even when they are mixed as in " b \r
// \r", while leading blanks stay. Empty text is one empty line, and a final line feed adds an
// empty last line.
TEST(TextLines, SplitsAtLineFeedsAndStripsTrailingReturnsAndBlanks) {
  EXPECT_EQ(unwrappedTextLines("ab\r\nc  "), (Lines{"ab", "c"}));
  EXPECT_EQ(unwrappedTextLines(""), (Lines{""}));
  EXPECT_EQ(unwrappedTextLines("a\n\n b \r \r"), (Lines{"a", "", " b"}));
  EXPECT_EQ(unwrappedTextLines("x\n"), (Lines{"x", ""}));
  EXPECT_EQ(unwrappedTextLines("\t가나 "), (Lines{"\t가나"})) << "only blanks and carriage returns go";
}

TEST(TextSizeCache, MeasuresOncePerWidthFontTextAndDPI) {
  TextSizeCache cache;
  const FontInfo font{"MS Shell Dlg 2", 8, 0};
  int measured = 0;
  // The size passed here is what the measuring callback returns. measured counts how often
  // GetOrMeasure had to call it, which it does only for a key it does not yet hold.
  auto measureAt = [&](TextSizeKey key, Size size) {
    return cache.GetOrMeasure(key, [&] {
      ++measured;
      return size;
    });
  };
  // One window at 96 dpi, then moved to a 144-dpi monitor.
  EXPECT_EQ(measureAt({0, font, "Hello", 96}, {30, 13}), (Size{30, 13}));
  EXPECT_EQ(measureAt({0, font, "Hello", 144}, {45, 19}), (Size{45, 19}));
  EXPECT_EQ(cache.Count(), 2u);
  // A miss would return {-1, -1}, so getting the earlier size back proves the key was a hit.
  EXPECT_EQ(measureAt({0, font, "Hello", 96}, {-1, -1}), (Size{30, 13}));
  EXPECT_EQ(measureAt({0, font, "Hello", 144}, {-1, -1}), (Size{45, 19}));
  EXPECT_EQ(measured, 2) << "a known key does not measure again";

  // Each part of the key tells measurements apart.
  measureAt({100, font, "Hello", 96}, {1, 1});
  // Each of these keys differs from the first in one part only: width 100, point size 9, the bold
  // flag, or the text.
  measureAt({0, {"MS Shell Dlg 2", 9, 0}, "Hello", 96}, {2, 2});
  measureAt({0, {"MS Shell Dlg 2", 8, FontBold}, "Hello", 96}, {3, 3});
  measureAt({0, font, "Hello!", 96}, {4, 4});
  EXPECT_EQ(measured, 6);
  EXPECT_EQ(cache.Count(), 6u);
}

// Only the bound is checked, not which entries go: the count stays within Capacity, and the key
// measured last is still a hit.
TEST(TextSizeCache, ResizingAWindowOftenDoesNotGrowItWithoutBound) {
  TextSizeCache cache;
  const FontInfo font{"MS Shell Dlg 2", 8, 0};
  int measured = 0;
  auto measureAtWidth = [&](std::int64_t width) {
    return cache.GetOrMeasure({width, font, "Hello", 96}, [&] {
      ++measured;
      return Size{30, 13};
    });
  };
  // A window dragged through ten thousand widths, each measuring its text once.
  for (std::int64_t width = 1; width <= 10000; ++width) measureAtWidth(width);
  EXPECT_LE(cache.Count(), TextSizeCache::Capacity);
  EXPECT_GT(cache.Count(), 0u);
  // What was measured last is still known.
  measured = 0;
  measureAtWidth(10000);
  EXPECT_EQ(measured, 0);
}

// A zero size from the callback is stored like any other, so text that cannot be measured is not
// measured again.
TEST(TextSizeCache, KeepsFailedMeasurementsAsZeroSizes) {
  TextSizeCache cache;
  int measured = 0;
  TextSizeKey key{0, {"Nowhere", 8, 0}, "x", 96};
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(cache.GetOrMeasure(key, [&] {
      ++measured;
      return Size{};
    }), Size{});
  EXPECT_EQ(measured, 1);
}

// Width is units times base x over 4, and height is units times base y over 8. So 50 * 7 / 4 =
// 87.5 rounds to 88 and 14 * 16 / 8 = 28, while a negative width rounds away from zero to -88.
TEST(DialogUnits, ConvertToPixelsWithMulDivRounding) {
  EXPECT_EQ(dialogBaseUnitsToPixels({50, 14}, {7, 16}), (Size{88, 28}));  // 87.5 -> 88
  EXPECT_EQ(dialogBaseUnitsToPixels({-50, 14}, {7, 16}), (Size{-88, 28}));
  EXPECT_EQ(dialogBaseUnitsToPixels({0, 0}, {7, 16}), (Size{0, 0}));
}

// The halved numbers in the comments are the alphabet width over 26, truncated: 338 gives 13 and
// 311 gives 11. The text height passes through unchanged.
TEST(DialogUnits, BaseUnitsFromTheAlphabetWidthAndTextHeight) {
  EXPECT_EQ(dialogBaseUnitsFromMetrics(338, 13), (Size{7, 13}));  // (13 + 1) / 2
  EXPECT_EQ(dialogBaseUnitsFromMetrics(311, 13), (Size{6, 13}));  // (11 + 1) / 2
  EXPECT_EQ(dialogBaseUnitsFromMetrics(0, 0), (Size{0, 0}));
}

struct MulDivCase {
  std::int32_t a, b, c, expected;
};

// Font heights are 8 points times dpi over 72: 8 * 120 / 72 = 13.33 gives 13, and 8 * 192 / 72 =
// 21.33 gives 21. A zero divisor and a result beyond 32 bits both come back as -1.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZeroAndFlagsFailures) {
  const MulDivCase cases[] = {
      {8, 96, 72, 11},  {8, 120, 72, 13}, {8, 144, 72, 16}, {8, 192, 72, 21},  // font heights
      {50, 7, 4, 88},   {-50, 7, 4, -88}, {1, 1, 2, 1},     {-1, 1, 2, -1},
      {1, 1, 0, -1},                                 // division by zero
      {INT_MAX, INT_MAX, 1, -1},                     // does not fit
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},          // fits through 64 bits
  };
  for (const MulDivCase& c : cases)
    EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

}  // namespace
}  // namespace tessel
