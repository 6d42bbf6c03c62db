// Drives the downloader from outside for the demo, as a user would: waits
// for its window, presses a button by its text, and answers a notice box.
//
//   demo_driver wait-window <title>            the downloader's window is shown
//   demo_driver click <button text>            posts a click to that button
//   demo_driver wait-notice <text>             a notice box with that text is shown
//   demo_driver answer-notice <text>           ... and gets pressed OK
//
// Texts are given in UTF-8. Each command waits up to 120 seconds and exits 0
// on success, 1 on time-out (with a message), 2 on a bad command line.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring windowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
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

// The first visible top-level window that matches, waiting up to two minutes.
HWND waitFor(const std::wstring& cls, const std::wstring* text, const std::wstring* childText) {
  for (int waited = 0; waited < 120000; waited += 100) {
    Search search{&cls, text, childText};
    EnumWindows(matchTop, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(100);
  }
  return nullptr;
}

const std::wstring mainWindowClass = L"\\o/ Tessel_MainWindow_Class \\o/";
const std::wstring dialogClass = L"#32770";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: demo_driver wait-window|click|wait-notice|answer-notice TEXT\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  const std::wstring text = argv[2];
  if (command == L"wait-window") {
    if (waitFor(mainWindowClass, &text, nullptr)) return 0;
  } else if (command == L"click") {
    HWND window = waitFor(mainWindowClass, nullptr, &text);
    if (window) {
      Search inner{nullptr, nullptr, &text};
      EnumChildWindows(window, matchChild, reinterpret_cast<LPARAM>(&inner));
      if (inner.found && className(inner.found) == L"Button") {
        PostMessageW(inner.found, BM_CLICK, 0, 0);
        return 0;
      }
    }
  } else if (command == L"wait-notice" || command == L"answer-notice") {
    HWND box = waitFor(dialogClass, nullptr, &text);
    if (box) {
      if (command == L"answer-notice") PostMessageW(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
  } else {
    std::fputs("demo_driver: unknown command\n", stderr);
    return 2;
  }
  std::fprintf(stderr, "demo_driver: timed out: %ls\n", command.c_str());
  return 1;
}
