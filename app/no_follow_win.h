// Opening the downloader's files and folders without following links. The
// program runs elevated and writes into folders any process of the user can
// change, so a path that is a symbolic link, junction or other reparse point
// (or a file with a second name, a hard link) is opened as itself and
// refused: nothing is ever written, truncated or deleted through it.
//
// The check reads the opened handle's own attributes (FILE_FLAG_OPEN_REPARSE_POINT,
// GetFileInformationByHandle) and, since a handle held without delete
// sharing pins its path, the path's attributes too (Wine reports a Unix
// link there).
#pragma once

#include <string>

#include "app/win_handles.h"
#include "tessel/result.h"

namespace app {

// path in the form CreateFile takes at any length: the full path with "\\?\"
// (or "\\?\UNC\") before it, so that a save folder longer than MAX_PATH works.
std::wstring LongPath(const std::string& path);

// Opens an existing folder, held so that it cannot be renamed, deleted or
// made into a link while the handle lives (no delete or write sharing).
// Errors: "CreateFile", a refused link.
tessel::Result<File> OpenFolderNoFollow(const std::string& path);

// Opens the file at path with access, creating it when missing (OPEN_ALWAYS);
// sharing as given, never delete. A link, reparse point or hard link is
// closed again untouched and refused. Errors: "CreateFile", a refused link.
tessel::Result<File> OpenFileNoFollow(const std::string& path, DWORD access, DWORD sharing);

// Deletes the existing file at path, the entry itself: opened without
// following links and deleted through that handle. A link, reparse point,
// hard link, or a file that resolves anywhere but its folder under its name,
// is refused and left as it is. Errors: "CreateFile",
// "SetFileInformationByHandle", a refused link.
tessel::Result<void> DeleteFileNoFollow(const std::string& path);

}  // namespace app
