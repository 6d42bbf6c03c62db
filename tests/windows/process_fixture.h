// Runs a program of the test build as a child process and looks at its windows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The folder of the running test executable, with a trailing backslash.
std::wstring TestFolder();

// A child process that is ended when the fixture goes out of scope.
class ChildProcess {
 public:
  explicit ChildProcess(const std::wstring& commandLine);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  DWORD Id() const { return info_.dwProcessId; }
  // The exit code once the process ended within the timeout.
  std::optional<DWORD> WaitForExit(DWORD milliseconds);

 private:
  PROCESS_INFORMATION info_{};
};

// A visible top-level window of the given process with that class and title
// (any title for null), waited for. Captions are read without sending
// messages, so a window of the calling process may still be in the making.
HWND WaitForWindow(DWORD processId, const wchar_t* className, const std::wstring* title, DWORD milliseconds);
inline HWND WaitForWindow(DWORD processId, const wchar_t* className, const std::wstring& title, DWORD milliseconds) {
  return WaitForWindow(processId, className, &title, milliseconds);
}

// The texts of the direct children of a window with the given class.
std::vector<std::wstring> ChildTexts(HWND window, const wchar_t* className);

// UTF-8 -> UTF-16 for expectations written as UTF-8 literals.
std::wstring Wide(const std::string& utf8);

}  // namespace testing_support
