// The lines of a text as measured without word wrap. Platform-neutral.
#pragma once

#include <string_view>
#include <vector>

namespace tessel {

// The text split at every "\n", each piece without its trailing carriage
// returns and blanks: "ab\r\nc  " gives "ab" and "c". Empty pieces stay (they
// count as a line), so an empty text is one empty line.
inline std::vector<std::string_view> unwrappedTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace tessel
