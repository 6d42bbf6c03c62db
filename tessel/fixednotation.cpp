#include "tessel/fixednotation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tessel {
namespace {

// An unsigned integer of any size, 32-bit limbs, least significant first.
using Limbs = std::vector<std::uint32_t>;

// number = number * factor + addend.
void multiplyAdd(Limbs& number, std::uint32_t factor, std::uint32_t addend = 0) {
  std::uint64_t carry = addend;
  for (std::uint32_t& limb : number) {
    std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) number.push_back(static_cast<std::uint32_t>(carry));
}

// number = number / divisor; returns the remainder.
std::uint32_t divide(Limbs& number, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (auto limb = number.rbegin(); limb != number.rend(); ++limb) {
    std::uint64_t part = (remainder << 32) | *limb;
    *limb = static_cast<std::uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  while (!number.empty() && number.back() == 0) number.pop_back();
  return static_cast<std::uint32_t>(remainder);
}

bool bitAt(const Limbs& number, std::size_t bit) {
  std::size_t limb = bit / 32;
  return limb < number.size() && ((number[limb] >> (bit % 32)) & 1) != 0;
}

// True when any bit below `bit` is set.
bool anyBitBelow(const Limbs& number, std::size_t bit) {
  for (std::size_t limb = 0; limb < number.size() && limb * 32 < bit; ++limb) {
    std::uint32_t mask = bit - limb * 32 >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << (bit - limb * 32)) - 1;
    if ((number[limb] & mask) != 0) return true;
  }
  return false;
}

// number = number * 2^shift (shift >= 0) or number / 2^-shift, truncated.
void shift(Limbs& number, int shift) {
  if (shift >= 0) {
    std::size_t limbs = static_cast<std::size_t>(shift) / 32, bits = static_cast<std::size_t>(shift) % 32;
    number.insert(number.begin(), limbs, 0);
    if (bits != 0) multiplyAdd(number, std::uint32_t{1} << bits);
    return;
  }
  std::size_t drop = static_cast<std::size_t>(-shift);
  std::size_t limbs = drop / 32, bits = drop % 32;
  if (limbs >= number.size()) {
    number.clear();
    return;
  }
  number.erase(number.begin(), number.begin() + static_cast<std::ptrdiff_t>(limbs));
  if (bits != 0) {
    for (std::size_t i = 0; i < number.size(); ++i) {
      std::uint32_t high = i + 1 < number.size() ? number[i + 1] << (32 - bits) : 0;
      number[i] = (number[i] >> bits) | high;
    }
  }
  while (!number.empty() && number.back() == 0) number.pop_back();
}

// The decimal digits of number ("0" for zero).
std::string decimalDigits(Limbs number) {
  std::string reversed;
  while (!number.empty()) {
    std::uint32_t chunk = divide(number, 1'000'000'000);
    for (int i = 0; i < 9 && (chunk != 0 || !number.empty()); ++i) {
      reversed += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  if (reversed.empty()) return "0";
  return {reversed.rbegin(), reversed.rend()};
}

// 10^0 … 10^22: every one of them is a double exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^exponent (exponent >= 0) by squaring, in extended precision.
long double powerOfTen(long long exponent) {
  long double power = 1, square = 10;
  for (; exponent > 0; exponent >>= 1, square *= square)
    if ((exponent & 1) != 0) power *= square;
  return power;
}

}  // namespace

std::optional<double> readFixedNotation(std::string_view text) {
  // The text as significand * 10^exponent, keeping its first 19 significant digits.
  constexpr int keptDigits = 19;
  std::uint64_t significand = 0;
  int kept = 0;
  long long exponent = 0;
  bool point = false, anyDigit = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (kept == 0 && digit == 0) {
      if (point) --exponent;  // a leading zero after the point moves the rest one place down
    } else if (kept < keptDigits) {
      significand = significand * 10 + static_cast<std::uint64_t>(digit);
      ++kept;
      if (point) --exponent;
    } else if (!point) {
      ++exponent;  // an integer digit beyond those kept; a decimal beyond them is dropped
    }
  }
  if (!anyDigit) return std::nullopt;
  if (significand == 0) return 0.0;

  // Both exact as doubles: one rounding, the correct one.
  if (significand < (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    const double whole = static_cast<double>(significand);
    return exponent < 0 ? whole / exactPowersOfTen[-exponent] : whole * exactPowersOfTen[exponent];
  }
  // Beyond a double's range either way (the significand is below 10^19).
  if (exponent > 309) return std::numeric_limits<double>::infinity();
  if (exponent < -(324 + keptDigits)) return 0.0;
  // Otherwise in extended precision, then rounded to a double. From halfway
  // between the largest double and 2^1024 on, that rounding gives infinity.
  const long double value = static_cast<long double>(significand);
  const long double result = exponent < 0 ? value / powerOfTen(-exponent) : value * powerOfTen(exponent);
  if (result >= 0x1.fffffffffffff8p+1023L) return std::numeric_limits<double>::infinity();
  return static_cast<double>(result);
}

std::string fixedNotation(double value, int decimals) {
  if (decimals < 1) decimals = 1;
  // The value as mantissa * 2^exponent, exactly.
  auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  int exponent = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) mantissa |= std::uint64_t{1} << 52;

  // scaled = mantissa * 10^decimals * 2^exponent, rounded half to even.
  Limbs scaled{static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32)};
  for (int left = decimals; left > 0; left -= 9) {
    std::uint32_t factor = 1;
    for (int i = 0; i < std::min(left, 9); ++i) factor *= 10;
    multiplyAdd(scaled, factor);
  }
  bool roundUp = false;
  if (exponent < 0) {
    std::size_t half = static_cast<std::size_t>(-exponent) - 1;
    bool beyondHalf = anyBitBelow(scaled, half);
    bool lastKeptOdd = bitAt(scaled, half + 1);
    roundUp = bitAt(scaled, half) && (beyondHalf || lastKeptOdd);
  }
  shift(scaled, exponent);
  if (roundUp) {
    scaled.push_back(0);
    for (std::uint32_t& limb : scaled)
      if (++limb != 0) break;
  }

  // The digits with the point put in, zeros added in front as needed.
  std::string digits = decimalDigits(std::move(scaled));
  auto fraction = static_cast<std::size_t>(decimals);
  if (digits.size() <= fraction) digits = std::string(fraction + 1 - digits.size(), '0') + digits;
  std::string text(std::signbit(value) ? "-" : "");
  text.append(digits, 0, digits.size() - fraction).append(1, '.').append(digits, digits.size() - fraction);
  return text;
}

}  // namespace tessel
