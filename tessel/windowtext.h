// A native window's text, read and written with window messages, so it also
// works across threads (the system then hands the messages to the window's thread).
#pragma once

#include <string>
#include <string_view>

#include "sysbind/win32.h"
#include "tessel/result.h"

namespace tessel {

// The window's text in UTF-8 (WM_GETTEXTLENGTH, WM_GETTEXT), up to the first zero unit.
std::string windowText(HWND hwnd);

// Sets the window's text (WM_SETTEXT); error "WM_SETTEXT failed".
Result<void> setWindowText(HWND hwnd, std::string_view text);

}  // namespace tessel
