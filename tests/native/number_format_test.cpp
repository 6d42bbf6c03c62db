// Number texts with locale separators.
#include "tessel/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessel {
namespace {

// The tests change the separators, which are global. Saving them in SetUp and restoring them in
// TearDown keeps one test's separators out of the next.
class NumberFormat : public testing::Test {
 protected:
  void SetUp() override { saved_ = numberSeparators(); }
  void TearDown() override { setNumberSeparators(saved_); }

 private:
  NumberSeparators saved_;
};

struct GroupedCase {
  double value;
  int precision;
  const char* expected;
};

TEST_F(NumberFormat, GroupsIntegerDigitsInThrees) {
  // By the expected texts, the first entry is the decimal separator and the second the group
  // separator.
  setNumberSeparators({".", ","});
  // 999.99 at one decimal rounds to 1000.0 and so gains a group. A minus sign stays outside the
  // digit groups.
  const GroupedCase cases[] = {
      {1234567.891, 2, "1,234,567.89"},
      {1234567.891, 0, "1,234,567"},  // formatted as 1234567.9, then cut
      {1234567.96, 0, "1,234,568"},   // one decimal rounds first: 1234568.0
      {1234567.891, -1, "1,234,567.9"},
      {123, 2, "123.00"},
      {999.99, 1, "1,000.0"},
      {0.5, 0, "0"},
      {-1234.5, 1, "-1,234.5"},
      {-123456, 0, "-123,456"},
      {-12, 3, "-12.000"},
      {12345678, 0, "12,345,678"},
  };
  for (const GroupedCase& c : cases) {
    // Names the value and precision in any failure message from the loop.
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision);
    EXPECT_EQ(FormatFloatGrouped(c.value, c.precision), c.expected);
  }
}

TEST_F(NumberFormat, UsesTheLocaleSeparators) {
  // The separators are swapped from the previous test, so both the decimal point and the groups
  // change.
  setNumberSeparators({",", "."});
  EXPECT_EQ(FormatFloatGrouped(1234567.891, 2), "1.234.567,89");
  EXPECT_EQ(FormatFloatGrouped(1234567.891, 0), "1.234.567");
  setNumberSeparators({",", "\u00a0"});  // a separator beyond ASCII stays one whole character
  EXPECT_EQ(FormatFloatGrouped(1234567.5, 1), "1\u00a0234\u00a0567,5");
  // An empty group separator leaves the digits ungrouped.
  setNumberSeparators({".", ""});
  EXPECT_EQ(FormatFloatGrouped(1234567.5, 1), "1234567.5");
}

// Exact fractions: the same texts as FormatFloatGrouped where a double holds
// the value, the exact digits where it does not.
TEST_F(NumberFormat, FractionsAreGroupedWithExactDigits) {
  setNumberSeparators({".", ","});
  struct Case {
    std::int64_t numerator, denominator;
    int precision;
    const char* expected;
  };
  // 2^60 + 1 needs 61 significant bits, more than a double holds, so only the exact digits can end
  // in 977.
  const Case cases[] = {
      {1, 3, 20, "0.33333333333333333333"},
      {-2, 3, 20, "-0.66666666666666666667"},
      {(std::int64_t{1} << 60) + 1, 1, 0, "1,152,921,504,606,846,977"},
      {(std::int64_t{1} << 60) + 1, 1, 2, "1,152,921,504,606,846,977.00"},
      {1234567891, 1000, 2, "1,234,567.89"},
      {1234567891, 1000, 0, "1,234,567"},    // one decimal, 1234567.9, then cut
      {123456796, 100, 0, "1,234,568"},      // one decimal rounds first: 1234568.0
      {1234567891, 1000, -1, "1,234,567.9"},
      {-999995, 1000, 2, "-1,000.00"},       // half away from zero, carried into a new group
      {-123456, 1, 0, "-123,456"},
      {0, 1, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " precision " << c.precision);
    auto value = Rational::FromFraction(c.numerator, c.denominator);
    // FromFraction returns a result; on failure its error message is printed.
    ASSERT_TRUE(value) << value.error().Message();
    EXPECT_EQ(formatBigRatGrouped(*value, c.precision), c.expected);
  }
  setNumberSeparators({",", "."});
  EXPECT_EQ(formatBigRatGrouped(*Rational::FromFraction(1234567891, 1000), 2), "1.234.567,89");
}

TEST_F(NumberFormat, SpecialValuesComeBackUnchanged) {
  EXPECT_EQ(FormatFloatGrouped(std::nan(""), 2), "NaN");
  EXPECT_EQ(FormatFloatGrouped(std::numeric_limits<double>::infinity(), 2), "+Inf");
  EXPECT_EQ(FormatFloatGrouped(-std::numeric_limits<double>::infinity(), 0), "-Inf");
  // formatFloatString takes the separators as an argument rather than from the global setting.
  EXPECT_EQ(formatFloatString("NaN", 2, true, NumberSeparators{}), "NaN");
}

TEST_F(NumberFormat, UngroupedTextOnlyReplacesTheFirstPoint) {
  NumberSeparators comma{",", "."};
  // Grouping is off here, so only the decimal point is replaced.
  EXPECT_EQ(formatFloatString("1234.5", 1, false, comma), "1234,5");
  // Ungrouped, precision 0 does not cut the decimals: "1234,5" keeps its fraction.
  EXPECT_EQ(formatFloatString("1234.5", 0, false, comma), "1234,5");
  EXPECT_EQ(formatFloatString("1234", 0, true, comma), "1.234") << "no decimals to cut";
}

TEST_F(NumberFormat, HugeValuesAndPrecisionsKeepEveryDigit) {
  std::string max = FormatFloatGrouped(std::numeric_limits<double>::max(), 0);
  // The largest double has 309 integer digits, which form 103 groups joined by 102 one-byte
  // separators.
  EXPECT_EQ(max.size(), 309u + 102u) << "309 digits in 103 groups";
  EXPECT_EQ(max.substr(0, 7), "179,769");
  // The smallest subnormal double has 1074 exact fraction digits, the last of them 5. The 2 extra
  // characters are the leading zero and the point.
  std::string tiny = FormatFloatGrouped(5e-324, 2000);
  EXPECT_EQ(tiny.size(), 2u + 1074u);
  EXPECT_EQ(tiny.back(), '5');
}

}  // namespace
}  // namespace tessel
