/*
 * Holds the integer arithmetic behind dialog units: a rounding 64-bit multiply-divide, the base
 * units from font metrics, and dialog-unit-to-pixel conversion. It also owns the one process-wide
 * base-unit cache.
 */
#include "tessel/dialogunits.h"

#include <limits>

namespace tessel {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept {
  // A zero divisor yields -1, the same value an overflow yields.
  if (c == 0) return -1;
  std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t divisor = c;
  // Round half away from zero: add half the divisor in the direction of the quotient.
  bool negative = (product < 0) != (divisor < 0);
  std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  std::uint64_t d = divisor < 0 ? 0 - static_cast<std::uint64_t>(divisor) : static_cast<std::uint64_t>(divisor);
  // Adding half the divisor to the magnitude rounds halves upward, which is away from zero once
  // the sign is restored. For example, 7 × 3 / 2 gives (21 + 1) / 2 = 11, and -21 / 2 gives -11.
  std::uint64_t quotient = (magnitude + d / 2) / d;
  // The limit is checked on the magnitude, so an exact result of INT32_MIN also returns -1.
  if (quotient > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return -1;
  auto result = static_cast<std::int32_t>(quotient);
  return negative ? -result : result;
}

Size dialogBaseUnitsFromMetrics(std::int64_t alphabetWidth, std::int64_t textHeight) noexcept {
  // For example, an alphabet width of 364 gives 364 / 26 = 14, and (14 + 1) / 2 = 7.
  return {(alphabetWidth / 26 + 1) / 2, textHeight};
}

Size dialogBaseUnitsToPixels(Size dialogUnits, Size baseUnits) noexcept {
  // Clamps the 64-bit Size members into the int32 range before mulDiv, so huge inputs saturate
  // instead of wrapping.
  auto narrow = [](std::int64_t v) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < low ? low : v > high ? high : v);
  };
  return {mulDiv(narrow(dialogUnits.Width), narrow(baseUnits.Width), 4),
          mulDiv(narrow(dialogUnits.Height), narrow(baseUnits.Height), 8)};
}

DialogBaseUnitCache& sharedDialogBaseUnits() noexcept {
  // A function-local static is built on the first call, and its initialization is thread-safe in
  // C++11.
  static DialogBaseUnitCache cache;
  return cache;
}

}  // namespace tessel
