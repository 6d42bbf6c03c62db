/*
 * Tests SafeRelativePath, which splits an entry name on both slash kinds into components plus a
 * directory flag, or refuses it with an error naming the reason. The accepted cases drop empty and
 * "." components and keep names that only contain dots or resemble device names. The refused cases
 * cover absolute, UNC and drive paths, any ".." step, colons that name a stream, device names with
 * or without an extension, components that end in a dot or a space, and reserved characters.
 */
#include "archiver/path_safety.h"

#include <gtest/gtest.h>

namespace archiver {
namespace {

TEST(SafeRelativePath, AcceptsPlainNamesAndDropsEmptyAndDotComponents) {
  struct Case {
    const char* name;
    std::vector<std::string> components;
    bool isDirectory;
  };
  // "./" leaves no components but still counts as a directory, because of its trailing separator.
  const Case cases[] = {
      {"file.txt", {"file.txt"}, false},
      {"dir/sub/file.txt", {"dir", "sub", "file.txt"}, false},
      {"dir\\sub\\file.txt", {"dir", "sub", "file.txt"}, false},
      {"dir/", {"dir"}, true},
      {"dir\\", {"dir"}, true},
      {"./dir//file", {"dir", "file"}, false},
      {"./", {}, true},
      {"..file", {"..file"}, false},
      {"file..txt", {"file..txt"}, false},
      {".hidden", {".hidden"}, false},
      {"CONSOLE.txt", {"CONSOLE.txt"}, false},
      {"COM10", {"COM10"}, false},
      {"젤파(0.55)_64비트/설치.exe", {"젤파(0.55)_64비트", "설치.exe"}, false},
  };
  for (const Case& c : cases) {
    auto path = SafeRelativePath(c.name);
    ASSERT_TRUE(path) << c.name << ": " << path.error().Message();
    EXPECT_EQ(path->components, c.components) << c.name;
    EXPECT_EQ(path->isDirectory, c.isDirectory) << c.name;
  }
}

TEST(SafeRelativePath, RefusesNamesThatLeaveTheFolderOrNameDevices) {
  struct Case {
    const char* name;
    const char* reason;  // a word of the error text
  };
  // "a/.." is refused even though it ends where it started, and ".. /x" fails on its trailing
  // space rather than as a parent step, because ".. " is not "..".
  const Case cases[] = {
      {"", "empty"},
      {"/", "absolute"},
      {"/etc/passwd", "absolute"},
      {"\\windows\\system32", "absolute"},
      {"\\\\server\\share\\x", "absolute"},
      {"C:\\x", "drive"},
      {"c:x", "drive"},
      {"..", "parent"},
      {"../x", "parent"},
      {"..\\x", "parent"},
      {"a/../../x", "parent"},
      {"a/..", "parent"},
      {"file.txt:stream", "alternate data stream"},
      {"dir/x:$DATA", "alternate data stream"},
      {"CON", "device"},
      {"con", "device"},
      {"dir/NUL", "device"},
      {"nul.txt", "device"},
      {"AUX.tar.gz", "device"},
      {"PRN", "device"},
      {"COM1", "device"},
      {"lpt9.log", "device"},
      {"COM\xC2\xB9", "device"},
      {"CONIN$", "device"},
      {"NUL .txt", "device"},
      {"name.", "dot or a space"},
      {"name ", "dot or a space"},
      {".. /x", "dot or a space"},
      {"a<b", "character"},
      {"what?", "character"},
      {"star*", "character"},
      {"pipe|", "character"},
      {"quote\"", "character"},
      {"tab\there", "character"},
  };
  for (const Case& c : cases) {
    auto path = SafeRelativePath(c.name);
    ASSERT_FALSE(path) << "accepted: " << c.name;
    // Only a word of the message is checked, so the rest of its wording can change.
    EXPECT_NE(path.error().Message().find(c.reason), std::string::npos)
        << c.name << ": " << path.error().Message();
  }
}

}  // namespace
}  // namespace archiver
