// Command lines that split back into the arguments they were made from.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(CommandLine, ArgumentsAreQuotedOnlyWhenNeeded) {
  struct Case {
    std::string argument, quoted;
  } cases[] = {
      {"x", "x"},
      {"-oC:\\Out", "-oC:\\Out"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"-oD:\\My Games\\P(0.55)_64비트", "\"-oD:\\My Games\\P(0.55)_64비트\""},
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},  // the final backslash must not escape the quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},  // a\"b: the backslash doubled, the quote escaped
      {"tab\there", "\"tab\there\""},
      {"a\\\\b c", "\"a\\\\b c\""},  // backslashes not before a quote stay as they are
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(CommandLine, AlwaysQuotedArgumentsForTheExplorer) {
  // The explorer splits at commas outside quotes: a folder "a,b" must stay one argument.
  EXPECT_EQ(QuoteArgument("D:\\a,b", Quoting::Always), "\"D:\\a,b\"");
  EXPECT_EQ(QuoteArgument("D:\\Games\\", Quoting::Always), "\"D:\\Games\\\\\"");
  EXPECT_EQ(CommandLine("C:\\Windows\\explorer.exe", {"D:\\P(0.55)_64비트"}, Quoting::Always),
            "\"C:\\Windows\\explorer.exe\" \"D:\\P(0.55)_64비트\"");
}

TEST(CommandLine, TheProgramIsAlwaysQuoted) {
  EXPECT_EQ(CommandLine("C:\\Temp\\7za.exe", {"x", "-y"}), "\"C:\\Temp\\7za.exe\" x -y");
  EXPECT_EQ(CommandLine("C:\\Windows\\explorer.exe", {"D:\\My Games"}), "\"C:\\Windows\\explorer.exe\" \"D:\\My Games\"");
}

}  // namespace
}  // namespace app
