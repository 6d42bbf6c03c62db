/*
 * Helpers for tests that run a program of the test build and watch it from outside. They find the
 * test executable's folder, start a child process that is ended if it still runs when the object
 * goes away, poll for a visible top-level window by process, class and caption, and collect child
 * window texts by class. Each window search passes a stack struct to its enumeration callback
 * through LPARAM.
 */
#include "process_fixture.h"

namespace testing_support {

std::wstring TestFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  // The +1 keeps the separator; with no separator, npos + 1 wraps to 0 and an empty string is
  // returned.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

ChildProcess::ChildProcess(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // CreateProcessW may write into the command line buffer, so it gets a mutable copy of the
  // caller's string.
  std::wstring mutableLine = commandLine;
  // On failure info_ is zeroed, so Started() is false and the destructor returns at once.
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
    info_ = {};
}

ChildProcess::~ChildProcess() {
  if (!info_.hProcess) return;
  // A zero wait that times out means the process still runs, so it is ended with exit code 99
  // before its handles are closed.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD milliseconds) {
  if (WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

namespace {
struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  const std::wstring* title;
  HWND found = nullptr;
};

// Returning FALSE stops EnumWindows at the first match; a null title matches any caption.
BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[256] = {}, title[512] = {};
  GetClassNameW(window, className, 256);
  InternalGetWindowText(window, title, 512);
  if (owner == search->processId && IsWindowVisible(window) && (!search->title || *search->title == title) &&
      lstrcmpW(className, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collectText(HWND window, LPARAM parameter) {
  auto* texts = reinterpret_cast<std::pair<const wchar_t*, std::vector<std::wstring>*>*>(parameter);
  wchar_t className[256] = {}, text[1024] = {};
  GetClassNameW(window, className, 256);
  if (lstrcmpiW(className, texts->first) == 0) {
    GetWindowTextW(window, text, 1024);
    texts->second->push_back(text);
  }
  return TRUE;
}
}  // namespace

HWND WaitForWindow(DWORD processId, const wchar_t* className, const std::wstring* title, DWORD milliseconds) {
  // Polls every 50 ms, so a 20000 ms timeout gives 401 searches, for waited 0 through 20000.
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    WindowSearch search{processId, className, title};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  }
  return nullptr;
}

std::vector<std::wstring> ChildTexts(HWND window, const wchar_t* className) {
  std::vector<std::wstring> texts;
  std::pair<const wchar_t*, std::vector<std::wstring>*> search{className, &texts};
  EnumChildWindows(window, collectText, reinterpret_cast<LPARAM>(&search));
  return texts;
}

std::wstring Wide(const std::string& utf8) {
  // The first call only measures the output and the second fills it; empty input gives length 0
  // and so an empty string.
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
  return result;
}

}  // namespace testing_support
