#include "app/job_system_win.h"

#include <thread>

#include "app/command_line.h"
#include "app/tessel_wrap.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "sysbind/winhttp.h"
#include "sysbind/undef_macros.h"
#include "tessel/lasterror.h"
#include "tessel/uniquehandle.h"

namespace app {

namespace {

using sysbind::ToUtf16;

constexpr wchar_t userAgent[] =
    L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    L"Chrome/92.0.4515.159 Safari/537.36";

struct FileTraits {
  using Handle = HANDLE;
  static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) noexcept { (void)sysbind::CloseHandle(h); }
};
struct KernelObjectTraits {  // processes and threads: null when absent
  using Handle = HANDLE;
  static Handle invalid() noexcept { return nullptr; }
  static void close(Handle h) noexcept { (void)sysbind::CloseHandle(h); }
};
struct InternetTraits {
  using Handle = HINTERNET;
  static Handle invalid() noexcept { return nullptr; }
  static void close(Handle h) noexcept { (void)sysbind::WinHttpCloseHandle(h); }
};
using File = tessel::UniqueHandle<FileTraits>;
using KernelObject = tessel::UniqueHandle<KernelObjectTraits>;
using Internet = tessel::UniqueHandle<InternetTraits>;

// Writes all of data to file.
tessel::Result<void> writeAll(HANDLE file, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!sysbind::WriteFile(file, data, chunk, &written, nullptr)) return tessel::lastError("WriteFile");
    data += written;
    size -= written;
  }
  return tessel::Ok();
}

// The parts of an address WinHTTP needs.
struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

tessel::Result<Address> crackUrl(const std::string& url) {
  const std::wstring wide = ToUtf16(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!sysbind::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    return tessel::lastError("WinHttpCrackUrl");
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP)
    return tessel::newError("unsupported address scheme: " + url);
  Address address;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) address.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.pathAndQuery.empty()) address.pathAndQuery = L"/";
  return address;
}

// Sends a GET of address; the returned request has its response headers received.
tessel::Result<Internet> sendGet(HINTERNET session, const Address& address, Internet& connection) {
  connection.reset(sysbind::WinHttpConnect(session, address.host.c_str(), address.port, 0));
  if (!connection) return tessel::lastError("WinHttpConnect");
  Internet request(sysbind::WinHttpOpenRequest(connection.get(), L"GET", address.pathAndQuery.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               address.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return tessel::lastError("WinHttpOpenRequest");
  if (!sysbind::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return tessel::lastError("WinHttpSendRequest");
  if (!sysbind::WinHttpReceiveResponse(request.get(), nullptr)) return tessel::lastError("WinHttpReceiveResponse");
  return request;
}

// Copies the response body to file until it ends.
tessel::Result<void> copyBody(HINTERNET request, HANDLE file) {
  std::vector<unsigned char> buffer(256 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!sysbind::WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read))
      return tessel::lastError("WinHttpReadData");
    if (read == 0) return tessel::Ok();
    if (tessel::Result<void> written = writeAll(file, buffer.data(), read); !written) return written;
  }
}

}  // namespace

tessel::Result<void> DownloadFile(const std::string& path, const std::string& url) {
  // The part file first: it exists (empty) even when the request fails.
  File file(sysbind::CreateFile(ToUtf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return tessel::lastError("CreateFile");

  tessel::Result<Address> address = crackUrl(url);
  if (!address) return address.error();
  // Default settings: certificates are checked, redirects followed (never from HTTPS to HTTP).
  Internet session(sysbind::WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return tessel::lastError("WinHttpOpen");
  Internet connection;
  tessel::Result<Internet> request = sendGet(session.get(), *address, connection);
  if (!request) return request.error();
  // Whatever status the server answers with, its body is the part.
  return copyBody(request->get(), file.get());
}

tessel::Result<unsigned long> StartHidden(const std::string& program, const std::vector<std::string>& arguments,
                                          bool wait) {
  const std::wstring application = ToUtf16(program);
  std::wstring commandLine = ToUtf16(CommandLine(program, arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  // The program is named separately, so no search path can substitute another.
  if (!sysbind::CreateProcess(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &started))
    return tessel::lastError("CreateProcess");
  KernelObject process(started.hProcess);
  KernelObject thread(started.hThread);
  if (!wait) return 0ul;
  if (sysbind::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED)
    return tessel::lastError("WaitForSingleObject");
  DWORD exitCode = 0;
  if (!sysbind::GetExitCodeProcess(process.get(), &exitCode)) return tessel::lastError("GetExitCodeProcess");
  return static_cast<unsigned long>(exitCode);
}

std::string WindowsJobSystem::TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = sysbind::GetTempPath(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return ".";
  return sysbind::ToUtf8({buffer, length});
}

bool WindowsJobSystem::isExistFile(const std::string& path) {
  if (sysbind::GetFileAttributes(ToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = sysbind::GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

tessel::Result<void> WindowsJobSystem::ExtractEmbedFile(const std::string& folder, const std::string& name,
                                                        std::span<const unsigned char> bytes) {
  const std::string path = JoinPath(folder, name);
  if (isExistFile(path)) return tessel::Ok();
  File file(sysbind::CreateFile(ToUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
  if (!file) return tessel::lastError("CreateFile");
  tessel::Result<void> written = writeAll(file.get(), bytes.data(), bytes.size());
  if (!written) {
    // A half-written archiver must not be taken for a whole one next time.
    file.reset();
    (void)sysbind::DeleteFile(ToUtf16(path).c_str());
  }
  return written;
}

tessel::Result<void> WindowsJobSystem::CreateFolder(const std::string& path) {
  if (!sysbind::CreateDirectory(ToUtf16(path).c_str(), nullptr)) return tessel::lastError("CreateDirectory");
  return tessel::Ok();
}

tessel::Result<void> WindowsJobSystem::RemoveFile(const std::string& path) {
  if (!sysbind::DeleteFile(ToUtf16(path).c_str())) return tessel::lastError("DeleteFile");
  return tessel::Ok();
}

tessel::Result<void> WindowsJobSystem::DownloadFile(const std::string& path, const std::string& url) {
  return app::DownloadFile(path, url);
}

void WindowsJobSystem::execCommandRun(const std::string& program, const std::vector<std::string>& arguments) {
  (void)StartHidden(program, arguments, true);
}

void WindowsJobSystem::OpenFolder(const std::string& folder) {
  wchar_t windows[MAX_PATH + 1];
  const UINT length = sysbind::GetWindowsDirectory(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return;
  (void)StartHidden(JoinPath(sysbind::ToUtf8({windows, length}), "explorer.exe"), {folder}, false);
}

void WindowsJobSystem::ShowNotice(std::string_view text) { MsgBox(text); }

void WindowsJobSystem::StartWorker(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace app
