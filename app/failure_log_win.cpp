#include "app/failure_log_win.h"

#include <cstdio>
#include <vector>

#include "app/download_job.h"
#include "app/no_follow_win.h"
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
  const HRESULT hr = sysbind::SHGetKnownFolderPath(localAppDataFolder, KF_FLAG_CREATE, nullptr, &folder);
  std::string path;
  if (SUCCEEDED(hr)) path = sysbind::ToUtf8(folder);
  sysbind::CoTaskMemFree(folder);
  if (FAILED(hr)) return tessel::errorFromHRESULT("SHGetKnownFolderPath", hr);
  for (std::string_view name : failureLogFolders) path = JoinPath(path, name);
  return JoinPath(path, failureLogName);
}

tessel::Result<void> AppendFailureLog(std::string_view text) {
  tessel::Result<std::string> logPath = FailureLogPath();
  if (!logPath) return logPath.error();
  // Each of our folders made if missing and held while the file is opened, so that none becomes a link meanwhile.
  const std::size_t folderSteps = std::size(failureLogFolders);
  std::string folder = *logPath;
  std::vector<std::string> folders;
  for (std::size_t i = 0; i <= folderSteps; ++i) {
    folder = folder.substr(0, folder.find_last_of('\\'));
    if (i < folderSteps) folders.insert(folders.begin(), folder);
  }
  std::vector<File> held;
  for (const std::string& step : folders) {
    if (!sysbind::CreateDirectory(LongPath(step).c_str(), nullptr) && sysbind::GetLastError() != ERROR_ALREADY_EXISTS)
      return tessel::lastError("CreateDirectory");
    tessel::Result<File> opened = OpenFolderNoFollow(step);
    if (!opened) return opened.error();
    held.push_back(std::move(*opened));
  }
  // Appending only: a line lands whole after whatever another run wrote.
  tessel::Result<File> file = OpenFileNoFollow(*logPath, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE);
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
