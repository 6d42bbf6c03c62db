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
  // GetFinalPathNameByHandle's \\?\ path: every link and junction resolved,
  // and taken literally when started (no dots or blanks dropped).
  tessel::Result<std::string> FinalPath() override;
  tessel::Result<void> Remove() override;

 private:
  std::string path;
  File handle;
};

// Marks the file the handle names for deletion when its last handle closes.
tessel::Result<void> deleteWhenClosed(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!sysbind::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition))
    return tessel::lastError("SetFileInformationByHandle");
  return tessel::Ok();
}

// Why no other program of the same user can swap what starts by this path:
// the file itself cannot be written, renamed or deleted while the hold lasts
// (its sharing denies it); none of its folders can be renamed or deleted
// while a file below them is open, so none can be replaced by a junction;
// the path has no junction or link left that could be re-pointed; and its
// drive letter is looked up in the elevated program's own logon session,
// whose device map a non-elevated program cannot change. (Wine lets a
// folder above an open file be renamed; Windows does not.)
tessel::Result<std::string> WindowsHeldFile::FinalPath() {
  std::wstring finalPath(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = sysbind::GetFinalPathNameByHandle(handle.get(), finalPath.data(),
                                                           static_cast<DWORD>(finalPath.size()),
                                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return tessel::lastError("GetFinalPathNameByHandle");
    if (length < finalPath.size()) {
      finalPath.resize(length);
      return sysbind::ToUtf8(finalPath);
    }
    finalPath.resize(length);  // too small: length is the size needed
  }
  return tessel::newError("GetFinalPathNameByHandle: the path keeps growing");
}

tessel::Result<void> WindowsHeldFile::Remove() {
  // The hold denies deleting to every handle, ours included: a reader that
  // lets deleting be takes over from it, and a deleter derived from that
  // reader marks the file, which goes when the last of them closes.
  constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  File reader(sysbind::ReOpenFile(handle.get(), GENERIC_READ, shareAll, 0));
  if (!reader) return tessel::lastError("ReOpenFile");
  handle.reset();
  File deleter(sysbind::ReOpenFile(reader.get(), DELETE, shareAll, 0));
  if (!deleter) return tessel::lastError("ReOpenFile");
  return deleteWhenClosed(deleter.get());
}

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

namespace {

// A job object that ends every process in it when its last handle closes:
// when the waiting program ends, however it ends, its child ends with it.
tessel::Result<KernelObject> newKillOnCloseJob() {
  KernelObject job(sysbind::CreateJobObject(nullptr, nullptr));
  if (!job) return tessel::lastError("CreateJobObject");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!sysbind::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return tessel::lastError("SetInformationJobObject");
  return job;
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
  // A waited-for child runs in a job of its own, which the system closes
  // when this process ends (closing the window ends it at once), so that the
  // child cannot go on alone. It starts suspended until it is in the job.
  // One not waited for (the explorer) is left free to outlive us.
  tessel::Result<KernelObject> job = wait ? newKillOnCloseJob() : tessel::Result<KernelObject>(KernelObject());
  if (!job) return job.error();
  const DWORD flags = CREATE_NO_WINDOW | (wait ? CREATE_SUSPENDED : 0);
  // The program is named separately, so no search path can substitute another.
  if (!sysbind::CreateProcess(application.c_str(), commandLine.data(), nullptr, nullptr, errors ? TRUE : FALSE, flags,
                              nullptr, nullptr, &startup, &started))
    return tessel::lastError("CreateProcess");
  KernelObject process(started.hProcess);
  KernelObject thread(started.hThread);
  if (errors) errors->Start();
  if (!wait) return 0ul;
  if (!sysbind::AssignProcessToJobObject(job->get(), process.get())) {
    tessel::Error error = tessel::lastError("AssignProcessToJobObject");
    (void)sysbind::TerminateProcess(process.get(), 1);
    return error;
  }
  if (sysbind::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    tessel::Error error = tessel::lastError("ResumeThread");
    (void)sysbind::TerminateProcess(process.get(), 1);
    return error;
  }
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
  // The file is opened by its path once, when it is created; every later
  // handle is derived from the one before (ReOpenFile opens the same file
  // through the handle), so no one can slip another file in between writing,
  // checking and running. At every moment a handle of ours denies deleting
  // and renaming; from the hold on none of ours writes and none of anyone
  // else's may (a writer that got in before would make the hold fail, and
  // bytes changed before it fail the check, which reads through the hold).
  // One handle throughout cannot be: Windows does not start a program that
  // is open for writing.
  const std::string path = JoinPath(folder, name);
  // CREATE_NEW: whatever is already there is never taken for ours.
  File created(sysbind::CreateFile(ToUtf16(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!created) return tessel::lastError("CreateFile");
  if (tessel::Result<void> written = writeAll(created.get(), bytes.data(), bytes.size()); !written) {
    // A half-written archiver must not be left for anyone to run.
    (void)deleteWhenClosed(created.get());
    return written.error();
  }
  // A reader beside the writer (so it must let the writer be), then the
  // writer goes and the hold takes over: reading shared (the archiver's
  // start reads it), nothing else.
  File bridge(sysbind::ReOpenFile(created.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
  if (!bridge) {
    tessel::Error error = tessel::lastError("ReOpenFile");
    (void)deleteWhenClosed(created.get());
    return error;
  }
  created.reset();
  File held(sysbind::ReOpenFile(bridge.get(), GENERIC_READ, FILE_SHARE_READ, 0));
  if (!held) return tessel::lastError("ReOpenFile");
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
  // Never by the path: a same-user process can make any folder of it, or the
  // name itself, lead to another file, which an elevated deletion would take.
  return DeleteFileNoFollow(path);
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
