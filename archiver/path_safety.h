// Turning an entry name into a relative path that stays inside the output
// folder on every file system the archiver runs on, or refusing it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"

namespace archiver {

// A checked relative path: components that are each a plain file or folder name.
struct SafePath {
  std::vector<std::string> components;  // empty for the output folder itself ("./")
  bool isDirectory = false;             // the name ended with a separator
};

// Splits a UTF-8 entry name at '/' and '\' and checks every component. Empty
// and "." components are dropped. Refused, with the reason as the error text:
// absolute paths, drive letters, "..", ':' (alternate data streams), reserved
// device names (CON, NUL, COM1, ...), characters Windows does not allow in
// names, and names ending in a dot or space (Windows would silently drop it).
tessel::Result<SafePath> SafeRelativePath(std::string_view name);

}  // namespace archiver
