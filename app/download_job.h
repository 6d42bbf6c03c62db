// The download-and-unpack job: what the start button sets going. It writes
// the carried archiver to the temporary folder, downloads every 64-bit part
// into a new output folder under the chosen save folder, has the archiver
// unpack them, deletes the parts and the archiver, and reports completion.
//
// The sequence is platform-neutral: it reaches files, the network, child
// processes and notices through JobSystem, and the window through JobView,
// so that it can be followed step by step with doubles. The Windows
// implementations are in job_system_win.* and the downloader window.
//
// Threads. StartDownloadJob runs on the user-interface thread and starts
// one worker thread, which runs RunDownloadWorker. The worker touches the
// window only through JobView::Queue (steps run later on the
// user-interface thread, in order) and JobView::SaveFolder (which reads the
// line edit by window message). Nothing outlives the job but the files.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/download_info.h"
#include "tessel/result.h"

namespace app {

// The notices and status texts of the job.
inline constexpr std::string_view archiverMissingNotice = "7za.exe (7zip 압축프로그램)을 찾을 수 없습니다.";
inline constexpr std::string_view downloadFailedNotice = "다운로드 실패";
inline constexpr std::string_view completedNotice = "다운로드를 완료하였습니다.";
inline constexpr std::string_view partDownloadedStatus = "파일 다운로드 완료..";
inline constexpr std::string_view unpackingStatus = "압축해제중..";
inline constexpr std::string_view archiverName = "7za.exe";

// "<n> 번째 파일을 다운로드 중입니다.." for the 1-based part number n.
std::string DownloadingStatus(int n);
// The output folder's name: prefix "(" version ")" "_64비트", e.g. "P(0.55)_64비트".
std::string OutputFolderName(const DownloadInfo& info);
// folder and name joined with one backslash (none added after a trailing separator).
std::string JoinPath(std::string_view folder, std::string_view name);
// Whether a part's name is a plain file name, which cannot leave the output
// folder: not empty, no separators, no drive, not "." or "..".
bool IsPlainFileName(std::string_view name);

// What the job needs of the system.
class JobSystem {
 public:
  virtual ~JobSystem() = default;

  // The user's temporary folder.
  virtual std::string TempFolder() = 0;
  // No only when the system reports that path does not exist; any other
  // outcome (access denied, say) answers yes.
  virtual bool isExistFile(const std::string& path) = 0;
  // Writes bytes as a new file at folder\name unless something exists there.
  virtual tessel::Result<void> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                                std::span<const unsigned char> bytes) = 0;
  virtual tessel::Result<void> CreateFolder(const std::string& path) = 0;
  virtual tessel::Result<void> RemoveFile(const std::string& path) = 0;
  // Stores the body of a GET of url at path (created or truncated).
  virtual tessel::Result<void> DownloadFile(const std::string& path, const std::string& url) = 0;
  // Runs program with arguments, window hidden, and waits for it; its
  // outcome is ignored.
  virtual void execCommandRun(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Opens folder in the system's file explorer, not waited for.
  virtual void OpenFolder(const std::string& folder) = 0;
  // Shows a notice with no owner; blocks the calling thread until dismissed.
  virtual void ShowNotice(std::string_view text) = 0;
  // Runs work on a new thread that nobody waits for.
  virtual void StartWorker(std::function<void()> work) = 0;
};

// What the job needs of the downloader window.
class JobView {
 public:
  virtual ~JobView() = default;

  // Queues a step onto the user-interface thread (any thread).
  virtual void Queue(std::function<void()> step) = 0;
  // The save folder: the line edit's current text (any thread).
  virtual std::string SaveFolder() = 0;

  // The rest run on the user-interface thread only.
  virtual void SetStatus(std::string_view text) = 0;
  // Disables the change-folder button, then the start button.
  virtual void DisableButtons() = 0;
  // Enables the change-folder button, then the start button.
  virtual void EnableButtons() = 0;
  // Whether the open-folder check box is checked.
  virtual bool OpenFolderChecked() = 0;
  // Closes the main window (whose closing ends the process).
  virtual void CloseWindow() = 0;
};

// The start button's handler (user-interface thread): writes the archiver
// afresh, disables the buttons and starts the worker. When the archiver
// cannot be written it shows archiverMissingNotice and starts nothing.
// The worker shares the ownership of system and view with the caller.
void StartDownloadJob(const DownloadInfo& info, std::span<const unsigned char> archiverImage,
                      std::shared_ptr<JobSystem> system, std::shared_ptr<JobView> view);

// The worker's steps (worker thread). On a failed part it shows
// downloadFailedNotice, queues the buttons' enabling and ends, leaving the
// files written so far.
void RunDownloadWorker(const DownloadInfo& info, const std::string& archiverPath, std::shared_ptr<JobSystem> system,
                       std::shared_ptr<JobView> view);

}  // namespace app
