// shell32.dll: folder browser, file icons, dropped files, notification icons
// and opening documents.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library shell32;

// The folder browser and item identifier lists.
extern Export<decltype(&::SHBrowseForFolderW)> SHBrowseForFolder;
extern BoolExport<decltype(&::SHGetPathFromIDListW)> SHGetPathFromIDList;
extern Export<decltype(&::SHParseDisplayName)> SHParseDisplayName;

// File icons.
extern Export<decltype(&::SHGetFileInfoW)> SHGetFileInfo;
extern Export<decltype(&::SHDefExtractIconW)> SHDefExtractIcon;

// Dropped files.
extern Export<decltype(&::DragAcceptFiles)> DragAcceptFiles;
extern Export<decltype(&::DragQueryFileW)> DragQueryFile;
extern Export<decltype(&::DragFinish)> DragFinish;

// Known folders (the user's application data).
extern Export<decltype(&::SHGetKnownFolderPath)> SHGetKnownFolderPath;

// Notification-area icons and opening documents and folders.
extern BoolExport<decltype(&::Shell_NotifyIconW)> Shell_NotifyIcon;
extern Export<decltype(&::ShellExecuteW)> ShellExecute;

}  // namespace sysbind
