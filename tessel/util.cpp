#include "tessel/util.h"

#include <algorithm>
#include <cmath>

#include "tessel/fixednotation.h"

namespace tessel {
namespace {

constexpr int maxDecimals = 1074;  // the smallest subnormal's exact decimals

NumberSeparators& separatorsSlot() {
  static NumberSeparators separators;
  return separators;
}

}  // namespace

const NumberSeparators& numberSeparators() noexcept { return separatorsSlot(); }

void setNumberSeparators(NumberSeparators separators) { separatorsSlot() = std::move(separators); }

std::string FormatFloatGrouped(double value, int precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // Correctly rounded fixed notation, the same text on every platform. Every
  // double is exact with 1074 decimals, so more would only add zeros.
  int decimals = precision > 0 ? std::min(precision, maxDecimals) : 1;
  std::string buffer = fixedNotation(value, decimals);
  return formatFloatString(buffer, precision, true);
}

std::string formatBigRatGrouped(const Rational& value, int precision) {
  return formatFloatString(value.FixedText(precision > 0 ? precision : 1), precision, true);
}

std::string formatFloatString(std::string_view text, int precision, bool grouped,
                              const NumberSeparators& separators) {
  if (text == "NaN" || text == "+Inf" || text == "-Inf") return std::string(text);

  std::string_view sign, integer = text, fraction;
  bool hasPoint = false;
  if (auto point = text.find('.'); point != std::string_view::npos) {
    integer = text.substr(0, point);
    fraction = text.substr(point + 1);
    hasPoint = true;
  }
  if (!grouped) {
    std::string result(integer);
    if (hasPoint) result.append(separators.Decimal).append(fraction);
    return result;
  }

  if (!integer.empty() && integer.front() == '-') {
    sign = integer.substr(0, 1);
    integer.remove_prefix(1);
  }
  std::string result(sign);
  // Groups of three from the right: a short first group takes the remainder.
  std::size_t firstGroup = integer.size() % 3;
  if (firstGroup == 0 && !integer.empty()) firstGroup = 3;
  result.append(integer.substr(0, firstGroup));
  for (std::size_t i = firstGroup; i < integer.size(); i += 3)
    result.append(separators.Thousands).append(integer.substr(i, 3));
  // Precision 0 drops the decimal separator and the single forced decimal.
  if (hasPoint && precision != 0) result.append(separators.Decimal).append(fraction);
  return result;
}

std::string formatFloatString(std::string_view text, int precision, bool grouped) {
  return formatFloatString(text, precision, grouped, numberSeparators());
}

}  // namespace tessel
