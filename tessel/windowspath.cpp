#include "tessel/windowspath.h"

#include <algorithm>
#include <vector>

namespace tessel {
namespace {

bool isSeparator(wchar_t c) noexcept { return c == L'/' || c == L'\\'; }

// Where a path's root ends: the root name (a drive, "C:") and whether one
// root-directory separator follows it. A leading "\\server" is a root
// directory and a name, as in the library this follows.
struct PathRoot {
  std::size_t nameLength = 0;
  bool hasDirectory = false;

  std::size_t Length() const noexcept { return nameLength + (hasDirectory ? 1 : 0); }
};

// Reads the root of a path.
PathRoot rootOf(std::wstring_view path) {
  if (!path.empty() && isSeparator(path[0])) return {0, true};
  if (path.size() >= 2 && path[1] == L':') return {2, path.size() > 2 && isSeparator(path[2])};
  return {};
}

// True when the path ends in a name rather than in its root or a separator.
bool endsInName(std::wstring_view path) {
  std::wstring_view rest = path.substr(rootOf(path).Length());
  return !rest.empty() && !isSeparator(rest.back());
}

}  // namespace

std::wstring joinWindowsPath(std::wstring_view base, std::wstring_view tail) {
  PathRoot baseRoot = rootOf(base), tailRoot = rootOf(tail);
  std::wstring_view baseRootName = base.substr(0, baseRoot.nameLength);
  std::wstring_view tailRootName = tail.substr(0, tailRoot.nameLength);
  if (!tailRootName.empty() && (tailRoot.hasDirectory || tailRootName != baseRootName)) return std::wstring(tail);
  std::wstring_view relative = tail.substr(tailRoot.nameLength);
  std::wstring joined(tailRoot.hasDirectory ? baseRootName : base);
  if (!tailRoot.hasDirectory && endsInName(base)) joined += L'\\';
  return joined.append(relative);
}

std::wstring lexicallyNormalWindowsPath(std::wstring_view path) {
  if (path.empty()) return {};
  PathRoot root = rootOf(path);
  std::wstring normal(path.substr(0, root.nameLength));
  for (wchar_t& c : normal)
    if (c == L'/') c = L'\\';
  if (root.hasDirectory) normal += L'\\';

  // The names after the root, with "." and "name\.." pairs taken out.
  std::wstring_view rest = path.substr(root.Length());
  std::vector<std::wstring_view> names;
  bool endsInSeparator = false;
  for (std::size_t start = 0; start < rest.size();) {
    if (isSeparator(rest[start])) {
      ++start;
      continue;
    }
    std::size_t end = std::min(rest.find_first_of(L"/\\", start), rest.size());
    std::wstring_view name = rest.substr(start, end - start);
    start = end;
    if (name == L".") {
      endsInSeparator = !names.empty();
    } else if (name == L".." && !names.empty() && names.back() != L"..") {
      names.pop_back();
      endsInSeparator = !names.empty();
    } else if (name == L".." && names.empty() && root.hasDirectory) {
      // nothing lies above a root directory
    } else {
      names.push_back(name);
      endsInSeparator = false;
    }
  }
  if (!rest.empty() && isSeparator(rest.back()) && !names.empty()) endsInSeparator = true;
  if (!names.empty() && names.back() == L"..") endsInSeparator = false;

  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += L'\\';
    normal.append(names[i]);
  }
  if (endsInSeparator) normal += L'\\';
  return normal.empty() ? L"." : normal;
}

}  // namespace tessel
