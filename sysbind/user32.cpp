/*
 * Binds the user32 exports and defines the fallbacks of the optional ones. An export that may be
 * absent is an OptionalExport or OptionalBoolExport, given a local function with matching
 * parameters to stand in. GetDpiForWindow's fallback, DpiFromDeviceContext, reads LOGPIXELSY
 * through a WindowDC, which pairs GetDC with ReleaseDC. Every descriptor is constinit, so each is
 * constant-initialised and usable from static constructors in other files.
 */
#include "sysbind/user32.h"

#include "sysbind/gdi32.h"

namespace sysbind {
namespace {

// A window's device context, released on every way out.
class WindowDC {
 public:
  // Unqualified GetDC and ReleaseDC here find sysbind's bound objects before the global functions.
  // Ordinary lookup finds a variable, so argument-dependent lookup is not tried. A null window
  // gets the screen's device context; a failed GetDC leaves dc_ null.
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  // ReleaseDC runs only for a device context actually obtained, and with the same window GetDC was
  // given.
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  // Copying is deleted so one device context is never released twice.
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// GetSystemMetricsForDpi's fallback: the metric at the system DPI.
int systemMetricsIgnoringDpi(int index, UINT /*dpi*/) { return GetSystemMetrics(index); }

// AddClipboardFormatListener's fallback: the listener cannot be added.
bool noClipboardFormatListener(HWND /*window*/) { return false; }

}  // namespace

// Each descriptor below names this library object. Export strings carry the W suffix where the
// system has narrow and wide forms, while the objects keep the plain names.
constinit Library user32{L"user32.dll"};

constinit Export<decltype(&::RegisterClassExW)> RegisterClassEx{user32, "RegisterClassExW"};
constinit Export<decltype(&::CreateWindowExW)> CreateWindowEx{user32, "CreateWindowExW"};
// BoolExport goes only to exports returning BOOL. GetMessage and TrackPopupMenuEx return BOOL too
// but stay Export, because their result carries more than true or false.
constinit BoolExport<decltype(&::DestroyWindow)> DestroyWindow{user32, "DestroyWindow"};
constinit Export<decltype(&::DefWindowProcW)> DefWindowProc{user32, "DefWindowProcW"};
constinit Export<decltype(&::CallWindowProcW)> CallWindowProc{user32, "CallWindowProcW"};
constinit Export<decltype(&::GetWindowLongW)> GetWindowLong{user32, "GetWindowLongW"};
constinit Export<decltype(&::SetWindowLongW)> SetWindowLong{user32, "SetWindowLongW"};
constinit Export<decltype(&::GetWindowLongPtrW)> GetWindowLongPtr{user32, "GetWindowLongPtrW"};
constinit Export<decltype(&::SetWindowLongPtrW)> SetWindowLongPtr{user32, "SetWindowLongPtrW"};
constinit Export<decltype(&::FindWindowW)> FindWindow{user32, "FindWindowW"};

constinit Export<decltype(&::GetParent)> GetParent{user32, "GetParent"};
constinit Export<decltype(&::SetParent)> SetParent{user32, "SetParent"};
constinit Export<decltype(&::GetAncestor)> GetAncestor{user32, "GetAncestor"};
constinit BoolExport<decltype(&::IsChild)> IsChild{user32, "IsChild"};
constinit Export<decltype(&::GetDlgItem)> GetDlgItem{user32, "GetDlgItem"};
constinit BoolExport<decltype(&::EnumChildWindows)> EnumChildWindows{user32, "EnumChildWindows"};
constinit Export<decltype(&::GetDesktopWindow)> GetDesktopWindow{user32, "GetDesktopWindow"};

constinit BoolExport<decltype(&::ShowWindow)> ShowWindow{user32, "ShowWindow"};
constinit BoolExport<decltype(&::IsWindowVisible)> IsWindowVisible{user32, "IsWindowVisible"};
constinit BoolExport<decltype(&::EnableWindow)> EnableWindow{user32, "EnableWindow"};
constinit BoolExport<decltype(&::IsWindowEnabled)> IsWindowEnabled{user32, "IsWindowEnabled"};
constinit BoolExport<decltype(&::SetForegroundWindow)> SetForegroundWindow{user32, "SetForegroundWindow"};

constinit BoolExport<decltype(&::MoveWindow)> MoveWindow{user32, "MoveWindow"};
constinit BoolExport<decltype(&::SetWindowPos)> SetWindowPos{user32, "SetWindowPos"};
// BeginDeferWindowPos returns an HDWP. Each DeferWindowPos returns the handle to pass to the next
// call, which may differ from the one given. EndDeferWindowPos then applies every queued move
// together.
constinit Export<decltype(&::BeginDeferWindowPos)> BeginDeferWindowPos{user32, "BeginDeferWindowPos"};
constinit Export<decltype(&::DeferWindowPos)> DeferWindowPos{user32, "DeferWindowPos"};
constinit BoolExport<decltype(&::EndDeferWindowPos)> EndDeferWindowPos{user32, "EndDeferWindowPos"};
constinit BoolExport<decltype(&::GetClientRect)> GetClientRect{user32, "GetClientRect"};
constinit BoolExport<decltype(&::GetWindowRect)> GetWindowRect{user32, "GetWindowRect"};
constinit BoolExport<decltype(&::GetWindowPlacement)> GetWindowPlacement{user32, "GetWindowPlacement"};
constinit BoolExport<decltype(&::SetWindowPlacement)> SetWindowPlacement{user32, "SetWindowPlacement"};
constinit BoolExport<decltype(&::ClientToScreen)> ClientToScreen{user32, "ClientToScreen"};
constinit BoolExport<decltype(&::ScreenToClient)> ScreenToClient{user32, "ScreenToClient"};

constinit Export<decltype(&::GetMessageW)> GetMessage{user32, "GetMessageW"};
constinit BoolExport<decltype(&::TranslateMessage)> TranslateMessage{user32, "TranslateMessage"};
constinit Export<decltype(&::DispatchMessageW)> DispatchMessage{user32, "DispatchMessageW"};
constinit BoolExport<decltype(&::IsDialogMessageW)> IsDialogMessage{user32, "IsDialogMessageW"};
constinit Export<decltype(&::SendMessageW)> SendMessage{user32, "SendMessageW"};
constinit BoolExport<decltype(&::PostMessageW)> PostMessage{user32, "PostMessageW"};
constinit Export<decltype(&::RegisterWindowMessageW)> RegisterWindowMessage{user32, "RegisterWindowMessageW"};
constinit BoolExport<decltype(&::ChangeWindowMessageFilterEx)> ChangeWindowMessageFilterEx{user32, "ChangeWindowMessageFilterEx"};
// Where user32 lacks AddClipboardFormatListener, noClipboardFormatListener stands in and reports
// false, so the call reads as a failure. Note that the fallback returns bool, not BOOL.
constinit OptionalBoolExport<decltype(&::AddClipboardFormatListener)> AddClipboardFormatListener{
    user32, "AddClipboardFormatListener", &noClipboardFormatListener};
// SetTimer returns the timer's identifier, 0 on failure, and KillTimer takes that identifier.
constinit Export<decltype(&::SetTimer)> SetTimer{user32, "SetTimer"};
constinit BoolExport<decltype(&::KillTimer)> KillTimer{user32, "KillTimer"};

constinit Export<decltype(&::GetFocus)> GetFocus{user32, "GetFocus"};
constinit Export<decltype(&::SetFocus)> SetFocus{user32, "SetFocus"};
constinit Export<decltype(&::GetKeyState)> GetKeyState{user32, "GetKeyState"};
constinit Export<decltype(&::SetCapture)> SetCapture{user32, "SetCapture"};
constinit BoolExport<decltype(&::ReleaseCapture)> ReleaseCapture{user32, "ReleaseCapture"};
constinit BoolExport<decltype(&::GetCursorPos)> GetCursorPos{user32, "GetCursorPos"};
constinit Export<decltype(&::SetCursor)> SetCursor{user32, "SetCursor"};
constinit Export<decltype(&::LoadCursorW)> LoadCursor{user32, "LoadCursorW"};

// BeginPaint and EndPaint pair inside WM_PAINT handling; GetDC and ReleaseDC pair outside it, as
// WindowDC does.
constinit Export<decltype(&::BeginPaint)> BeginPaint{user32, "BeginPaint"};
constinit BoolExport<decltype(&::EndPaint)> EndPaint{user32, "EndPaint"};
constinit BoolExport<decltype(&::InvalidateRect)> InvalidateRect{user32, "InvalidateRect"};
constinit BoolExport<decltype(&::UpdateWindow)> UpdateWindow{user32, "UpdateWindow"};
constinit Export<decltype(&::GetDC)> GetDC{user32, "GetDC"};
constinit Export<decltype(&::ReleaseDC)> ReleaseDC{user32, "ReleaseDC"};
constinit Export<decltype(&::WindowFromDC)> WindowFromDC{user32, "WindowFromDC"};
constinit Export<decltype(&::DrawTextExW)> DrawTextEx{user32, "DrawTextExW"};
constinit BoolExport<decltype(&::DrawIconEx)> DrawIconEx{user32, "DrawIconEx"};
constinit Export<decltype(&::GetSysColor)> GetSysColor{user32, "GetSysColor"};
constinit Export<decltype(&::GetSysColorBrush)> GetSysColorBrush{user32, "GetSysColorBrush"};

constinit Export<decltype(&::LoadIconW)> LoadIcon{user32, "LoadIconW"};
constinit Export<decltype(&::LoadImageW)> LoadImage{user32, "LoadImageW"};
constinit Export<decltype(&::CreateIconIndirect)> CreateIconIndirect{user32, "CreateIconIndirect"};
constinit BoolExport<decltype(&::DestroyIcon)> DestroyIcon{user32, "DestroyIcon"};

// A menu attached with SetMenu is destroyed with its window; any other menu needs DestroyMenu.
constinit Export<decltype(&::CreateMenu)> CreateMenu{user32, "CreateMenu"};
constinit Export<decltype(&::CreatePopupMenu)> CreatePopupMenu{user32, "CreatePopupMenu"};
constinit BoolExport<decltype(&::DestroyMenu)> DestroyMenu{user32, "DestroyMenu"};
constinit BoolExport<decltype(&::SetMenu)> SetMenu{user32, "SetMenu"};
constinit BoolExport<decltype(&::DrawMenuBar)> DrawMenuBar{user32, "DrawMenuBar"};
constinit BoolExport<decltype(&::InsertMenuItemW)> InsertMenuItem{user32, "InsertMenuItemW"};
constinit BoolExport<decltype(&::SetMenuItemInfoW)> SetMenuItemInfo{user32, "SetMenuItemInfoW"};
constinit BoolExport<decltype(&::RemoveMenu)> RemoveMenu{user32, "RemoveMenu"};
constinit BoolExport<decltype(&::CheckMenuRadioItem)> CheckMenuRadioItem{user32, "CheckMenuRadioItem"};
constinit BoolExport<decltype(&::SetMenuDefaultItem)> SetMenuDefaultItem{user32, "SetMenuDefaultItem"};
constinit Export<decltype(&::TrackPopupMenuEx)> TrackPopupMenuEx{user32, "TrackPopupMenuEx"};

// The MonitorFrom functions take a MONITOR_DEFAULTTO flag that decides the result for positions
// off every monitor. GetMonitorInfo needs cbSize set before the call.
constinit Export<decltype(&::MonitorFromWindow)> MonitorFromWindow{user32, "MonitorFromWindow"};
constinit Export<decltype(&::MonitorFromRect)> MonitorFromRect{user32, "MonitorFromRect"};
constinit Export<decltype(&::MonitorFromPoint)> MonitorFromPoint{user32, "MonitorFromPoint"};
constinit BoolExport<decltype(&::GetMonitorInfoW)> GetMonitorInfo{user32, "GetMonitorInfoW"};
constinit Export<decltype(&::GetSystemMetrics)> GetSystemMetrics{user32, "GetSystemMetrics"};
// The fallback drops its DPI argument. On systems without GetSystemMetricsForDpi, a request at 144
// DPI therefore returns the same value as one at 96.
constinit OptionalExport<decltype(&::GetSystemMetricsForDpi)> GetSystemMetricsForDpi{user32, "GetSystemMetricsForDpi",
                                                                          &systemMetricsIgnoringDpi};
// DpiFromDeviceContext is declared in the header, which lets its address be taken here before its
// definition below.
constinit OptionalExport<decltype(&::GetDpiForWindow)> GetDpiForWindow{user32, "GetDpiForWindow", &DpiFromDeviceContext};

constinit Export<decltype(&::MessageBoxW)> MessageBox{user32, "MessageBoxW"};


// LOGPIXELSY is logical pixels per inch: 96 at 100% scaling, 144 at 150%. A null window yields the
// screen's device context and so its value.
UINT DpiFromDeviceContext(HWND window) {
  WindowDC dc(window);
  // Returning 0 matches GetDpiForWindow's own 0 for an invalid window, so the real function and
  // the fallback fail the same way.
  if (!dc.Get()) return 0;
  return static_cast<UINT>(GetDeviceCaps(dc.Get(), LOGPIXELSY));
}

}  // namespace sysbind
