// A double in fixed notation and back, without the library's floating-point
// text conversions; those conversions are the test's reference.
#include "tessel/fixednotation.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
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

// What std::from_chars reads from the text in fixed notation.
double libraryValue(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

// How many doubles lie between two positive doubles.
std::int64_t unitsApart(double a, double b) {
  return std::abs(std::bit_cast<std::int64_t>(a) - std::bit_cast<std::int64_t>(b));
}

TEST(ReadFixedNotation, ReadsWhatAPersonWritesAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"0.25", 0.25}, {".5", 0.5}, {"3.", 3.0}, {"120", 120.0}, {"0", 0.0}, {"000.000", 0.0},
      {"0.1", 0.1}, {"0.3", 0.3}, {"0.05", 0.05}, {"007.50", 7.5},
      {"0.333333333333333", 0.333333333333333},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
      {"", std::nullopt}, {".", std::nullopt}, {"-0.5", std::nullopt}, {"+0.5", std::nullopt},
      {" 0.5", std::nullopt}, {"0.5 ", std::nullopt}, {"1e3", std::nullopt}, {"0x10", std::nullopt},
      {"1.2.3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0,5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readFixedNotation(c.text), c.expected);
  }
}

TEST(ReadFixedNotation, ValuesBeyondADoubleAndVeryLongTexts) {
  // Too small for a double is 0, too large is infinity: never an error.
  EXPECT_EQ(readFixedNotation("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(readFixedNotation("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(readFixedNotation("2" + std::string(308, '0')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(readFixedNotation("17976931348623157" + std::string(292, '0')), std::numeric_limits<double>::max());
  // The smallest doubles, reached through the extended-precision path.
  EXPECT_EQ(readFixedNotation("0." + std::string(323, '0') + "5"), 5e-324);
  EXPECT_EQ(readFixedNotation("0." + std::string(307, '0') + "22250738585072014"), 2.2250738585072014e-308);
  // Thousands of digits take no longer than their reading.
  EXPECT_EQ(readFixedNotation("0." + std::string(5000, '3')), libraryValue("0." + std::string(5000, '3')));
  EXPECT_EQ(readFixedNotation(std::string(5000, '9') + ".5"), std::numeric_limits<double>::infinity());
}

// Short texts (at most 15 significant digits, 22 decimals) read exactly as the
// library reads them; long ones within one unit in the last place.
TEST(ReadFixedNotation, AgreesWithTheLibrary) {
  std::mt19937_64 random(17);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 3000; ++i) {
    const int whole = static_cast<int>(random() % 8), decimals = static_cast<int>(random() % 16);
    std::string text = digits(whole) + "." + digits(decimals);
    if (text == ".") continue;
    if (whole + decimals <= 15) {
      EXPECT_EQ(readFixedNotation(text), libraryValue(text)) << text;
    }
    const std::string longText = digits(static_cast<int>(random() % 30)) + "." + digits(static_cast<int>(random() % 60));
    if (longText == ".") continue;
    const std::optional<double> read = readFixedNotation(longText);
    ASSERT_TRUE(read) << longText;
    EXPECT_LE(unitsApart(*read, libraryValue(longText)), 1) << longText;
  }
  // Doubles written with all their digits (up to 100 decimals) read back within a unit.
  for (int i = 0; i < 3000; ++i) {
    const double value = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80) - 53);
    const std::string text = fixedNotation(value, 100);
    EXPECT_LE(unitsApart(*readFixedNotation(text), value), 1) << text;
  }
}

}  // namespace
}  // namespace tessel
