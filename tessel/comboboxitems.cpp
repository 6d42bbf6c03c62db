/*
 * Turns list item values into display texts. listValueText dispatches on the value's kind. Integer
 * and floating-point formats must pass singleConversion before they reach snprintf; otherwise
 * plain decimal (integers) or "%g" (floating point) is used. Times go through strftime in local
 * time.
 */
#include "tessel/comboboxitems.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace tessel {

namespace {

constexpr char defaultTimeLayout[] = "%Y-%m-%d %H:%M:%S";

// Whether `format` has exactly one conversion, with flags, width and
// precision, whose letter is one of `conversions`; "%%" is literal text.
bool singleConversion(std::string_view format, std::string_view conversions) {
  // Counts the conversions found; a conversion whose letter is not in the set ends the scan with
  // false. Example: "%.2f" against "eEfFgG" skips '.' and '2', meets 'f', count 1, true; "%d%d"
  // counts 2, false.
  int found = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    }
    if (i >= format.size() || conversions.find(format[i]) == std::string_view::npos) return false;
    ++found;
  }
  return found == 1;
}

// snprintf of one value into a string of any length.
template <typename T>
std::string printed(const char* format, T value) {
  // The first call only measures the length; the buffer gets one extra byte for snprintf's
  // terminator, which the resize then drops.
  const int length = std::snprintf(nullptr, 0, format, value);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string integerText(std::int64_t value, const std::string& format) {
  // The value is passed as long long, so the format gets the matching "ll".
  if (format.empty() || !singleConversion(format, "diouxX")) return std::to_string(value);
  // Example: "%05x" becomes "%05llx", so 255 prints as "000ff".
  std::string wide = format;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != '%') continue;
    if (wide[i + 1] == '%') {
      ++i;
      continue;
    }
    // The format passed singleConversion, so the first conversion after this '%' has its letter,
    // and "ll" goes right before it.
    const std::size_t letter = wide.find_first_of("diouxX", i + 1);
    wide.insert(letter, "ll");
    break;
  }
  return printed(wide.c_str(), static_cast<long long>(value));
}

std::string floatText(double value, const std::string& format) {
  if (format.empty() || !singleConversion(format, "eEfFgG")) return printed("%g", value);
  return printed(format.c_str(), value);
}

std::string timeText(std::chrono::system_clock::time_point value, const std::string& format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(value);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &seconds) != 0) return {};
#else
  if (!localtime_r(&seconds, &local)) return {};
#endif
  // strftime returns 0 when the text would not fit in 256 bytes, which gives the empty text.
  char text[256];
  const std::size_t length =
      std::strftime(text, sizeof text, format.empty() ? defaultTimeLayout : format.c_str(), &local);
  return std::string(text, length);
}

}  // namespace

std::string listValueText(const ListValue& value, const std::string& format, int precision) {
  struct Visitor {
    const std::string& format;
    int precision;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(std::int64_t number) const { return integerText(number, format); }
    std::string operator()(double number) const { return floatText(number, format); }
    std::string operator()(const Rational& number) const { return number.FixedText(precision); }
    std::string operator()(std::chrono::system_clock::time_point time) const { return timeText(time, format); }
  };
  return std::visit(Visitor{format, precision}, value);
}

}  // namespace tessel
