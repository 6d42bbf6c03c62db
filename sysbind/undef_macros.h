// Removes the SDK's narrow/wide switch macros for the functions this folder
// wraps, so that sysbind::SendMessage means our wrapper and a plain
// SendMessage call cannot silently link the system's import library.
#pragma once

// comctl32, gdi32
#undef CreateFontIndirect
#undef GetObject
#undef GetTextExtentPoint32
#undef GetTextMetrics

// kernel32
#undef CreateDirectory
#undef CreateFile
#undef CreateJobObject
#undef CreateProcess
#undef DeleteFile
#undef FormatMessage
#undef FindResource
#undef GetFileAttributes
#undef GetFinalPathNameByHandle
#undef GetLocaleInfo
#undef GetModuleFileName
#undef GetModuleHandle
#undef GetTempPath
#undef GetWindowsDirectory
#undef MoveMemory

// shell32
#undef DragQueryFile
#undef SHBrowseForFolder
#undef SHDefExtractIcon
#undef SHGetFileInfo
#undef SHGetPathFromIDList
#undef ShellExecute
#undef Shell_NotifyIcon

// user32
#undef CallWindowProc
#undef CreateWindowEx
#undef DefWindowProc
#undef DispatchMessage
#undef DrawTextEx
#undef FindWindow
#undef GetMessage
#undef GetMonitorInfo
#undef GetWindowLong
#undef GetWindowLongPtr
#undef InsertMenuItem
#undef InsertMenu  // not wrapped; ActionList::InsertMenu must keep its name
#undef IsDialogMessage
#undef LoadCursor
#undef LoadIcon
#undef LoadImage
#undef MessageBox
#undef PostMessage
#undef RegisterClassEx
#undef RegisterWindowMessage
#undef SendMessage
#undef SetMenuItemInfo
#undef SetWindowLong
#undef SetWindowLongPtr
#undef GetModuleFileName
#undef FindResource
