/*
 * Builds and recognises the archiver's temporary file names and sweeps the matching plain files
 * out of an output tree. IsTemporaryName accepts exactly the shape TemporaryName prints.
 * RemoveLeftoverTemporaries walks the tree through held Folder handles, deletes only such files
 * and collects each failure as text instead of stopping.
 */
#include "archiver/temporary_names.h"

#include <cstdio>

#include "archiver/platform.h"

namespace archiver {

namespace {

constexpr std::string_view prefix = ".7za-";
constexpr std::string_view suffix = ".tmp";
constexpr std::size_t processDigits = 8;
constexpr std::size_t maxCounterDigits = 10;  // a 32-bit counter

// Empty text fails, so an empty process or counter part never matches.
bool allOf(std::string_view text, bool (*accepted)(char)) {
  for (char c : text)
    if (!accepted(c)) return false;
  return !text.empty();
}

// Lowercase only, as %08x prints.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Depth-first through plain folders only; each one is held while its contents go.
void removeBelow(const Folder& folder, std::vector<std::string>& failures) {
  auto entries = folder.List();
  if (!entries) {
    failures.push_back(entries.error().Message());
    return;
  }
  for (const FolderEntry& entry : *entries) {
    if (entry.kind == PathKind::File && IsTemporaryName(entry.name)) {
      // A failed removal is kept as text and the sweep goes on; a child folder that cannot be
      // opened adds no failure.
      if (auto removed = folder.RemovePlainFile(entry.name); !removed) failures.push_back(removed.error().Message());
    } else if (entry.kind == PathKind::Directory) {
      // A folder that became a link since the listing is refused here, not entered.
      if (auto child = folder.OpenExistingChild(entry.name)) removeBelow(*child, failures);
    }
  }
}

}  // namespace

std::string TemporaryName(std::uint32_t processId, std::uint32_t counter) {
  char name[48];
  std::snprintf(name, sizeof name, ".7za-%08x-%u.tmp", processId, counter);
  return name;
}

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // For example, ".7za-0000001f-7.tmp" trims to "0000001f-7": ten characters, the dash at index 8
  // and the counter "7".
  if (name.size() < processDigits + 2 || name[processDigits] != '-') return false;
  std::string_view counter = name.substr(processDigits + 1);
  return allOf(name.substr(0, processDigits), isHexDigit) && counter.size() <= maxCounterDigits &&
         allOf(counter, isDigit);
}

std::vector<std::string> RemoveLeftoverTemporaries(const Folder& folder) {
  std::vector<std::string> failures;
  removeBelow(folder, failures);
  return failures;
}

}  // namespace archiver
