/*
 * Moves a window's text between UTF-8 and UTF-16 with message round trips.
 */
#include "tessel/windowtext.h"

#include "sysbind/text.h"
#include "sysbind/user32.h"

namespace tessel {

std::string windowText(HWND hwnd) {
  const auto length = static_cast<std::size_t>(sysbind::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // The extra unit holds the zero that WM_GETTEXT writes.
  std::wstring buffer(length + 1, L'\0');
  (void)sysbind::SendMessage(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  // The text may change between the two messages, so the result is cut at the first zero.
  buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
  return sysbind::ToUtf8(buffer);
}

Result<void> setWindowText(HWND hwnd, std::string_view text) {
  const std::wstring wide = sysbind::ToUtf16(text);
  if (sysbind::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) != TRUE)
    return newError("WM_SETTEXT failed");
  return Ok();
}

}  // namespace tessel
