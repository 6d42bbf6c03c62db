#include "app/command_line.h"

namespace app {

std::string QuoteArgument(std::string_view argument, Quoting quoting) {
  if (quoting == Quoting::WhenNeeded && !argument.empty() &&
      argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: double them there.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote too.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLine(std::string_view program, const std::vector<std::string>& arguments, Quoting quoting) {
  // The program part ends at the next quote, whatever it holds; a path has no quotes.
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument, quoting);
  return line;
}

}  // namespace app
