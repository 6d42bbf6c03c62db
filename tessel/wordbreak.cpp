#include "tessel/wordbreak.h"

namespace tessel {

int wordBreakAtBlanks(const wchar_t* text, int position, int length, int code) noexcept {
  if (!text || length <= 0 || position < 0) return 0;
  switch (code) {
    case wordBreakLeft:
      for (int i = position < length ? position : length - 1; i >= 0; --i)
        if (text[i] == L' ') return i;
      return 0;
    case wordBreakRight:
      for (int i = position; i < length; ++i)
        if (text[i] == L' ') return i;
      // No blank ahead: the word runs to the end (0 would send the caret back to the start).
      return length;
    case wordBreakIsDelimiter:
      return position < length && text[position] == L' ' ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace tessel
