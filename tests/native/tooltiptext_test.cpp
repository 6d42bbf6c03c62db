/*
 * toolTipTextCut returns how many UTF-16 units of a tooltip text to keep. That is at most 1023, or
 * 1022 when unit 1023 would begin a surrogate pair, while an unpaired high surrogate counts as an
 * ordinary unit.
 */
#include "tessel/tooltiptext.h"

#include <gtest/gtest.h>

#include <string>

namespace tessel {
namespace {

// A character above U+FFFF: two UTF-16 units.
const std::u16string pair = u"\U0001F600";

TEST(ToolTipText, IsCutToAtMost1023UnitsWithoutSplittingACharacter) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t kept;
  };
  const Case cases[] = {
      {"empty", u"", 0},
      {"short", u"abc", 3},
      {"exactly at the limit", std::u16string(1023, u'a'), 1023},
      {"2000 ASCII characters", std::u16string(2000, u'a'), 1023},
      {"a pair whose second unit would be the 1024th", std::u16string(1022, u'a') + pair, 1022},
      {"a pair ending at the 1023rd unit", std::u16string(1021, u'a') + pair + u"b", 1023},
      {"pairs only", [] {
         // 600 pairs make 1200 units; 511 pairs fill 1022 units, and the 512th pair would end at
         // unit 1024.
         std::u16string s;
         for (int i = 0; i < 600; ++i) s += pair;
         return s;
       }(),
       1022},
      {"an unpaired high surrogate counts as one unit", std::u16string(1022, u'a') + u'\xD800' + u"b", 1023},
  };
  for (const Case& c : cases) EXPECT_EQ(toolTipTextCut(std::u16string_view(c.text)), c.kept) << c.name;
}

}  // namespace
}  // namespace tessel
