// Building a Windows command line from an argument list, so that the child
// process's C runtime (or CommandLineToArgvW) splits it back into exactly
// those arguments: no argument can add another or change the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// One argument, quoted when it needs to be, with backslashes before quotes
// doubled as the splitting rules require.
std::string QuoteArgument(std::string_view argument);
// The program (always quoted) followed by the quoted arguments, separated by spaces.
std::string CommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace app
