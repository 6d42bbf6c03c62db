// Drives the downloader from outside, as a user would, for the demo and the
// end-to-end tests: waits for its window, presses a button by its text,
// answers a notice box, closes the window, and checks what a user sees.
//
//   demo_driver wait-window <title>            the downloader's window is shown
//   demo_driver click <button text>            posts a click to that button
//   demo_driver wait-notice <text>             a notice box with that text is shown
//   demo_driver answer-notice <text>           ... and gets pressed OK
//   demo_driver no-notice <text>               no notice box with that text is shown now
//   demo_driver wait-text <text>               a control of the window shows that text
//   demo_driver wait-enabled <button text>     that button is enabled
//   demo_driver close <title>                  posts WM_CLOSE to the window
//   demo_driver window-disabled <title>        the window is disabled (a modal dialog owns it)
//   demo_driver cancel-dialog <text>           a dialog with that text is shown and gets cancelled
//   demo_driver wait-process <file name>       a process of that program runs (checked every 20 ms)
//   demo_driver process-gone <file name>       no process of that program runs within one second
//   demo_driver list-windows -                 prints the visible top-level windows (for a
//                                              failure's report)
//   demo_driver layout <title> <width> <dpi>   the window is <width> pixels wide and
//                                              every control's text, in the toolkit's
//                                              font at <dpi>, fits inside the control
//
// Texts are given in UTF-8. Each waiting command waits up to 120 seconds and
// exits 0 on success, 1 on time-out or a failed check (with a message), 2 on
// a bad command line. A command that acts (click, answer-notice, close,
// cancel-dialog) prints "demo_driver: sent" once its message is posted, so
// that a caller never repeats an action that was already taken.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The window's text as its owner answers WM_GETTEXT (an edit's caption is
// not its text, and GetWindowText does not ask other processes).
std::wstring windowText(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied))
    GetWindowTextW(window, text, 1024);
  return text;
}

// text in UTF-8, for output that goes to a pipe.
std::string utf8(const std::wstring& text) {
  std::string bytes(text.size() * 3, '\0');
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(length > 0 ? length : 0);
  return bytes;
}

std::wstring className(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

struct Search {
  const std::wstring* className;
  const std::wstring* text;      // the window's own text, or null for any
  const std::wstring* childText;  // the text of one of its children, or null
  HWND found = nullptr;
};

BOOL CALLBACK matchChild(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (windowText(child) != *search->childText) return TRUE;
  search->found = child;
  return FALSE;
}

BOOL CALLBACK matchTop(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (!IsWindowVisible(window) || className(window) != *search->className) return TRUE;
  if (search->text && windowText(window) != *search->text) return TRUE;
  if (search->childText) {
    Search inner{nullptr, nullptr, search->childText};
    EnumChildWindows(window, matchChild, reinterpret_cast<LPARAM>(&inner));
    if (!inner.found) return TRUE;
  }
  search->found = window;
  return FALSE;
}

// Waits until check() holds, up to two minutes.
template <typename Check>
bool waitUntil(Check check) {
  for (int waited = 0; waited < 120000; waited += 100) {
    if (check()) return true;
    Sleep(100);
  }
  return false;
}

// The first visible top-level window that matches now, or null.
HWND findTop(const std::wstring& cls, const std::wstring* text, const std::wstring* childText) {
  Search search{&cls, text, childText};
  EnumWindows(matchTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first visible top-level window that matches, waiting up to two minutes.
HWND waitFor(const std::wstring& cls, const std::wstring* text, const std::wstring* childText) {
  HWND found = nullptr;
  waitUntil([&] { return (found = findTop(cls, text, childText)) != nullptr; });
  return found;
}

const std::wstring mainWindowClass = L"\\o/ Tessel_MainWindow_Class \\o/";
const std::wstring dialogClass = L"#32770";

// The control of the main window that shows text, or null.
HWND findControl(HWND window, const std::wstring& text) {
  Search inner{nullptr, nullptr, &text};
  EnumChildWindows(window, matchChild, reinterpret_cast<LPARAM>(&inner));
  return inner.found;
}

// Whether a process whose program file is named `name` (any case) runs in this session.
bool processRuns(const std::wstring& name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = _wcsicmp(entry.szExeFile, name.c_str()) == 0;
  CloseHandle(snapshot);
  return found;
}

BOOL CALLBACK printTop(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::printf("  window \"%s\" of class \"%s\", process %lu\n", utf8(windowText(window)).c_str(),
              utf8(className(window)).c_str(), static_cast<unsigned long>(process));
  return TRUE;
}

BOOL CALLBACK collectChild(HWND child, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
  return TRUE;
}

// Checks that window is `width` pixels wide and that the text of every
// visible label, button, check box and edit fits in its control, measured
// with the toolkit's font ("MS Shell Dlg 2", 8 points) at dpi (given: Wine
// answers another process's window's DPI as 96).
int checkLayout(HWND window, int width, UINT dpi) {
  RECT frame{};
  GetWindowRect(window, &frame);
  int failures = 0;
  std::printf("window: %ld x %ld pixels at %u dpi\n", frame.right - frame.left, frame.bottom - frame.top, dpi);
  if (frame.right - frame.left != width) {
    std::printf("FAIL: the window is %ld pixels wide, not %d\n", frame.right - frame.left, width);
    ++failures;
  }
  LOGFONTW font{};
  font.lfHeight = -MulDiv(8, static_cast<int>(dpi), 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  wcscpy(font.lfFaceName, L"MS Shell Dlg 2");
  HFONT measuring = CreateFontIndirectW(&font);
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, measuring);
  // What a control needs beside its text: a push button's edges, a check box's box.
  const int buttonEdges = MulDiv(8, static_cast<int>(dpi), 96);
  const int checkBox = MulDiv(16, static_cast<int>(dpi), 96);

  std::vector<HWND> children;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
  int measured = 0;
  for (HWND child : children) {
    const std::wstring text = windowText(child);
    const std::wstring cls = className(child);
    if (text.empty() || !IsWindowVisible(child)) continue;
    if (cls != L"Static" && cls != L"Button" && cls != L"Edit") continue;
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT client{};
    GetClientRect(child, &client);
    int needed = extent.cx;
    if (cls == L"Button") {
      const LONG style = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
      needed += style == BS_AUTOCHECKBOX || style == BS_CHECKBOX ? checkBox : buttonEdges;
    }
    const bool fits = needed <= client.right && extent.cy <= client.bottom;
    std::printf("%s %s \"%s\": text %ld x %ld (needs %d wide), control %ld x %ld\n", fits ? "ok  " : "FAIL",
                utf8(cls).c_str(), utf8(text).c_str(), extent.cx, extent.cy, needed, client.right, client.bottom);
    if (!fits) ++failures;
    ++measured;
  }
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(measuring);
  if (measured < 6) {
    std::printf("FAIL: only %d controls with text\n", measured);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

// Posts the message of an acting command and says that it was sent.
int postAndSay(HWND window, UINT message, WPARAM wParam) {
  PostMessageW(window, message, wParam, 0);
  std::puts("demo_driver: sent");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Aware of every monitor's DPI, as the downloader is: sizes and DPI as they are, not scaled to 96.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (argc < 3 || (argc == 5) != (std::wstring(argv[1]) == L"layout") || argc == 4 || argc > 5) {
    std::fputs("usage: demo_driver COMMAND TEXT (see the source for the commands)\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  const std::wstring text = argv[2];
  if (command == L"layout") {
    HWND window = waitFor(mainWindowClass, &text, nullptr);
    if (window) return checkLayout(window, _wtoi(argv[3]), static_cast<UINT>(_wtoi(argv[4])));
  } else if (command == L"list-windows") {
    EnumWindows(printTop, 0);
    return 0;
  } else if (command == L"close") {
    HWND window = waitFor(mainWindowClass, &text, nullptr);
    if (window) return postAndSay(window, WM_CLOSE, 0);
  } else if (command == L"window-disabled") {
    HWND window = waitFor(mainWindowClass, &text, nullptr);
    if (window) {
      for (int waited = 0; waited < 5000 && IsWindowEnabled(window); waited += 100) Sleep(100);
      if (!IsWindowEnabled(window)) return 0;
      std::fprintf(stderr, "demo_driver: the window \"%ls\" is enabled\n", text.c_str());
      return 1;
    }
  } else if (command == L"cancel-dialog") {
    HWND box = waitFor(dialogClass, nullptr, &text);
    if (box) return postAndSay(box, WM_COMMAND, IDCANCEL);
  } else if (command == L"wait-process") {
    for (int waited = 0; waited < 120000; waited += 20) {
      if (processRuns(text)) return 0;
      Sleep(20);
    }
  } else if (command == L"process-gone") {
    for (int waited = 0; waited <= 1000; waited += 50) {
      if (!processRuns(text)) return 0;
      Sleep(50);
    }
    std::fprintf(stderr, "demo_driver: %ls still runs after one second\n", text.c_str());
    return 1;
  } else if (command == L"no-notice") {
    if (!findTop(dialogClass, nullptr, &text)) return 0;
    std::fprintf(stderr, "demo_driver: a notice shows \"%ls\"\n", text.c_str());
    return 1;
  } else if (command == L"wait-text") {
    if (waitFor(mainWindowClass, nullptr, &text)) return 0;
  } else if (command == L"wait-enabled") {
    HWND window = waitFor(mainWindowClass, nullptr, &text);
    if (window && waitUntil([&] {
          HWND button = findControl(window, text);
          return button && IsWindowEnabled(button);
        }))
      return 0;
  } else if (command == L"wait-window") {
    if (waitFor(mainWindowClass, &text, nullptr)) return 0;
  } else if (command == L"click") {
    HWND window = waitFor(mainWindowClass, nullptr, &text);
    HWND button = window ? findControl(window, text) : nullptr;
    if (button && className(button) == L"Button") return postAndSay(button, BM_CLICK, 0);
  } else if (command == L"wait-notice" || command == L"answer-notice") {
    HWND box = waitFor(dialogClass, nullptr, &text);
    if (box) return command == L"answer-notice" ? postAndSay(box, WM_COMMAND, IDOK) : 0;
  } else {
    std::fputs("demo_driver: unknown command\n", stderr);
    return 2;
  }
  std::fprintf(stderr, "demo_driver: timed out: %ls\n", command.c_str());
  return 1;
}
