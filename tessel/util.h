// Number texts for display: fixed-point formatting with the user's decimal
// and thousands separators. Platform-neutral; the Windows start-up reads the
// separators from the user's locale (numberlocale.h).
#pragma once

#include <string>
#include <string_view>

#include "tessel/rational.h"

namespace tessel {

// The separators a number text is written with, each as UTF-8 text.
struct NumberSeparators {
  std::string Decimal = ".";
  std::string Thousands = ",";
};

// The process-wide separators; "." and "," until the start-up sets the user's.
// Read and written on the user-interface thread only.
const NumberSeparators& numberSeparators() noexcept;
void setNumberSeparators(NumberSeparators separators);

// The value in fixed notation with `precision` decimals, digits grouped in
// threes: 1234567.891 with precision 2 is "1,234,567.89". Precision 0 gives no
// decimals (the value is formatted with one decimal, which is then cut off, not
// rounded); a negative precision gives one decimal.
std::string FormatFloatGrouped(double value, int precision);

// The exact value in fixed notation with `precision` decimals rounded half
// away from zero, digits grouped in threes: 1/3 with precision 20 is
// "0.33333333333333333333". Precision 0 and negative precisions behave as in
// FormatFloatGrouped.
std::string formatBigRatGrouped(const Rational& value, int precision);

// A number text such as "-1234.5" with the first "." replaced by the decimal
// separator and, when `grouped`, the integer digits grouped in threes; with
// precision 0 the decimal separator and what follows it are cut off. "NaN",
// "+Inf" and "-Inf" come back unchanged.
std::string formatFloatString(std::string_view text, int precision, bool grouped,
                              const NumberSeparators& separators);
// The same with the process-wide separators.
std::string formatFloatString(std::string_view text, int precision, bool grouped);

}  // namespace tessel
