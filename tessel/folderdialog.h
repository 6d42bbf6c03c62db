// The folder picker: the shell's folder browser in its new style, which
// only lets the user confirm folders that have a file-system path. Modal:
// blocks the calling thread until answered.
#pragma once

#include <string>

#include "sysbind/win32.h"
#include "tessel/result.h"

namespace tessel {

class Form;

// The dialog record the folder picker fills.
struct FileDialog {
  std::string Title;          // shown above the folder tree
  std::string FolderPath;     // out: the chosen folder's path
  std::string InitialFolder;  // root of the tree; empty: the system's default root

  // Shows the folder browser (owner may be null). True when a folder with a
  // path was chosen (FolderPath set); false without an error when cancelled,
  // in which case FolderPath is left as it was. Errors: "OleInitialize
  // Error: <result>", "SHGetPathFromIDList failed".
  Result<bool> ShowBrowseFolder(Form* owner);
};

// The file-system path of a shell item list; "SHGetPathFromIDList failed"
// for items without one (virtual folders).
Result<std::string> pathFromPIDL(PCIDLIST_ABSOLUTE items);

// The folder browser's callback: enables OK exactly for items with a path.
int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);

}  // namespace tessel
