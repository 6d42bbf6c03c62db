#include "app/job_system_win.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

#include "app/admin_only_security_win.h"
#include "app/child_attributes_win.h"

#include "app/error_stream_win.h"
#include "app/failure_log_win.h"
#include "app/no_follow_win.h"
#include "app/relative_files_win.h"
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
// nobody may write, rename or delete it while the hold lasts. The archiver's
// also holds the folder made for it, which goes with it.
class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(std::string path, File handle, File ownFolder = File())
      : path(std::move(path)), handle(std::move(handle)), ownFolder(std::move(ownFolder)) {}
  const std::string& Path() const override { return path; }
  tessel::Result<bool> HoldsExactly(std::span<const unsigned char> bytes) override;
  // GetFinalPathNameByHandle's \\?\ path: every link and junction resolved,
  // and taken literally when started (no dots or blanks dropped).
  tessel::Result<std::string> FinalPath() override;
  tessel::Result<void> Remove() override;

 private:
  std::string path;
  File handle;
  File ownFolder;  // opened with DELETE access; none for a part
};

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
  {
    // The hold denies deleting to every handle, ours included: a reader that
    // lets deleting be takes over from it, and a deleter derived from that
    // reader marks the file, which goes when the last of them closes.
    constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    File reader(sysbind::ReOpenFile(handle.get(), GENERIC_READ, shareAll, 0));
    if (!reader) return tessel::lastError("ReOpenFile");
    handle.reset();
    File deleter(sysbind::ReOpenFile(reader.get(), DELETE, shareAll, 0));
    if (!deleter) return tessel::lastError("ReOpenFile");
    if (tessel::Result<void> marked = DeleteWhenClosed(deleter.get()); !marked) return marked;
  }
  if (!ownFolder) return tessel::Ok();
  // Empty now: it goes when its handle closes (one that is not stays, as does what is in it).
  tessel::Result<void> marked = DeleteWhenClosed(ownFolder.get());
  ownFolder.reset();
  return marked;
}

// A folder held open without delete or write sharing: it cannot be renamed,
// deleted or replaced by a link until the hold ends. Its final path is taken
// once, when it is opened.
class WindowsHeldFolder : public HeldFolder {
 public:
  WindowsHeldFolder(File handle, std::string finalPath) : handle(std::move(handle)), finalPath(std::move(finalPath)) {}
  const std::string& FinalPath() const override { return finalPath; }
  HANDLE Handle() const { return handle.get(); }

 private:
  File handle;
  std::string finalPath;
};

// What a folder hold asks: listing and passing through, shared for reading only.
constexpr ACCESS_MASK folderHoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// Opens an existing folder by its path, following links (the user's or the
// system's choice), to make or open things relative to it.
tessel::Result<File> openParentFolder(const std::string& path) {
  File folder(sysbind::CreateFile(LongPath(path).c_str(), folderHoldAccess | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return tessel::lastError("CreateFile");
  return folder;
}

// A name no one can guess ahead: "downloader-" and 16 random hexadecimal digits.
std::string randomFolderName() {
  std::random_device random;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%08x%08x", random(), random());
  return std::string("downloader-") + digits;
}

// Makes a new folder of a random name under parent with the descriptor; a
// name taken already (by chance, or by someone who guessed) is drawn anew.
tessel::Result<File> newOwnFolder(HANDLE parent, const void* descriptor, std::string& name) {
  for (int attempt = 1;; ++attempt) {
    name = randomFolderName();
    DWORD code = 0;
    tessel::Result<File> made =
        OpenRelative(parent, name, {folderHoldAccess | DELETE, FILE_SHARE_READ, FILE_CREATE, true, descriptor}, &code);
    if (made || attempt == 4 || (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)) return made;
  }
}

// Turns a written file's handle into a hold for reading that denies writing,
// renaming and deleting, through handles derived from it. The writer must go
// before such a hold can be had, and the reader in between must share
// writing, so a writer that got in meanwhile (or a writable mapping it left)
// makes the hold fail: the caller then knows the bytes may not be its own.
tessel::Result<File> holdForReading(File& writer) {
  File bridge(sysbind::ReOpenFile(writer.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
  if (!bridge) return tessel::lastError("ReOpenFile");
  writer.reset();
  File held(sysbind::ReOpenFile(bridge.get(), GENERIC_READ, FILE_SHARE_READ, 0));
  if (!held) return tessel::lastError("ReOpenFile");
  return held;
}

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
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  tessel::Result<ChildAttributes> attributes = ChildAttributes::Create();
  if (!attributes) return attributes.error();
  startup.lpAttributeList = attributes->List();
  // The error stream through a pipe whose write end is the only handle the
  // child inherits: named in the handle list, so that no other inheritable
  // handle of this process (another thread's, say) goes with it.
  std::unique_ptr<ErrorStreamReader> errors;
  if (wait && errorTail) {
    tessel::Result<std::unique_ptr<ErrorStreamReader>> pipe = ErrorStreamReader::Create();
    if (!pipe) return pipe.error();
    errors = std::move(*pipe);
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdError = errors->ChildEnd();
    if (tessel::Result<void> only = attributes->InheritOnly({errors->ChildEnd()}); !only) return only.error();
  }
  PROCESS_INFORMATION started{};
  // A waited-for child runs in a job of its own, which the system closes
  // when this process ends (closing the window ends it at once), so that the
  // child cannot go on alone. It is created inside the job; where the system
  // does not take the job list (Wine 8 may not), it starts suspended until it
  // has been put in the job, and only then runs. One not waited for (the
  // explorer) is left free to outlive us.
  tessel::Result<KernelObject> job = wait ? newKillOnCloseJob() : tessel::Result<KernelObject>(KernelObject());
  if (!job) return job.error();
  const bool bornInJob = wait && attributes->StartInJob(job->get());
  const DWORD flags = CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | (wait ? CREATE_SUSPENDED : 0);
  // The program is named separately, so no search path can substitute another.
  if (!sysbind::CreateProcess(application.c_str(), commandLine.data(), nullptr, nullptr, errors ? TRUE : FALSE, flags,
                              nullptr, nullptr, &startup.StartupInfo, &started))
    return tessel::lastError("CreateProcess");
  KernelObject process(started.hProcess);
  KernelObject thread(started.hThread);
  if (errors) errors->Start();
  if (!wait) return 0ul;
  BOOL inJob = FALSE;
  if (!bornInJob || !sysbind::IsProcessInJob(process.get(), job->get(), &inJob) || !inJob) {
    if (!sysbind::AssignProcessToJobObject(job->get(), process.get())) {
      tessel::Error error = tessel::lastError("AssignProcessToJobObject");
      (void)sysbind::TerminateProcess(process.get(), 1);
      return error;
    }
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

tessel::Result<std::shared_ptr<HeldFile>> WindowsJobSystem::ExtractEmbedFile(const std::string& folder,
                                                                             const std::string& name,
                                                                             std::span<const unsigned char> bytes) {
  // The folder and the file are made new, relative to the handle before
  // them, with a descriptor that lets only administrators at them: nothing
  // already under folder is ever taken for ours, deleted or replaced, and no
  // process of the user that is not elevated can open the file for writing,
  // from its creation on (the moment between writing and the hold included),
  // nor delete, rename or re-point the folder. The file is opened once, when
  // it is created; every later handle is derived from the one before
  // (ReOpenFile), so no one can slip another file in between writing,
  // checking and running. One handle throughout cannot be: Windows does not
  // start a program that is open for writing.
  tessel::Result<File> parent = openParentFolder(folder);
  if (!parent) return parent.error();
  const std::vector<unsigned char> adminsOnly = AdministratorsOnlyDescriptor();
  std::string ownName;
  tessel::Result<File> own = newOwnFolder(parent->get(), adminsOnly.data(), ownName);
  if (!own) return own.error();
  tessel::Result<File> created =
      OpenRelative(own->get(), name, {GENERIC_WRITE | DELETE, FILE_SHARE_READ, FILE_CREATE, false, adminsOnly.data()});
  if (!created) {
    (void)DeleteWhenClosed(own->get());
    return created.error();
  }
  tessel::Result<void> written = writeAll(created->get(), bytes.data(), bytes.size());
  tessel::Result<File> held = written ? holdForReading(*created) : tessel::Result<File>(written.error());
  if (!held) {
    // A half-written archiver must not be left for anyone to run.
    if (*created) (void)DeleteWhenClosed(created->get());
    created->reset();
    (void)DeleteWhenClosed(own->get());
    return held.error();
  }
  const std::string path = JoinPath(JoinPath(folder, ownName), name);
  return std::shared_ptr<HeldFile>(std::make_shared<WindowsHeldFile>(path, std::move(*held), std::move(*own)));
}

tessel::Result<std::shared_ptr<HeldFolder>> WindowsJobSystem::HoldFolder(const std::string& parent,
                                                                         const std::string& name) {
  tessel::Result<File> under = openParentFolder(parent);
  if (!under) return under.error();
  tessel::Result<File> folder = OpenRelative(under->get(), name, {folderHoldAccess, FILE_SHARE_READ, FILE_OPEN_IF, true});
  if (!folder) return folder.error();
  tessel::Result<std::string> finalPath = FinalPathOf(folder->get());
  if (!finalPath) return finalPath.error();
  return std::shared_ptr<HeldFolder>(std::make_shared<WindowsHeldFolder>(std::move(*folder), std::move(*finalPath)));
}

tessel::Result<std::shared_ptr<HeldFile>> WindowsJobSystem::DownloadFile(HeldFolder& folder, const std::string& name,
                                                                         const std::string& url,
                                                                         const DownloadProgress& progress) {
  auto* held = dynamic_cast<WindowsHeldFolder*>(&folder);
  if (!held) return tessel::newError("DownloadFile: not a folder held by this system");
  // An existing part is opened as itself and only then truncated; a missing
  // one is made new (FILE_CREATE fails rather than follow what a link names).
  const RelativeOpen writing{GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, FILE_OPEN, false};
  DWORD code = 0;
  tessel::Result<File> part = OpenRelative(held->Handle(), name, writing, &code);
  if (!part && code == ERROR_FILE_NOT_FOUND)
    part = OpenRelative(held->Handle(), name, {writing.access, writing.sharing, FILE_CREATE, false});
  if (!part) return part.error();
  if (!sysbind::SetEndOfFile(part->get())) return tessel::lastError("SetEndOfFile");
  if (tessel::Result<void> stored = DownloadInto(part->get(), url, limits, progress); !stored) return stored.error();
  tessel::Result<File> kept = holdForReading(*part);
  if (!kept)
    return tessel::newError("the part cannot be held against writing (another program opened it meanwhile?): " +
                            kept.error().Message());
  return std::shared_ptr<HeldFile>(
      std::make_shared<WindowsHeldFile>(JoinPath(held->FinalPath(), name), std::move(*kept)));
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
