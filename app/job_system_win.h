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
  // A new folder under folder, named at random and made with the
  // administrators-only descriptor (admin_only_security_win.h), and in it the
  // file, made new with the same descriptor, both relative to the handles
  // before them. The file is then held through a handle derived from the
  // writing one (never reopened by its path), for reading with sharing that
  // denies writing, renaming and deleting while the hold lasts.
  tessel::Result<std::shared_ptr<HeldFile>> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                                             std::span<const unsigned char> bytes) override;
  // parent opened by its path once (the user's choice, links and all), name
  // made or opened relative to it (relative_files_win.h) and held without
  // delete or write sharing; its final path is taken then.
  tessel::Result<std::shared_ptr<HeldFolder>> HoldFolder(const std::string& parent, const std::string& name) override;
  // The part created or truncated relative to the folder's hold, written, then
  // held for reading with sharing that denies writing, renaming and deleting.
  tessel::Result<std::shared_ptr<HeldFile>> DownloadFile(HeldFolder& folder, const std::string& name,
                                                         const std::string& url,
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
