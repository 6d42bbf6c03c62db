// Rational: an exact fraction for number texts that a double cannot hold
// (1/3, 2^60 + 1), written out in decimal with exact rounding.
//
// Numerator and denominator are 64-bit integers rather than a decimal digit
// string: a fraction is exact for every value it can be built from, and its
// decimal expansion needs nothing but long division, which 128-bit
// intermediates keep exact for every numerator and denominator.
//
// A value type; any thread may use its own copies.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/result.h"

namespace tessel {

class Rational {
 public:
  // Zero.
  constexpr Rational() = default;
  // A whole number.
  constexpr Rational(std::int64_t integer) noexcept : numerator_(integer) {}  // NOLINT: numbers convert

  // numerator / denominator in lowest terms with a positive denominator; fails
  // for a zero denominator and where the lowest terms do not fit (-2^63 over
  // -1, or an odd numerator over -2^63).
  static Result<Rational> FromFraction(std::int64_t numerator, std::int64_t denominator);

  std::int64_t Numerator() const noexcept { return numerator_; }
  // Always positive.
  std::int64_t Denominator() const noexcept { return denominator_; }
  friend bool operator==(const Rational&, const Rational&) = default;

  // The value in fixed notation with exactly `decimals` digits after the
  // point (none and no point for 0 or less), the last digit rounded half away
  // from zero: 2/3 with 3 decimals is "0.667", -1/8 with 2 is "-0.13". A
  // negative value keeps its "-" even when it rounds to zero.
  std::string FixedText(int decimals) const;

 private:
  constexpr Rational(std::int64_t numerator, std::int64_t denominator) noexcept
      : numerator_(numerator), denominator_(denominator) {}

  std::int64_t numerator_ = 0;
  std::int64_t denominator_ = 1;
};

}  // namespace tessel
