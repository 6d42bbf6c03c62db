#include "tessel/rational.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tessel {
namespace {

// The magnitude of a 64-bit value; -2^63 included.
constexpr std::uint64_t magnitude(std::int64_t value) noexcept {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

Result<Rational> Rational::FromFraction(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return newError("denominator must not be zero");
  // Lowest terms on magnitudes, so that -2^63 needs no negation.
  std::uint64_t top = magnitude(numerator), bottom = magnitude(denominator);
  std::uint64_t divisor = std::gcd(top, bottom);
  top /= divisor;
  bottom /= divisor;
  const bool negative = numerator != 0 && ((numerator < 0) != (denominator < 0));
  constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
  if (bottom > maxPositive || top > maxPositive + (negative ? 1 : 0))
    return newError("fraction " + std::to_string(numerator) + "/" + std::to_string(denominator) +
                    " is out of range");
  std::int64_t signedTop = negative ? static_cast<std::int64_t>(std::uint64_t{0} - top) : static_cast<std::int64_t>(top);
  return Rational(signedTop, static_cast<std::int64_t>(bottom));
}

std::string Rational::FixedText(int decimals) const {
  __extension__ typedef unsigned __int128 Wide;  // GCC and Clang on 64-bit targets
  const std::uint64_t denominator = static_cast<std::uint64_t>(denominator_);
  const std::uint64_t top = magnitude(numerator_);

  // Long division: the integer part, then one decimal digit per step.
  std::uint64_t integer = top / denominator;
  Wide remainder = top % denominator;
  const std::size_t count = static_cast<std::size_t>(std::max(decimals, 0));
  std::string digits(count, '0');
  for (char& digit : digits) {
    remainder *= 10;
    digit = static_cast<char>('0' + static_cast<int>(remainder / denominator));
    remainder %= denominator;
  }

  // Round half away from zero: what is left is at least half a unit of the last digit.
  if (remainder * 2 >= denominator) {
    auto digit = digits.rbegin();
    for (; digit != digits.rend() && *digit == '9'; ++digit) *digit = '0';
    if (digit != digits.rend())
      ++*digit;
    else
      ++integer;  // at most 2^63, so it cannot wrap
  }

  // Compose: sign, integer digits, point and decimals.
  std::string text = numerator_ < 0 ? "-" : "";
  text += std::to_string(integer);
  if (count > 0) text.append(".").append(digits);
  return text;
}

}  // namespace tessel
