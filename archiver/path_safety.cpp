/*
 * Refuses entry names that could leave the output folder or that Windows would map to something
 * else, splitting the rest into checked components; the checks run on every platform.
 */
#include "archiver/path_safety.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace archiver {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Windows opens a device for these names whatever extension follows
// ("nul.txt"), and also with the superscript digits ¹ ² ³ after COM and LPT.
bool isReservedDeviceName(std::string_view component) {
  // Only the part before the first dot counts, with trailing spaces dropped: "nul .txt" gives
  // "NUL".
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper = upperAscii(stem);
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(plain.begin(), plain.end(), upper) != plain.end()) return true;
  if (upper.starts_with("COM") || upper.starts_with("LPT")) {
    std::string_view digit = std::string_view(upper).substr(3);
    // Exactly one ASCII digit after COM or LPT, so "COM1" is reserved and "COM10" is not.
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
    if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
  }
  return false;
}

bool isForbiddenCharacter(unsigned char c) {
  // Bytes from 0x80 up pass, so multi-byte UTF-8 characters stay allowed.
  return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool hasDriveLetter(std::string_view name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// The reason a single component is refused; empty when it is a plain name.
std::string_view componentProblem(std::string_view component) {
  if (component == "..") return "it refers to the parent folder ('..')";
  if (component.find(':') != std::string_view::npos) return "it contains ':' (an alternate data stream)";
  if (std::any_of(component.begin(), component.end(),
                  [](char c) { return isForbiddenCharacter(static_cast<unsigned char>(c)); }))
    return "it contains a character that file names cannot hold";
  // back() is safe: only non-empty components get here, and "..." is refused by it.
  if (component.back() == '.' || component.back() == ' ') return "a name ends with a dot or a space";
  if (isReservedDeviceName(component)) return "it is a reserved device name";
  return {};
}

}  // namespace

tessel::Result<SafePath> SafeRelativePath(std::string_view name) {
  if (name.empty()) return tessel::newError("the name is empty");
  if (isSeparator(name.front())) return tessel::newError("it is an absolute path");
  // Checked before the components, so "C:x" is refused as a drive, not for its ':'.
  if (hasDriveLetter(name)) return tessel::newError("it names a drive");

  SafePath path;
  path.isDirectory = isSeparator(name.back());
  std::size_t start = 0;
  // Running to start == size handles the piece after the last separator; after a trailing
  // separator it is empty and dropped, so "a\b/" yields a and b with isDirectory set.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") {
      if (std::string_view problem = componentProblem(component); !problem.empty())
        return tessel::newError(std::string(problem));
      path.components.emplace_back(component);
    }
    start = end + 1;
  }
  // "." alone is refused as empty, while "./" passes as the output folder itself with no
  // components.
  if (path.components.empty() && !path.isDirectory) return tessel::newError("the name is empty");
  return path;
}

}  // namespace archiver
