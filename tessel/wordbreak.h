// The word-break rule of multi-line text edits: words break only at blanks
// (character 32). Platform-neutral; the edit control's callback
// (textEditWordBreakProc, lineedit.h) passes its arguments here.
#pragma once

namespace tessel {

// The request codes of an edit control's word-break procedure.
inline constexpr int wordBreakLeft = 0;         // WB_LEFT
inline constexpr int wordBreakRight = 1;        // WB_RIGHT
inline constexpr int wordBreakIsDelimiter = 2;  // WB_ISDELIMITER

// For wordBreakLeft the position of the nearest blank at or before
// `position`, 0 when there is none; for wordBreakRight the nearest blank at
// or after it and before the end, the length when there is none (the word
// runs to the end). For wordBreakIsDelimiter 1 when the character at
// `position` is a blank, else 0. Any other code gives 0. Positions outside the
// text are never read: a position at or past the end looks left from the last
// character and is no delimiter.
int wordBreakAtBlanks(const wchar_t* text, int position, int length, int code) noexcept;

}  // namespace tessel
