// Conversions between 96-dpi units and pixels: halves round away from zero,
// also below zero.
#include "tessel/dpi.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

struct IntCase {
  std::int64_t value;
  int dpi;
  std::int64_t from96;  // IntFrom96DPI(value, dpi)
  std::int64_t to96;    // IntTo96DPI(value, dpi)
};

TEST(Dpi, IntConversionsRoundHalvesAwayFromZero) {
  const IntCase cases[] = {
      {0, 144, 0, 0},
      {1, 144, 2, 1},      // 1.5 -> 2; 0.667 -> 1
      {-1, 144, -2, -1},   // -1.5 -> -2
      {3, 144, 5, 2},      // 4.5 -> 5; 2.0
      {-3, 144, -5, -2},   // -4.5 -> -5
      {10, 120, 13, 8},    // 12.5 -> 13; 8.0
      {13, 120, 16, 10},   // 16.25; 10.4 -> 10
      {-13, 120, -16, -10},
      {5, 96, 5, 5},
      {7, 192, 14, 4},     // 3.5 -> 4
      {-7, 192, -14, -4},
      {1, 72, 1, 1},       // 0.75 -> 1; 1.333 -> 1
      {2, 72, 2, 3},       // 1.5 -> 2; 2.667 -> 3
      {7, 0, 7, 7},        // no DPI (an unbound window): as 96 dpi, not a division by zero
      {-7, 0, -7, -7},
      {0, 0, 0, 0},
      {7, -96, 7, 7},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.dpi << " dpi");
    EXPECT_EQ(IntFrom96DPI(c.value, c.dpi), c.from96);
    EXPECT_EQ(IntTo96DPI(c.value, c.dpi), c.to96);
  }
}

TEST(Dpi, ScaleIntRoundsHalvesAwayFromZero) {
  EXPECT_EQ(scaleInt(5, 0.5), 3);
  EXPECT_EQ(scaleInt(-5, 0.5), -3);
  EXPECT_EQ(scaleInt(4, 0.5), 2);
  EXPECT_EQ(scaleInt(3, 1.0 / 3.0), 1);
}

TEST(Dpi, SizesAndMarginsConvertEveryMember) {
  EXPECT_EQ(SizeFrom96DPI(Size{10, -1}, 120), (Size{13, -1}));  // -1.25 -> -1
  EXPECT_EQ(SizeTo96DPI(Size{13, 15}, 120), (Size{10, 12}));
  EXPECT_EQ(scaleSize(Size{3, -3}, 1.5), (Size{5, -5}));
  EXPECT_EQ(MarginsFrom96DPI(Margins{1, 2, 3, -1}, 144), (Margins{2, 3, 5, -2}));
  EXPECT_EQ(scaleMargins(Margins{1, 1, 1, 1}, 0.5), (Margins{1, 1, 1, 1}));
  EXPECT_EQ(SizeTo96DPI(Size{0, 0}, 0), (Size{0, 0}));
  EXPECT_EQ(SizeFrom96DPI(Size{10, 20}, 0), (Size{10, 20}));
  EXPECT_EQ(MarginsFrom96DPI(Margins{1, 2, 3, 4}, 0), (Margins{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessel
