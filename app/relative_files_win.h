// Files and folders named relative to a held folder handle (NtCreateFile's
// RootDirectory): the name is looked up in that very folder, never through
// a path that another process can re-point meanwhile, and a symbolic link,
// junction or other reparse point in its place is opened as itself
// (FILE_OPEN_REPARSE_POINT) and refused.
#pragma once

#include <string>

#include "app/win_handles.h"
#include "sysbind/ntdll.h"  // FILE_OPEN, FILE_CREATE, FILE_OPEN_IF
#include "tessel/result.h"

namespace app {

// The handle's path with every link resolved ("\\?\C:\..."), taken literally
// when handed on (no dots or blanks dropped). Error: "GetFinalPathNameByHandle".
tessel::Result<std::string> FinalPathOf(HANDLE opened);

// How OpenRelative opens or creates its entry.
struct RelativeOpen {
  ACCESS_MASK access = 0;            // SYNCHRONIZE is added: the handle does synchronous I/O
  ULONG sharing = 0;                 // FILE_SHARE_*
  ULONG disposition = 0;             // FILE_OPEN, FILE_CREATE or FILE_OPEN_IF
  bool folder = false;               // a folder (FILE_DIRECTORY_FILE) or a file (FILE_NON_DIRECTORY_FILE)
  const void* security = nullptr;    // the security descriptor of what is created, or the inherited one
};

// Opens or creates name, a plain name, in the folder held by folder. A link,
// junction or other reparse point, a file with a second name (a hard link),
// or an entry whose resolved path is not the folder's own with name after
// it (Wine opens a link to a file as its target), is closed again untouched
// and refused. Errors: "NtCreateFile" with the system's code, a refusal.
// With code, the system's code of a failure is left there (0 for a refusal).
tessel::Result<File> OpenRelative(HANDLE folder, const std::string& name, const RelativeOpen& how,
                                  DWORD* code = nullptr);

// Marks the entry the handle names (opened with DELETE access) for deletion
// when its last handle closes. Error: "SetFileInformationByHandle".
tessel::Result<void> DeleteWhenClosed(HANDLE opened);

}  // namespace app
