#include "app/job_system_win.h"

#include <algorithm>
#include <thread>

#include "app/error_stream_win.h"
#include "app/failure_log_win.h"
#include "app/no_follow_win.h"
#include "app/tessel_wrap.h"
#include "app/win_handles.h"
#include "sysbind/text.h"
#include "tessel/lasterror.h"

namespace app {

using sysbind::ToUtf16;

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

namespace {

// A written file held open for reading only: others may read and run it,
// nobody may write, rename or delete it while the hold lasts.
class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(std::string path, File handle) : path(std::move(path)), handle(std::move(handle)) {}
  const std::string& Path() const override { return path; }
  tessel::Result<bool> HoldsExactly(std::span<const unsigned char> bytes) override;

 private:
  std::string path;
  File handle;
};

// A folder held open without delete sharing: it cannot be renamed, deleted or
// replaced by a link until the hold ends.
class WindowsHeldFolder : public HeldFolder {
 public:
  explicit WindowsHeldFolder(File handle) : handle(std::move(handle)) {}

 private:
  File handle;
};

tessel::Result<bool> WindowsHeldFile::HoldsExactly(std::span<const unsigned char> bytes) {
  std::vector<unsigned char> buffer(64 * 1024);
  std::uint64_t offset = 0;
  for (;;) {
    // Positioned reads, so that a second check starts at the beginning too.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!sysbind::ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, &at)) {
      if (sysbind::GetLastError() != ERROR_HANDLE_EOF) return tessel::lastError("ReadFile");
      read = 0;
    }
    if (read == 0) return offset == bytes.size();
    if (offset + read > bytes.size() || !std::equal(buffer.begin(), buffer.begin() + read, bytes.begin() + offset))
      return false;
    offset += read;
  }
}

}  // namespace

tessel::Result<unsigned long> StartHidden(const std::string& program, const std::vector<std::string>& arguments,
                                          bool wait, Quoting quoting, std::string* errorTail) {
  const std::wstring application = ToUtf16(program);
  std::wstring commandLine = ToUtf16(CommandLine(program, arguments, quoting));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  // The error stream through a pipe whose write end is the only handle the child inherits.
  std::unique_ptr<ErrorStreamReader> errors;
  if (wait && errorTail) {
    tessel::Result<std::unique_ptr<ErrorStreamReader>> pipe = ErrorStreamReader::Create();
    if (!pipe) return pipe.error();
    errors = std::move(*pipe);
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdError = errors->ChildEnd();
  }
  PROCESS_INFORMATION started{};
  // The program is named separately, so no search path can substitute another.
  if (!sysbind::CreateProcess(application.c_str(), commandLine.data(), nullptr, nullptr, errors ? TRUE : FALSE,
                              CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
    return tessel::lastError("CreateProcess");
  KernelObject process(started.hProcess);
  KernelObject thread(started.hThread);
  if (errors) errors->Start();
  if (!wait) return 0ul;
  if (sysbind::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED)
    return tessel::lastError("WaitForSingleObject");
  DWORD exitCode = 0;
  if (!sysbind::GetExitCodeProcess(process.get(), &exitCode)) return tessel::lastError("GetExitCodeProcess");
  if (errors) *errorTail = LastLines(errors->Finish(), 3);
  return static_cast<unsigned long>(exitCode);
}

tessel::Result<std::string> WindowsJobSystem::TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = sysbind::GetTempPath(MAX_PATH + 1, buffer);
  if (length == 0) return tessel::lastError("GetTempPath");
  if (length > MAX_PATH) return tessel::newError("GetTempPath: the temporary folder's path is too long");
  return sysbind::ToUtf8({buffer, length});
}

bool WindowsJobSystem::isExistFile(const std::string& path) {
  if (sysbind::GetFileAttributes(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = sysbind::GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

tessel::Result<std::shared_ptr<HeldFile>> WindowsJobSystem::ExtractEmbedFile(const std::string& folder,
                                                                             const std::string& name,
                                                                             std::span<const unsigned char> bytes) {
  const std::string path = JoinPath(folder, name);
  const std::wstring widePath = ToUtf16(path);
  {
    // CREATE_NEW: whatever is already there is never taken for ours.
    File file(sysbind::CreateFile(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return tessel::lastError("CreateFile");
    if (tessel::Result<void> written = writeAll(file.get(), bytes.data(), bytes.size()); !written) {
      // A half-written archiver must not be left for anyone to run.
      file.reset();
      (void)sysbind::DeleteFile(widePath.c_str());
      return written.error();
    }
  }
  // The hold: reading shared (the archiver's start reads it), nothing else.
  File held(sysbind::CreateFile(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held) return tessel::lastError("CreateFile");
  return std::shared_ptr<HeldFile>(std::make_shared<WindowsHeldFile>(path, std::move(held)));
}

tessel::Result<void> WindowsJobSystem::CreateFolder(const std::string& path) {
  if (!sysbind::CreateDirectory(LongPath(path).c_str(), nullptr)) return tessel::lastError("CreateDirectory");
  return tessel::Ok();
}

tessel::Result<std::shared_ptr<HeldFolder>> WindowsJobSystem::HoldFolder(const std::string& path) {
  tessel::Result<File> folder = OpenFolderNoFollow(path);
  if (!folder) return folder.error();
  return std::shared_ptr<HeldFolder>(std::make_shared<WindowsHeldFolder>(std::move(*folder)));
}

tessel::Result<void> WindowsJobSystem::RemoveFile(const std::string& path) {
  // DeleteFile removes a link itself, never what it points to.
  if (!sysbind::DeleteFile(LongPath(path).c_str())) return tessel::lastError("DeleteFile");
  return tessel::Ok();
}

tessel::Result<void> WindowsJobSystem::DownloadFile(const std::string& path, const std::string& url,
                                                    const DownloadProgress& progress) {
  return app::DownloadFile(path, url, limits, progress);
}

tessel::Result<unsigned long> WindowsJobSystem::execCommandRun(const std::string& program,
                                                               const std::vector<std::string>& arguments,
                                                               std::string& errorTail) {
  return StartHidden(program, arguments, true, Quoting::WhenNeeded, &errorTail);
}

void WindowsJobSystem::OpenFolder(const std::string& folder) {
  wchar_t windows[MAX_PATH + 1];
  const UINT length = sysbind::GetWindowsDirectory(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return;
  (void)StartHidden(JoinPath(sysbind::ToUtf8({windows, length}), "explorer.exe"), {folder}, false, Quoting::Always);
}

void WindowsJobSystem::ShowNotice(std::string_view text) { MsgBox(text); }

void WindowsJobSystem::LogFailure(const FailureRecord& failure) {
  FailureRecord described = failure;
  described.cause = WithSystemText(failure.cause);
  (void)AppendFailureLog(FailureLine(described));
}

void WindowsJobSystem::StartWorker(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace app
