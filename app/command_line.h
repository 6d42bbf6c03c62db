// Building a Windows command line from an argument list, so that the child
// process's C runtime (or CommandLineToArgvW) splits it back into exactly
// those arguments: no argument can add another or change the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// When an argument is put in quotes: only when it needs them, or always
// (for programs that split their command line further, such as the file
// explorer, which takes commas as separators outside quotes).
enum class Quoting { WhenNeeded, Always };

// One argument, quoted as asked, with backslashes before quotes doubled as
// the splitting rules require.
std::string QuoteArgument(std::string_view argument, Quoting quoting = Quoting::WhenNeeded);
// The program (always quoted) followed by the quoted arguments, separated by spaces.
std::string CommandLine(std::string_view program, const std::vector<std::string>& arguments,
                        Quoting quoting = Quoting::WhenNeeded);

}  // namespace app
