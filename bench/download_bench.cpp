// One download for the throughput comparison, in a process of its own so that
// its peak working set is its own: the downloader's DownloadFile ("ours"), a
// minimal WinHTTP client ("minimal": open, send, read into a buffer, write),
// or that client asking what has arrived before every read ("query"), which
// separates the cost of ours's read pattern from the cost of its checks.
//
//   download_bench.exe <ours|minimal|query> <url> <file>
// Prints "<client> <bytes> bytes <seconds> s <MB/s> MB/s peak <KiB> KiB cpu <seconds> s"
// (cpu: the process's user and kernel time, steadier than the wall time on a busy machine);
// exits non-zero when the download failed. scripts/bench-download.sh runs it.
#include <windows.h>
#include <psapi.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/https_download.h"
#include "sysbind/text.h"
#include "sysbind/winhttp.h"

namespace {

// The minimal client: no status, length or idle checks; queryFirst reads only what has arrived.
bool minimalDownload(const std::wstring& url, const std::wstring& path, bool queryFirst) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return false;
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
  HINTERNET session = WinHttpOpen(L"download_bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = session ? WinHttpConnect(session, host.c_str(), parts.nPort, 0) : nullptr;
  HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                      WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                                 : nullptr;
  bool ok = request && WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<char> buffer(256 * 1024);
  while (ok && file != INVALID_HANDLE_VALUE) {
    DWORD read = 0, written = 0;
    DWORD wanted = static_cast<DWORD>(buffer.size());
    if (queryFirst) {
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request, &available)) { ok = false; break; }
      if (available == 0) break;
      wanted = std::min(available, wanted);
    }
    ok = WinHttpReadData(request, buffer.data(), wanted, &read);
    if (!ok || read == 0) break;
    ok = WriteFile(file, buffer.data(), read, &written, nullptr) && written == read;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (request) WinHttpCloseHandle(request);
  if (connection) WinHttpCloseHandle(connection);
  if (session) WinHttpCloseHandle(session);
  return ok && file != INVALID_HANDLE_VALUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: download_bench <ours|minimal|query> <url> <file>\n");
    return 2;
  }
  const std::wstring client = argv[1], url = argv[2], path = argv[3];
  // The other clients import winhttp.dll, so the loader maps it before main;
  // ours loads it on first use. Load it here too, outside the timing.
  sysbind::winhttp.Module();
  const auto start = std::chrono::steady_clock::now();
  bool ok;
  if (client == L"ours") {
    tessel::Result<void> done = app::DownloadFile(sysbind::ToUtf8(path), sysbind::ToUtf8(url));
    if (!done) std::fprintf(stderr, "ours: %s\n", done.error().Message().c_str());
    ok = static_cast<bool>(done);
  } else {
    ok = minimalDownload(url, path, client == L"query");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "%ls: the download failed\n", client.c_str());
    return 1;
  }
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes);
  const double bytes = static_cast<double>((static_cast<unsigned long long>(attributes.nFileSizeHigh) << 32) |
                                           attributes.nFileSizeLow);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  const double cpuSeconds = static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
  std::printf("%ls %.0f bytes %.3f s %.1f MB/s peak %zu KiB cpu %.3f s\n", client.c_str(), bytes, seconds,
              bytes / seconds / 1e6, memory.PeakWorkingSetSize / 1024, cpuSeconds);
  return 0;
}
