/*
 * Binds the shell32 exports the header declares. Wide exports are looked up by their W names but
 * bound to objects without the suffix; undef_macros.h frees those names. BoolExport goes only to
 * the exports returning BOOL, SHGetPathFromIDList and Shell_NotifyIcon.
 */
#include "sysbind/shell32.h"

namespace sysbind {

constinit Library shell32{L"shell32.dll"};

constinit Export<decltype(&::SHBrowseForFolderW)> SHBrowseForFolder{shell32, "SHBrowseForFolderW"};
constinit BoolExport<decltype(&::SHGetPathFromIDListW)> SHGetPathFromIDList{shell32, "SHGetPathFromIDListW"};
constinit Export<decltype(&::SHParseDisplayName)> SHParseDisplayName{shell32, "SHParseDisplayName"};

constinit Export<decltype(&::SHGetFileInfoW)> SHGetFileInfo{shell32, "SHGetFileInfoW"};
constinit Export<decltype(&::SHGetKnownFolderPath)> SHGetKnownFolderPath{shell32, "SHGetKnownFolderPath"};
constinit Export<decltype(&::SHDefExtractIconW)> SHDefExtractIcon{shell32, "SHDefExtractIconW"};

constinit Export<decltype(&::DragAcceptFiles)> DragAcceptFiles{shell32, "DragAcceptFiles"};
constinit Export<decltype(&::DragQueryFileW)> DragQueryFile{shell32, "DragQueryFileW"};
constinit Export<decltype(&::DragFinish)> DragFinish{shell32, "DragFinish"};

constinit BoolExport<decltype(&::Shell_NotifyIconW)> Shell_NotifyIcon{shell32, "Shell_NotifyIconW"};
// ShellExecute's HINSTANCE is only a status: values above 32 mean success.
constinit Export<decltype(&::ShellExecuteW)> ShellExecute{shell32, "ShellExecuteW"};

}  // namespace sysbind
