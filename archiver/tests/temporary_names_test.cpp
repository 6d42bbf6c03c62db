/*
 * Checks that TemporaryName writes eight lower-case hex digits and a decimal counter, and that
 * IsTemporaryName accepts exactly that shape, even at the largest values, and nothing close to it.
 */
#include "archiver/temporary_names.h"

#include <gtest/gtest.h>

namespace archiver {
namespace {

TEST(TemporaryNames, RecognisesItsOwnNamesOnly) {
  EXPECT_EQ(TemporaryName(0x178, 1), ".7za-00000178-1.tmp");
  EXPECT_TRUE(IsTemporaryName(TemporaryName(0xffffffffu, 4294967295u)));
  struct Case {
    const char* name;
    bool ours;
  };
  const Case cases[] = {
      {".7za-0000abcd-12.tmp", true},
      {".7za-0000ABCD-12.tmp", false},  // made with lower-case digits only
      {".7za-0000abc-12.tmp", false},
      {".7za-0000abcde-12.tmp", false},
      {".7za-0000abcd-.tmp", false},
      {".7za-0000abcd-12345678901.tmp", false},
      {".7za-0000abcd-1x.tmp", false},
      {".7za-0000abcd-12.tmp.bak", false},
      {"7za-0000abcd-12.tmp", false},
      {".7za-0000abcd.tmp", false},
      {".7za-.tmp", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.ours) << c.name;
}

}  // namespace
}  // namespace archiver
