#include "tessel/numberlocale.h"

#include <optional>
#include <string>

#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "tessel/util.h"

namespace tessel {
namespace {

// The first character of a locale text as UTF-8; none when it cannot be read.
// A separator is one character; a lone half of a surrogate pair is not one.
std::optional<std::string> localeSeparator(LCTYPE type) {
  wchar_t buffer[4] = {};
  if (sysbind::GetLocaleInfo(LOCALE_USER_DEFAULT, type, buffer, 4) == 0) return std::nullopt;
  wchar_t first = buffer[0];
  if (first >= 0xD800 && first <= 0xDFFF) return std::nullopt;
  return sysbind::ToUtf8(std::wstring_view(&first, first == 0 ? 0 : 1));
}

}  // namespace

void loadUserNumberSeparators() {
  NumberSeparators separators = numberSeparators();
  if (auto decimal = localeSeparator(LOCALE_SDECIMAL)) separators.Decimal = *decimal;
  if (auto thousands = localeSeparator(LOCALE_STHOUSAND)) separators.Thousands = *thousands;
  setNumberSeparators(std::move(separators));
}

}  // namespace tessel
