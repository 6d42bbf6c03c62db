#include "app/failure_log_win.h"

#include <cstdio>
#include <vector>

#include "app/download_job.h"
#include "app/no_follow_win.h"
#include "app/relative_files_win.h"
#include "sysbind/kernel32.h"
#include "sysbind/ole32.h"
#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "tessel/error.h"
#include "tessel/lasterror.h"

namespace app {

namespace {

// FOLDERID_LocalAppData, spelled out so that no GUID library is needed.
constexpr GUID localAppDataFolder = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// The system's words for an error code (WinHTTP's codes from its own table); empty when it has none.
std::string systemText(DWORD code) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  HMODULE source = nullptr;
  if (code >= 12000 && code < 13000) source = sysbind::GetModuleHandle(L"winhttp.dll");
  flags |= source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
  wchar_t* buffer = nullptr;
  const DWORD length =
      sysbind::FormatMessage(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 && buffer ? sysbind::ToUtf8({buffer, length}) : std::string();
  if (buffer) sysbind::LocalFree(buffer);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// The current local time as "YYYY-MM-DD HH:MM:SS".
std::string localTime() {
  SYSTEMTIME now{};
  sysbind::GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

}  // namespace

tessel::Result<std::string> FailureLogPath() {
  PWSTR folder = nullptr;
  // Never made here (KF_FLAG_CREATE would make it wherever the user's registry value says).
  const HRESULT hr = sysbind::SHGetKnownFolderPath(localAppDataFolder, KF_FLAG_DEFAULT, nullptr, &folder);
  std::string path;
  if (SUCCEEDED(hr)) path = sysbind::ToUtf8(folder);
  sysbind::CoTaskMemFree(folder);
  if (FAILED(hr)) return tessel::errorFromHRESULT("SHGetKnownFolderPath", hr);
  for (std::string_view name : failureLogFolders) path = JoinPath(path, name);
  return JoinPath(path, failureLogName);
}

tessel::Result<void> AppendFailureLog(std::string_view text) {
  PWSTR known = nullptr;
  const HRESULT hr = sysbind::SHGetKnownFolderPath(localAppDataFolder, KF_FLAG_DEFAULT, nullptr, &known);
  std::string appData;
  if (SUCCEEDED(hr)) appData = sysbind::ToUtf8(known);
  sysbind::CoTaskMemFree(known);
  if (FAILED(hr)) return tessel::errorFromHRESULT("SHGetKnownFolderPath", hr);
  // The known folder by its path, once; below it every step is made or
  // opened relative to the one before and held while the next is opened, so
  // that a link planted anywhere below is refused, never followed.
  File folder(sysbind::CreateFile(LongPath(appData).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return tessel::lastError("CreateFile");
  std::vector<File> held;
  for (std::string_view name : failureLogFolders) {
    tessel::Result<File> step = OpenRelative(held.empty() ? folder.get() : held.back().get(), std::string(name),
                                             {FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              FILE_OPEN_IF, true});
    if (!step) return step.error();
    held.push_back(std::move(*step));
  }
  // Appending only: a line lands whole after whatever another run wrote.
  tessel::Result<File> file = OpenRelative(held.back().get(), std::string(failureLogName),
                                           {FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN_IF, false});
  if (!file) return file.error();
  const std::string line = localTime() + " | " + std::string(text) + "\r\n";
  return writeAll(file->get(), reinterpret_cast<const unsigned char*>(line.data()), line.size());
}

std::string WithSystemText(std::string text) {
  const std::size_t at = text.rfind("Error ");
  if (at == std::string::npos || at + 6 >= text.size()) return text;
  DWORD code = 0;
  for (std::size_t i = at + 6; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9' || code > 100'000'000) return text;
    code = code * 10 + static_cast<DWORD>(text[i] - '0');
  }
  const std::string words = systemText(code);
  if (!words.empty()) text += " (" + words + ")";
  return text;
}

}  // namespace app
