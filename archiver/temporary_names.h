// The names of the archiver's temporary files, ".7za-<process, 8 hex digits>-<counter>.tmp",
// and the removal of those an earlier, stopped run left in the output tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace archiver {

class Folder;

// The temporary name for a process's counter-th file.
std::string TemporaryName(std::uint32_t processId, std::uint32_t counter);
// Whether name is one TemporaryName makes (of any process and counter).
bool IsTemporaryName(std::string_view name);

// Deletes the plain files named like temporaries in folder and in the folders
// below it, entered only as plain folders relative to their held parents (no
// link is followed, nothing outside folder is touched). Returns what could
// not be removed, in words, for warnings.
std::vector<std::string> RemoveLeftoverTemporaries(const Folder& folder);

}  // namespace archiver
