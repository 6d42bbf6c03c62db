// The download job's system operations on Windows: files and folders through
// kernel32, downloads through WinHTTP (https_download.h), child processes
// with hidden windows, notices as message boxes.
#pragma once

#include "app/command_line.h"
#include "app/download_job.h"
#include "app/https_download.h"

namespace app {

class WindowsJobSystem : public JobSystem {
 public:
  explicit WindowsJobSystem(TransferLimits limits = {}) : limits(limits) {}

  // GetTempPath's folder; an error when it names none.
  tessel::Result<std::string> TempFolder() override;
  bool isExistFile(const std::string& path) override;
  // Written with CREATE_NEW, then held through a handle derived from the
  // writing one (never reopened by its path), for reading with sharing that
  // denies writing, renaming and deleting while the hold lasts.
  tessel::Result<std::shared_ptr<HeldFile>> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                                             std::span<const unsigned char> bytes) override;
  tessel::Result<void> CreateFolder(const std::string& path) override;
  // Opened without following links (no_follow_win.h) and held without delete sharing.
  tessel::Result<std::shared_ptr<HeldFolder>> HoldFolder(const std::string& path) override;
  // The entry itself, through a handle opened without following links; a
  // link or a file reached through one is refused (DeleteFileNoFollow).
  tessel::Result<void> RemoveFile(const std::string& path) override;
  tessel::Result<void> DownloadFile(const std::string& path, const std::string& url,
                                    const DownloadProgress& progress) override;
  tessel::Result<unsigned long> execCommandRun(const std::string& program, const std::vector<std::string>& arguments,
                                               std::string& errorTail) override;
  // explorer.exe from the Windows folder, given the folder as its one quoted argument.
  void OpenFolder(const std::string& folder) override;
  void ShowNotice(std::string_view text) override;
  // Appends to the failure log (failure_log_win.h), the system's words added to error codes.
  void LogFailure(const FailureRecord& failure) override;
  // A detached thread: the process may end while it runs (closing the window does).
  void StartWorker(std::function<void()> work) override;

 private:
  TransferLimits limits;
};

// Starts program with the arguments (each passed through as one argument)
// and its window hidden; with wait, runs it in a job object that ends it
// when this process ends, waits until it ends and returns its exit code.
// With errorTail (and wait), the child's error stream is read through a pipe
// and its last lines left there. Errors: the failing call ("CreateProcess",
// "AssignProcessToJobObject", ...) with the system's code.
tessel::Result<unsigned long> StartHidden(const std::string& program, const std::vector<std::string>& arguments,
                                          bool wait, Quoting quoting = Quoting::WhenNeeded,
                                          std::string* errorTail = nullptr);

}  // namespace app
