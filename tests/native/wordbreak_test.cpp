// The word-break rule of multi-line edits: blanks only, the three request
// codes, and positions at and past the ends of the text.
#include <gtest/gtest.h>

#include <cwchar>

#include "tessel/wordbreak.h"

namespace {

using tessel::wordBreakAtBlanks;
using tessel::wordBreakIsDelimiter;
using tessel::wordBreakLeft;
using tessel::wordBreakRight;

TEST(WordBreak, BlanksOnlyForEveryCode) {
  const wchar_t* text = L"저장 경로\t다운로드 완료";  // blanks at 2 and 10; a tab at 5 is no break
  const int length = static_cast<int>(std::wcslen(text));
  struct Case {
    int code;
    int position;
    int expected;
  } cases[] = {
      {wordBreakLeft, 0, 0},    {wordBreakLeft, 1, 0},     {wordBreakLeft, 2, 2},      {wordBreakLeft, 9, 2},
      {wordBreakLeft, 10, 10},  {wordBreakLeft, 12, 10},   {wordBreakLeft, length, 10}, {wordBreakLeft, 99, 10},
      // No blank ahead: the end of the text, never back to the start.
      {wordBreakRight, 0, 2},   {wordBreakRight, 2, 2},    {wordBreakRight, 3, 10},    {wordBreakRight, 11, length},
      {wordBreakRight, length, length}, {wordBreakRight, 99, length},
      {wordBreakIsDelimiter, 2, 1}, {wordBreakIsDelimiter, 5, 0}, {wordBreakIsDelimiter, 0, 0},
      {wordBreakIsDelimiter, length, 0},
      {3, 2, 0},  {-1, 2, 0},
      {wordBreakLeft, -1, 0}, {wordBreakIsDelimiter, -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wordBreakAtBlanks(text, c.position, length, c.code), c.expected)
        << "code " << c.code << " at " << c.position;
}

TEST(WordBreak, EmptyOrMissingTextHasNoBreak) {
  EXPECT_EQ(wordBreakAtBlanks(L"", 0, 0, wordBreakLeft), 0);
  EXPECT_EQ(wordBreakAtBlanks(L"", 0, 0, wordBreakRight), 0);
  EXPECT_EQ(wordBreakAtBlanks(nullptr, 0, 5, wordBreakRight), 0);
  EXPECT_EQ(wordBreakAtBlanks(L" ", 0, 1, wordBreakIsDelimiter), 1);
}

}  // namespace
