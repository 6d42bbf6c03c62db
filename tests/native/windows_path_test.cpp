// Windows paths joined and cleaned as text. On Windows every case is also
// checked against the C++ library's own path class, whose rules they follow.
#include "tessel/windowspath.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <filesystem>
#endif

namespace tessel {
namespace {

std::string narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

struct JoinCase {
  const wchar_t* base;
  const wchar_t* tail;
  const wchar_t* expected;
};

const JoinCase joinCases[] = {
    {L"C:\\work", L"app.ico", L"C:\\work\\app.ico"},
    {L"C:\\work", L"icons/app.ico", L"C:\\work\\icons/app.ico"},  // the tail's separators stay as they are
    {L"C:\\work\\", L"app.ico", L"C:\\work\\app.ico"},            // no second separator
    {L"C:\\", L"app.ico", L"C:\\app.ico"},
    {L"C:", L"app.ico", L"C:app.ico"},                            // a drive's current folder
    {L"C:\\work", L"", L"C:\\work\\"},
    {L"C:\\work", L"D:\\other\\app.ico", L"D:\\other\\app.ico"},  // an absolute tail replaces
    {L"C:\\work", L"C:\\other", L"C:\\other"},
    {L"C:\\work", L"\\other\\app.ico", L"C:\\other\\app.ico"},   // keeps the drive
    {L"C:\\work", L"/other", L"C:/other"},
    {L"C:\\work", L"D:app.ico", L"D:app.ico"},                    // another drive replaces
    {L"C:\\work", L"C:app.ico", L"C:\\work\\app.ico"},            // the same drive is left out
    {L"c:\\work", L"C:app.ico", L"C:app.ico"},                    // drive names compare as text
    {L"\\\\server\\share", L"app.ico", L"\\\\server\\share\\app.ico"},
    {L"\\\\server\\share", L"\\app.ico", L"\\app.ico"},  // no root name: the whole base goes
    {L"\\\\server", L"app.ico", L"\\\\server\\app.ico"},
    {L"\\\\server\\share", L"\\\\other\\x", L"\\\\other\\x"},
    {L"", L"app.ico", L"app.ico"},
    {L"", L"", L""},
    {L"work", L"..\\app.ico", L"work\\..\\app.ico"},
    {L"\\work", L"7", L"\\work\\7"},
};

TEST(WindowsPath, JoinsANameToAFolder) {
  for (const JoinCase& c : joinCases) {
    SCOPED_TRACE(narrow(c.base) + " / " + narrow(c.tail));
    EXPECT_EQ(narrow(joinWindowsPath(c.base, c.tail)), narrow(c.expected));
  }
}

struct NormalCase {
  const wchar_t* path;
  const wchar_t* expected;
};

const NormalCase normalCases[] = {
    {L"C:\\work\\app.ico", L"C:\\work\\app.ico"},
    {L"C:/work//icons///app.ico", L"C:\\work\\icons\\app.ico"},
    {L"C:\\work\\sub\\..\\app.ico", L"C:\\work\\app.ico"},
    {L"C:\\work\\.\\app.ico", L"C:\\work\\app.ico"},
    {L"C:\\work\\a\\b\\..\\..\\app.ico", L"C:\\work\\app.ico"},
    {L"C:\\work\\..\\..\\..\\app.ico", L"C:\\app.ico"},  // nothing above the root
    {L"C:\\..", L"C:\\"},
    {L"C:\\work\\", L"C:\\work\\"},
    {L"C:\\work\\.", L"C:\\work\\"},
    {L"C:\\work\\sub\\..", L"C:\\work\\"},
    {L"C:\\work\\sub\\..\\", L"C:\\work\\"},
    {L"C:\\.", L"C:\\"},
    {L"C:a\\..", L"C:"},
    {L"C:..\\a", L"C:..\\a"},
    {L"C:.\\a", L"C:a"},
    {L"c:/", L"c:\\"},
    {L"/work/app.ico", L"\\work\\app.ico"},
    {L"//server/share/../x", L"\\server\\x"},  // a leading "\\" is only a root directory
    {L"\\\\server", L"\\server"},
    {L"///work", L"\\work"},
    {L"a\\..", L"."},
    {L"a\\..\\", L"."},
    {L"a/./..", L"."},
    {L".", L"."},
    {L"./", L"."},
    {L"", L""},
    {L"..", L".."},
    {L"..\\", L".."},
    {L"..\\.", L".."},
    {L"..\\..\\a", L"..\\..\\a"},
    {L"a\\..\\..\\b", L"..\\b"},
    {L"..\\a\\..", L".."},
    {L"a/b/../../..", L".."},
    {L"a\\...\\b", L"a\\...\\b"},
    {L"7", L"7"},
};

TEST(WindowsPath, CleansAPath) {
  for (const NormalCase& c : normalCases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(narrow(lexicallyNormalWindowsPath(c.path)), narrow(c.expected));
  }
}

#ifdef _WIN32
// The same cases through the library's path class: both give the same text.
TEST(WindowsPath, AgreesWithTheLibrary) {
  for (const JoinCase& c : joinCases) {
    SCOPED_TRACE(narrow(c.base) + " / " + narrow(c.tail));
    EXPECT_EQ(narrow(joinWindowsPath(c.base, c.tail)), narrow((std::filesystem::path(c.base) / c.tail).native()));
  }
  for (const NormalCase& c : normalCases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(narrow(lexicallyNormalWindowsPath(c.path)),
              narrow(std::filesystem::path(c.path).lexically_normal().native()));
  }
}
#endif

}  // namespace
}  // namespace tessel
