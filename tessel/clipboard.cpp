#include "tessel/clipboard.h"

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/fault.h"
#include "tessel/lasterror.h"
#include "tessel/windowclass.h"

namespace tessel {

namespace {

constexpr wchar_t clipboardWindowClass[] = L"\\o/ Tessel_Clipboard_Class \\o/";

EventPublisher& contentsChangedPublisher() {
  static EventPublisher publisher;
  return publisher;
}

// The clipboard window's own procedure: answers WM_CLIPBOARDUPDATE, passes the rest on.
LRESULT CALLBACK clipboardWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GuardFaults(
      [&]() -> LRESULT {
        if (msg == WM_CLIPBOARDUPDATE) {
          contentsChangedPublisher().Publish();
          return 0;
        }
        return sysbind::DefWindowProc(hwnd, msg, wParam, lParam);
      },
      LRESULT{0});
}

// The class, the message-only window and its listener registration.
void startListening() {
  MustRegisterWindowClassWithWndProcPtrAndStyle(clipboardWindowClass, clipboardWndProc, 0);
  HWND window = sysbind::CreateWindowEx(0, clipboardWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        nullptr, nullptr);
  if (!window) Panic("failed to create clipboard window");
  if (!sysbind::AddClipboardFormatListener(window)) (void)lastError("AddClipboardFormatListener");
}

}  // namespace

Event& ClipboardContentsChanged() {
  // Once per process: the listener window lives as long as the process.
  static const bool listening = (startListening(), true);
  (void)listening;
  return contentsChangedPublisher().Event();
}

}  // namespace tessel
