// user32.dll: windows, classes, messages, menus, keyboard, cursors, DPI, message boxes.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library user32;

// Window classes, creation and the window procedure chain.
extern Export<decltype(&::RegisterClassExW)> RegisterClassEx;
extern Export<decltype(&::CreateWindowExW)> CreateWindowEx;
extern BoolExport<decltype(&::DestroyWindow)> DestroyWindow;
extern Export<decltype(&::DefWindowProcW)> DefWindowProc;
extern Export<decltype(&::CallWindowProcW)> CallWindowProc;
extern Export<decltype(&::GetWindowLongW)> GetWindowLong;
extern Export<decltype(&::SetWindowLongW)> SetWindowLong;
extern Export<decltype(&::GetWindowLongPtrW)> GetWindowLongPtr;
extern Export<decltype(&::SetWindowLongPtrW)> SetWindowLongPtr;
extern Export<decltype(&::FindWindowW)> FindWindow;

// The window tree.
extern Export<decltype(&::GetParent)> GetParent;
extern Export<decltype(&::SetParent)> SetParent;
extern Export<decltype(&::GetAncestor)> GetAncestor;
extern BoolExport<decltype(&::IsChild)> IsChild;
extern Export<decltype(&::GetDlgItem)> GetDlgItem;
extern BoolExport<decltype(&::EnumChildWindows)> EnumChildWindows;
extern Export<decltype(&::GetDesktopWindow)> GetDesktopWindow;

// Visibility, enabled state and activation.
extern BoolExport<decltype(&::ShowWindow)> ShowWindow;
extern BoolExport<decltype(&::IsWindowVisible)> IsWindowVisible;
extern BoolExport<decltype(&::EnableWindow)> EnableWindow;
extern BoolExport<decltype(&::IsWindowEnabled)> IsWindowEnabled;
extern BoolExport<decltype(&::SetForegroundWindow)> SetForegroundWindow;

// Geometry, placement and deferred positioning.
extern BoolExport<decltype(&::MoveWindow)> MoveWindow;
extern BoolExport<decltype(&::SetWindowPos)> SetWindowPos;
extern Export<decltype(&::BeginDeferWindowPos)> BeginDeferWindowPos;
extern Export<decltype(&::DeferWindowPos)> DeferWindowPos;
extern BoolExport<decltype(&::EndDeferWindowPos)> EndDeferWindowPos;
extern BoolExport<decltype(&::GetClientRect)> GetClientRect;
extern BoolExport<decltype(&::GetWindowRect)> GetWindowRect;
extern BoolExport<decltype(&::GetWindowPlacement)> GetWindowPlacement;
extern BoolExport<decltype(&::SetWindowPlacement)> SetWindowPlacement;
extern BoolExport<decltype(&::ClientToScreen)> ClientToScreen;
extern BoolExport<decltype(&::ScreenToClient)> ScreenToClient;

// Messages, the message loop and timers. GetMessage keeps its int: -1 is an error.
extern Export<decltype(&::GetMessageW)> GetMessage;
extern BoolExport<decltype(&::TranslateMessage)> TranslateMessage;
extern Export<decltype(&::DispatchMessageW)> DispatchMessage;
extern BoolExport<decltype(&::IsDialogMessageW)> IsDialogMessage;
extern Export<decltype(&::SendMessageW)> SendMessage;
extern BoolExport<decltype(&::PostMessageW)> PostMessage;
extern Export<decltype(&::RegisterWindowMessageW)> RegisterWindowMessage;
extern BoolExport<decltype(&::ChangeWindowMessageFilterEx)> ChangeWindowMessageFilterEx;
extern OptionalBoolExport<decltype(&::AddClipboardFormatListener)> AddClipboardFormatListener;
extern Export<decltype(&::SetTimer)> SetTimer;
extern BoolExport<decltype(&::KillTimer)> KillTimer;

// Focus, keyboard, mouse capture and cursors.
extern Export<decltype(&::GetFocus)> GetFocus;
extern Export<decltype(&::SetFocus)> SetFocus;
extern Export<decltype(&::GetKeyState)> GetKeyState;
extern Export<decltype(&::SetCapture)> SetCapture;
extern BoolExport<decltype(&::ReleaseCapture)> ReleaseCapture;
extern BoolExport<decltype(&::GetCursorPos)> GetCursorPos;
extern Export<decltype(&::SetCursor)> SetCursor;
extern Export<decltype(&::LoadCursorW)> LoadCursor;

// Painting, device contexts and system colours.
extern Export<decltype(&::BeginPaint)> BeginPaint;
extern BoolExport<decltype(&::EndPaint)> EndPaint;
extern BoolExport<decltype(&::InvalidateRect)> InvalidateRect;
extern BoolExport<decltype(&::UpdateWindow)> UpdateWindow;
extern Export<decltype(&::GetDC)> GetDC;
extern Export<decltype(&::ReleaseDC)> ReleaseDC;
extern Export<decltype(&::WindowFromDC)> WindowFromDC;
extern Export<decltype(&::DrawTextExW)> DrawTextEx;
extern BoolExport<decltype(&::DrawIconEx)> DrawIconEx;
extern Export<decltype(&::GetSysColor)> GetSysColor;
extern Export<decltype(&::GetSysColorBrush)> GetSysColorBrush;

// Icons and images.
extern Export<decltype(&::LoadIconW)> LoadIcon;
extern Export<decltype(&::LoadImageW)> LoadImage;
extern Export<decltype(&::CreateIconIndirect)> CreateIconIndirect;
extern BoolExport<decltype(&::DestroyIcon)> DestroyIcon;

// Menus. TrackPopupMenuEx keeps its BOOL: with TPM_RETURNCMD it is the chosen item's identifier.
extern Export<decltype(&::CreateMenu)> CreateMenu;
extern Export<decltype(&::CreatePopupMenu)> CreatePopupMenu;
extern BoolExport<decltype(&::DestroyMenu)> DestroyMenu;
extern BoolExport<decltype(&::SetMenu)> SetMenu;
extern BoolExport<decltype(&::DrawMenuBar)> DrawMenuBar;
extern BoolExport<decltype(&::InsertMenuItemW)> InsertMenuItem;
extern BoolExport<decltype(&::SetMenuItemInfoW)> SetMenuItemInfo;
extern BoolExport<decltype(&::RemoveMenu)> RemoveMenu;
extern BoolExport<decltype(&::CheckMenuRadioItem)> CheckMenuRadioItem;
extern BoolExport<decltype(&::SetMenuDefaultItem)> SetMenuDefaultItem;
extern Export<decltype(&::TrackPopupMenuEx)> TrackPopupMenuEx;

// Monitors, system metrics and DPI; the optional ones fall back on older systems.
extern Export<decltype(&::MonitorFromWindow)> MonitorFromWindow;
extern Export<decltype(&::MonitorFromRect)> MonitorFromRect;
extern Export<decltype(&::MonitorFromPoint)> MonitorFromPoint;
extern BoolExport<decltype(&::GetMonitorInfoW)> GetMonitorInfo;
extern Export<decltype(&::GetSystemMetrics)> GetSystemMetrics;
extern OptionalExport<decltype(&::GetSystemMetricsForDpi)> GetSystemMetricsForDpi;
extern OptionalExport<decltype(&::GetDpiForWindow)> GetDpiForWindow;

// Message boxes.
extern Export<decltype(&::MessageBoxW)> MessageBox;

// GetDpiForWindow's fallback: LOGPIXELSY of the window's device context, which
// is released on every way out; 0 when there is no device context.
UINT DpiFromDeviceContext(HWND window);

}  // namespace sysbind
