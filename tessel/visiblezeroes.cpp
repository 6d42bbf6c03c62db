/*
 * Copies the text byte by byte, appending the UTF-8 encoding of U+2400 for each zero byte.
 */
#include "tessel/visiblezeroes.h"

namespace tessel {

std::string VisibleZeroes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '\0')
      result += "\u2400";
    else
      result += c;
  }
  return result;
}

}  // namespace tessel
