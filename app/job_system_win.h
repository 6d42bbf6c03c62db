// The download job's system operations on Windows: files and folders through
// kernel32, downloads through WinHTTP (certificates checked, redirects
// followed), child processes with hidden windows, notices as message boxes.
#pragma once

#include "app/download_job.h"

namespace app {

class WindowsJobSystem : public JobSystem {
 public:
  std::string TempFolder() override;
  bool isExistFile(const std::string& path) override;
  tessel::Result<void> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                        std::span<const unsigned char> bytes) override;
  tessel::Result<void> CreateFolder(const std::string& path) override;
  tessel::Result<void> RemoveFile(const std::string& path) override;
  tessel::Result<void> DownloadFile(const std::string& path, const std::string& url) override;
  void execCommandRun(const std::string& program, const std::vector<std::string>& arguments) override;
  // explorer.exe from the Windows folder, given the folder as its one argument.
  void OpenFolder(const std::string& folder) override;
  void ShowNotice(std::string_view text) override;
  // A detached thread: the process may end while it runs (closing the window does).
  void StartWorker(std::function<void()> work) override;
};

// Starts program with the arguments (each passed through as one argument)
// and its window hidden; with wait, waits until it ends and returns its exit
// code. Errors: "CreateProcess" with the system's code.
tessel::Result<unsigned long> StartHidden(const std::string& program, const std::vector<std::string>& arguments,
                                          bool wait);

// The same as WindowsJobSystem::DownloadFile, with the User-Agent the job sends.
tessel::Result<void> DownloadFile(const std::string& path, const std::string& url);

}  // namespace app
