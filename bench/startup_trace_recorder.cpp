// Linked into downloader_trace.exe only (scripts/trace-first-window.sh):
// installs, before main, a recorder of the start-up steps (tessel/startuptrace.h)
// that appends one line per step to the file TESSEL_STARTUP_TRACE names:
//   <milliseconds since the process was created> TAB <step>
// A run starts with "0.00 TAB created". Without the variable it records nothing.
#include <windows.h>

#include <cstdio>

#include "tessel/startuptrace.h"

namespace {

HANDLE traceFile = INVALID_HANDLE_VALUE;
ULONGLONG createdAt = 0;  // the process's creation, in 100 ns units

ULONGLONG hundredNanoseconds(FILETIME time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// One line per step, written at once: the launcher ends the process once its window shows.
void recordStep(const char* step) noexcept {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const double milliseconds = static_cast<double>(hundredNanoseconds(now) - createdAt) / 1e4;
  char line[200];
  const int length = std::snprintf(line, sizeof line, "%.2f\t%s\n", milliseconds, step);
  if (length <= 0) return;
  DWORD written = 0;
  (void)WriteFile(traceFile, line, static_cast<DWORD>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1),
                  &written, nullptr);
}

// Opens the trace file and installs the recorder during static set-up.
struct RecorderInstaller {
  RecorderInstaller() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TESSEL_STARTUP_TRACE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    createdAt = hundredNanoseconds(created);
    traceFile = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (traceFile == INVALID_HANDLE_VALUE) return;
    const char first[] = "0.00\tcreated\n";
    DWORD written = 0;
    (void)WriteFile(traceFile, first, sizeof first - 1, &written, nullptr);
    recordStep("static set-up");
    tessel::SetStartupTraceRecorder(recordStep);
  }
};

RecorderInstaller installer;

}  // namespace
