/*
 * Checks ParseCommandLine against the accepted forms of the extract command and a list of
 * refusals. It accepts the command letter and switches in any case, the archive before or after
 * the switches, -o joined to its folder, and -mmt= with a decimal count, leading zeros allowed.
 */
#include "archiver/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace archiver {
namespace {

TEST(ParseCommandLine, AcceptsTheDownloadersFormAndItsVariants) {
  struct Case {
    std::vector<std::string> arguments;
    // Filled in order: archive, output folder, overwrite, threads; fields left unset keep the
    // defaults of Options.
    Options expected;
  };
  const Case cases[] = {
      {{"x", "-y", "-oC:\\저장\\젤파(0.55)_64비트", "C:\\저장\\Zelfa_x64.zip"},
       {"C:\\저장\\Zelfa_x64.zip", "C:\\저장\\젤파(0.55)_64비트", true}},
      {{"x", "a.zip"}, {"a.zip", ".", false}},
      {{"X", "a.zip", "-Y", "-Oout dir"}, {"a.zip", "out dir", true}},
      {{"x", "-y", "-mmt=1", "a.zip"}, {"a.zip", ".", true, 1}},
      {{"x", "a.zip", "-MMT=64"}, {"a.zip", ".", false, 64}},
      {{"x", "-Mmt=007", "a.zip"}, {"a.zip", ".", false, 7}},
  };
  for (const Case& c : cases) {
    auto options = ParseCommandLine(c.arguments);
    ASSERT_TRUE(options) << options.error().Message();
    EXPECT_EQ(options->archive, c.expected.archive);
    EXPECT_EQ(options->outputFolder, c.expected.outputFolder);
    EXPECT_EQ(options->overwrite, c.expected.overwrite);
    EXPECT_EQ(options->threads, c.expected.threads);
  }
}

TEST(ParseCommandLine, RefusesEverythingElse) {
  // Refused: no arguments or no archive, other commands, a separate -o value, repeated or unknown
  // switches, two archives, an empty argument, and -mmt values that are missing, malformed,
  // signed, 0 or above 64.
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
      {"x", "-mmt", "a.zip"},
      {"x", "-mmt=", "a.zip"},
      {"x", "-mmt=0", "a.zip"},
      {"x", "-mmt=65", "a.zip"},
      {"x", "-mmt=1000", "a.zip"},
      {"x", "-mmt=2x", "a.zip"},
      {"x", "-mmt=-1", "a.zip"},
      {"x", "-mmt2", "a.zip"},
      {"x", "-mmt=2", "-mmt=2", "a.zip"},
  };
  for (const auto& arguments : cases) EXPECT_FALSE(ParseCommandLine(arguments)) << testing::PrintToString(arguments);
}

}  // namespace
}  // namespace archiver
