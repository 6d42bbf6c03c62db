// Exact fractions and their decimal expansion.
#include "tessel/rational.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessel {
namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Each case expects the sign moved to the numerator and the common divisor taken out. For example,
// 2/int64Min is reduced by 2 to 1/-2^62 and then flipped to -1/2^62, which fits because 2^62 is
// positive. int64Min/1 stays as it is because its denominator is already positive.
TEST(Rational, FractionsAreKeptInLowestTermsWithAPositiveDenominator) {
  struct Case {
    std::int64_t numerator, denominator, lowestNumerator, lowestDenominator;
  };
  const Case cases[] = {
      {6, -4, -3, 2},
      {-6, -4, 3, 2},
      {0, -5, 0, 1},
      {int64Min, 2, int64Min / 2, 1},
      {int64Min, 1, int64Min, 1},
      {2, int64Min, -1, std::int64_t{1} << 62},
      {int64Min, int64Min, 1, 1},
      {int64Max, int64Max - 1, int64Max, int64Max - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
    auto value = Rational::FromFraction(c.numerator, c.denominator);
    ASSERT_TRUE(value) << value.error().Message();
    EXPECT_EQ(value->Numerator(), c.lowestNumerator);
    EXPECT_EQ(value->Denominator(), c.lowestDenominator);
  }
  EXPECT_EQ(Rational(7), *Rational::FromFraction(14, 2));
}

// Both out-of-range fractions could only be held by negating int64Min. int64Min/-1 would be 2^63,
// and 1/int64Min needs a denominator of 2^63 once the sign moves up; neither fits in an int64. The
// message quotes both inputs as they were given.
TEST(Rational, FractionsThatCannotBeHeldFail) {
  auto zero = Rational::FromFraction(1, 0);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().Message(), "denominator must not be zero");
  for (auto [numerator, denominator] : {std::pair{int64Min, std::int64_t{-1}}, std::pair{std::int64_t{1}, int64Min}}) {
    auto value = Rational::FromFraction(numerator, denominator);
    ASSERT_FALSE(value) << numerator << "/" << denominator;
    EXPECT_EQ(value.error().Message(),
              "fraction " + std::to_string(numerator) + "/" + std::to_string(denominator) + " is out of range");
  }
}

// Several expected texts differ from what a double would print, such as 2^60+1 and 19/20, so the
// digits must come from integer long division. At an exact half, 1/8 at 2 decimals is 0.125 and
// goes to 0.13, and -1/8 goes to -0.13. 999999/1000 is 999.999 and rounds up to 1000.00.
TEST(Rational, FixedTextIsExactAndRoundsHalfAwayFromZero) {
  struct Case {
    std::int64_t numerator, denominator;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1, 3, 20, "0.33333333333333333333"},
      {2, 3, 20, "0.66666666666666666667"},
      {(std::int64_t{1} << 60) + 1, 1, 2, "1152921504606846977.00"},  // a double holds ...976
      {19, 20, 1, "1.0"},                                              // the double 0.95 is below 0.95
      {1, 8, 2, "0.13"},
      {-1, 8, 2, "-0.13"},
      {1, 16, 3, "0.063"},
      {999999, 1000, 2, "1000.00"},  // the carry runs into the integer part
      {-1, 100, 1, "-0.0"},          // the sign stays
      {5, 2, 0, "3"},
      {-5, 2, 0, "-3"},
      {7, 1, 3, "7.000"},
      {int64Min, 1, 1, "-9223372036854775808.0"},
      {int64Max, 1, 0, "9223372036854775807"},
      {1, int64Max, 25, "0.0000000000000000001084202"},
      // Remainders close to 2^63: every step of the long division needs more than 64 bits.
      {int64Max, int64Max - 1, 30, "1.000000000000000000108420217249"},
      {int64Max - 1, int64Max, 30, "0.999999999999999999891579782751"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " with " << c.decimals);
    auto value = Rational::FromFraction(c.numerator, c.denominator);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->FixedText(c.decimals), c.expected);
  }
  // The value has no fraction, so this checks only that a negative count prints no point and no
  // digits after it.
  EXPECT_EQ(Rational(42).FixedText(-3), "42") << "no decimals for a negative count";
}

}  // namespace
}  // namespace tessel
