// The platform layer's path forms: what the output folder on the command line becomes.
#include "archiver/platform.h"

#include <gtest/gtest.h>

namespace archiver {
namespace {

#ifdef _WIN32
// The cases expect the long-path prefix, forward slashes turned into backslashes, ".." resolved,
// and a trailing separator dropped except at a drive root. Server shares go under the UNC form,
// and an already prefixed path stays as it is.
TEST(AbsoluteFolderPath, GivesLongPathFormsWithoutTrailingSeparators) {
  struct Case {
    const char* given;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\저장\\젤파(0.55)_64비트", "\\\\?\\C:\\저장\\젤파(0.55)_64비트"},
      {"C:\\out\\", "\\\\?\\C:\\out"},
      {"C:/out/sub", "\\\\?\\C:\\out\\sub"},
      {"C:\\out\\..\\other", "\\\\?\\C:\\other"},
      {"C:\\", "\\\\?\\C:\\"},
      {"\\\\server\\share\\folder", "\\\\?\\UNC\\server\\share\\folder"},
      {"\\\\?\\C:\\already", "\\\\?\\C:\\already"},
  };
  for (const Case& c : cases) {
    auto path = AbsoluteFolderPath(c.given);
    ASSERT_TRUE(path) << c.given;
    EXPECT_EQ(*path, c.expected) << c.given;
  }
  // JoinPath adds no second separator after a root that already ends in one.
  EXPECT_EQ(JoinPath("\\\\?\\C:\\", "a"), "\\\\?\\C:\\a");
  EXPECT_EQ(JoinPath("\\\\?\\C:\\out", "a"), "\\\\?\\C:\\out\\a");
}
#else
// Only the suffix of the relative result is checked, since it is resolved against the current
// directory.
TEST(AbsoluteFolderPath, MakesRelativePathsAbsolute) {
  auto absolute = AbsoluteFolderPath("/tmp/out//");
  ASSERT_TRUE(absolute);
  EXPECT_EQ(*absolute, "/tmp/out");
  auto relative = AbsoluteFolderPath("out dir");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->front(), '/');
  EXPECT_TRUE(relative->ends_with("/out dir")) << *relative;
  EXPECT_EQ(JoinPath("/", "a"), "/a");
  EXPECT_EQ(JoinPath("/out", "a"), "/out/a");
}
#endif

// An empty path is refused on every platform.
TEST(AbsoluteFolderPath, RefusesAnEmptyPath) { EXPECT_FALSE(AbsoluteFolderPath("")); }

}  // namespace
}  // namespace archiver
