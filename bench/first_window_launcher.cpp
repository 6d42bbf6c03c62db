// Time to the first window: starts each program, polls every millisecond for
// a visible top-level window of the started process, and takes the time from
// just before CreateProcess to the first poll that finds one. The programs
// run in turn (A, B, A, B, ...) so that both see the same machine load; each
// is ended once its window is seen. One warm-up start of each is not counted.
//
//   first_window_launcher.exe <runs> <program A> <program B>
// Prints every sample, then the median of each program and the ratio A / B.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
  DWORD processId;
  bool found;
};

// Whether a visible top-level window of the process exists.
BOOL CALLBACK findVisibleWindow(HWND window, LPARAM state) {
  auto* search = reinterpret_cast<Search*>(state);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Starts the program and returns the milliseconds until its first visible
// window, or a negative number when it did not start or showed none in 30 s.
double timeToFirstWindow(const std::wstring& program) {
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", program.c_str(), GetLastError());
    return -1;
  }
  double elapsed = -1;
  for (;;) {
    Search search{process.dwProcessId, false};
    EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&search));
    QueryPerformanceCounter(&now);
    double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (search.found) {
      elapsed = ms;
      break;
    }
    if (ms > 30000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: first_window_launcher <runs> <program A> <program B>\n");
    return 2;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  const std::wstring programs[2] = {argv[2], argv[3]};
  timeBeginPeriod(1);  // Sleep(1) sleeps about a millisecond
  for (const auto& program : programs) {
    if (timeToFirstWindow(program) < 0) return 1;  // warm-up, not counted
  }
  std::vector<double> samples[2];
  for (int run = 0; run < runs; ++run) {
    for (int which = 0; which < 2; ++which) {
      double ms = timeToFirstWindow(programs[which]);
      if (ms < 0) {
        std::fprintf(stderr, "%ls showed no window\n", programs[which].c_str());
        return 1;
      }
      samples[which].push_back(ms);
      std::printf("run %d %c %.1f ms\n", run + 1, which ? 'B' : 'A', ms);
    }
  }
  timeEndPeriod(1);
  const double a = median(samples[0]), b = median(samples[1]);
  std::printf("A %ls: median %.1f ms over %d runs\n", programs[0].c_str(), a, runs);
  std::printf("B %ls: median %.1f ms over %d runs\n", programs[1].c_str(), b, runs);
  std::printf("ratio A / B: %.2f\n", a / b);
  return 0;
}
