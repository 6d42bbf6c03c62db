#include "archiver/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace archiver {
namespace {

TEST(ParseCommandLine, AcceptsTheDownloadersFormAndItsVariants) {
  struct Case {
    std::vector<std::string> arguments;
    Options expected;
  };
  const Case cases[] = {
      {{"x", "-y", "-oC:\\저장\\젤파(0.55)_64비트", "C:\\저장\\Zelfa_x64.zip"},
       {"C:\\저장\\Zelfa_x64.zip", "C:\\저장\\젤파(0.55)_64비트", true}},
      {{"x", "a.zip"}, {"a.zip", ".", false}},
      {{"X", "a.zip", "-Y", "-Oout dir"}, {"a.zip", "out dir", true}},
  };
  for (const Case& c : cases) {
    auto options = ParseCommandLine(c.arguments);
    ASSERT_TRUE(options) << options.error().Message();
    EXPECT_EQ(options->archive, c.expected.archive);
    EXPECT_EQ(options->outputFolder, c.expected.outputFolder);
    EXPECT_EQ(options->overwrite, c.expected.overwrite);
  }
}

TEST(ParseCommandLine, RefusesEverythingElse) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"x"},
      {"e", "a.zip"},
      {"a", "a.zip"},
      {"x", "-y"},
      {"x", "-o", "out", "a.zip"},
      {"x", "-y", "-y", "a.zip"},
      {"x", "-oa", "-ob", "a.zip"},
      {"x", "-r", "a.zip"},
      {"x", "-yes", "a.zip"},
      {"x", "a.zip", "b.zip"},
      {"x", "", "a.zip"},
  };
  for (const auto& arguments : cases) EXPECT_FALSE(ParseCommandLine(arguments)) << testing::PrintToString(arguments);
}

}  // namespace
}  // namespace archiver
