// A double in fixed notation, correctly rounded, without the library's
// floating-point text conversion; that conversion is the test's reference.
#include "tessel/fixednotation.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tessel {
namespace {

// What std::to_chars writes in fixed notation with that precision.
std::string libraryText(double value, int decimals) {
  std::string buffer(400 + static_cast<std::size_t>(decimals), '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  EXPECT_EQ(ec, std::errc());
  buffer.resize(static_cast<std::size_t>(end - buffer.data()));
  return buffer;
}

TEST(FixedNotation, RoundsTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1234567.891, 2, "1234567.89"},
      {0.125, 2, "0.12"},    // an exact tie goes to the even digit
      {0.375, 2, "0.38"},
      {2.5, 1, "2.5"},
      {0.25, 1, "0.2"},
      {0.35, 1, "0.3"},      // the double is a little below 0.35
      {0.45, 1, "0.5"},      // and this one a little above 0.45
      {999.99, 1, "1000.0"}, // the carry adds a digit
      {9.96, 1, "10.0"},
      {0.05, 1, "0.1"},
      {0.04, 1, "0.0"},
      {-0.04, 1, "-0.0"},    // a negative value keeps its sign
      {-0.0, 1, "-0.0"},
      {0.0, 3, "0.000"},
      {-1234.5, 1, "-1234.5"},
      {123, 2, "123.00"},
      {4294967296.0, 1, "4294967296.0"},  // 2^32: the mantissa's high part
      {9007199254740993.0, 1, "9007199254740992.0"},  // 2^53 + 1 is not a double
      {1e23, 1, "99999999999999991611392.0"},
      {0.1, 20, "0.10000000000000000555"},
      {5e-324, 1, "0.0"},
      {1.5, 0, "1.5"},  // fewer than one decimal gives one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(fixedNotation(c.value, c.decimals), c.expected);
  }
}

TEST(FixedNotation, ExtremesKeepEveryDigit) {
  std::string max = fixedNotation(std::numeric_limits<double>::max(), 1);
  EXPECT_EQ(max.size(), 309u + 2u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
  EXPECT_EQ(max.substr(max.size() - 6), "8368.0");
  std::string tiny = fixedNotation(5e-324, 1074);
  EXPECT_EQ(tiny.size(), 2u + 1074u);
  EXPECT_EQ(tiny.substr(tiny.size() - 5), "65625");
  EXPECT_EQ(tiny.substr(0, 326), "0." + std::string(323, '0') + "4");
}

// Values of every size, ties among them, at many precisions: the same text as
// the library's correctly rounded conversion.
TEST(FixedNotation, AgreesWithTheLibrary) {
  std::mt19937_64 random(13);
  std::vector<double> values = {0.5, 1.5, 2.5, 0.125, 1e-5, 123456.789, 1e15, 1e16, 1e22, 1e300, 2.2250738585072014e-308,
                                4.9406564584124654e-324, std::numeric_limits<double>::max()};
  for (int i = 0; i < 300; ++i) {
    // Any bit pattern of a finite double, and short binary fractions, which tie.
    double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1024.0);
  }
  for (double value : values) {
    for (int decimals : {1, 2, 3, 6, 10, 17, 40, 330, 1074}) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << value << " with " << decimals);
      ASSERT_EQ(fixedNotation(value, decimals), libraryText(value, decimals));
    }
  }
}

}  // namespace
}  // namespace tessel
