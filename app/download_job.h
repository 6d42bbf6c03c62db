// The download-and-unpack job: what the start button sets going. It writes
// the carried archiver to the temporary folder, downloads every 64-bit part
// into a new output folder under the chosen save folder, has the archiver
// unpack them, deletes the parts and the archiver, and reports completion.
// A run succeeds only when every part arrived whole with a 2xx answer and the
// archiver, byte for byte the carried image, exited without error; any other
// outcome shows a failure notice, keeps the downloaded parts and enables the
// buttons again.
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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
inline constexpr std::string_view unpackFailedNotice = "압축해제 실패";
inline constexpr std::string_view completedNotice = "다운로드를 완료하였습니다.";
inline constexpr std::string_view partDownloadedStatus = "파일 다운로드 완료..";
inline constexpr std::string_view unpackingStatus = "압축해제중..";
inline constexpr std::string_view archiverName = "7za.exe";

// The lowest exit code with which the archiver reports an error (1 is a warning).
inline constexpr unsigned long firstArchiverErrorCode = 2;

// "<n> 번째 파일을 다운로드 중입니다.." for the 1-based part number n.
std::string DownloadingStatus(int n);
// The output folder's name: prefix "(" version ")" "_64비트", e.g. "P(0.55)_64비트".
std::string OutputFolderName(const DownloadInfo& info);
// A final path ("\\?\C:\x", "\\?\UNC\server\share") as people and the
// file explorer write it ("C:\x", "\\server\share"); other paths as they are.
std::string ShownPath(std::string_view finalPath);
// folder and name joined with one backslash (none added after a trailing separator).
std::string JoinPath(std::string_view folder, std::string_view name);
// Whether a name (of a part, or of the output folder) is a plain file name,
// which cannot leave the folder it is joined to: not empty, no separators, no
// drive, not "." or "..", and no trailing dot or blank (which Windows drops,
// so that ".. " would name the parent); nor a name Windows reserves for a
// device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, also with an
// extension), which would open the device instead of a file in the folder.
bool IsPlainFileName(std::string_view name);

// The run's progress as the taskbar button shows it: a share of
// progressUnits over all parts, or indeterminate while a part's length is
// unknown (or while unpacking), with the share known so far.
inline constexpr std::uint32_t progressUnits = 1000;
struct ProgressShown {
  enum class State { None, Indeterminate, Normal, Error };
  State state = State::None;
  std::uint32_t completed = 0;  // of progressUnits
  friend bool operator==(const ProgressShown&, const ProgressShown&) = default;
};
// The progress with `index` of `count` parts done and the next one at
// received of length bytes (length unknown: indeterminate).
ProgressShown PartProgress(std::size_t index, std::size_t count, std::uint64_t received,
                           std::optional<std::uint64_t> length);

// What a download reports as it goes: the bytes received so far and, once
// the server said, the body's length.
using DownloadProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> length)>;

// A folder the job opened and holds, so that nobody can rename, delete or
// replace it (by a link, say) until the hold ends (when this object is
// destroyed). Everything the job does in it goes through the hold.
class HeldFolder {
 public:
  virtual ~HeldFolder() = default;
  // The folder's path with every link resolved, taken once when it was
  // opened: what a child process is handed, so that a link re-pointed later
  // cannot send it elsewhere.
  virtual const std::string& FinalPath() const = 0;
};

// Why a run failed, as the failure log keeps it: the part (or "-"), the host
// it came from (or "-") and the cause in words.
struct FailureRecord {
  std::string part;
  std::string host;
  std::string cause;
  friend bool operator==(const FailureRecord&, const FailureRecord&) = default;
};
// The record as the log line's text after its time: "part | host | cause",
// with line breaks and other control characters shown as blanks.
std::string FailureLine(const FailureRecord& failure);
// The host of an address, with its port if given, without any user name or
// password; "-" when the address names none.
std::string UrlHost(std::string_view url);

// The last count lines of text that hold more than blanks, joined with " / "
// (what the log keeps of the archiver's error stream).
std::string LastLines(std::string_view text, std::size_t count);

// A file the job wrote and holds open, so that nobody can change, rename or
// delete it until the hold ends (when this object is destroyed).
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // Where it was written (a part: its held folder's final path and its name).
  virtual const std::string& Path() const = 0;
  // Whether the file holds exactly these bytes, read back through the hold.
  virtual tessel::Result<bool> HoldsExactly(std::span<const unsigned char> bytes) = 0;
  // The path that names exactly the held file, asked of the hold itself: no
  // link or junction left in it, so that starting it starts this file even
  // when a folder of Path() was re-pointed since it was written.
  virtual tessel::Result<std::string> FinalPath() = 0;
  // Ends the hold and deletes the file through it (never through a path,
  // which may lead elsewhere by then). Nothing else may be asked afterwards.
  virtual tessel::Result<void> Remove() = 0;
};

// What the job needs of the system.
class JobSystem {
 public:
  virtual ~JobSystem() = default;

  // The user's temporary folder; an error when the system names none.
  virtual tessel::Result<std::string> TempFolder() = 0;
  // Writes bytes as name into a new folder of the program's own under
  // folder, which only administrators may change, and holds both; removing
  // the file removes that folder too. Whatever is already in folder (another
  // program's file of that name, say) is left alone. An error when the
  // folder or the file cannot be made or the write fails (nothing is left then).
  virtual tessel::Result<std::shared_ptr<HeldFile>> ExtractEmbedFile(const std::string& folder,
                                                                     const std::string& name,
                                                                     std::span<const unsigned char> bytes) = 0;
  // Opens parent, makes the folder name in it unless it is there, and holds
  // that folder; an error when it is a link, junction or other reparse point
  // (nothing is then written through it) or cannot be made or opened.
  virtual tessel::Result<std::shared_ptr<HeldFolder>> HoldFolder(const std::string& parent, const std::string& name) = 0;
  // Stores the body of a GET of url as name in folder (created or truncated
  // first, through the hold, never by a path) and holds the part from then
  // on, so that nobody can write or delete it until the hold ends. Succeeds
  // only on a 2xx answer whose body arrived whole; reports progress on the
  // calling thread as it goes. A link or reparse point as name is refused,
  // and nothing is written through it. On failure the file stays, unheld.
  virtual tessel::Result<std::shared_ptr<HeldFile>> DownloadFile(HeldFolder& folder, const std::string& name,
                                                                 const std::string& url,
                                                                 const DownloadProgress& progress) = 0;
  // Runs program with arguments, window hidden, waits for it and returns
  // its exit code; an error when it cannot be started or waited for. The
  // last lines it wrote to its error stream are left in errorTail.
  virtual tessel::Result<unsigned long> execCommandRun(const std::string& program,
                                                       const std::vector<std::string>& arguments,
                                                       std::string& errorTail) = 0;
  // Opens folder in the system's file explorer, not waited for.
  virtual void OpenFolder(const std::string& folder) = 0;
  // Shows a notice with no owner; blocks the calling thread until dismissed.
  virtual void ShowNotice(std::string_view text) = 0;
  // Appends one line for failure, with the local time, to the failure log;
  // a log that cannot be written is left out (the notice still shows).
  virtual void LogFailure(const FailureRecord& failure) = 0;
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
  // Shows the run's progress on the window's taskbar button.
  virtual void ShowProgress(const ProgressShown& progress) = 0;
  // Closes the main window (whose closing ends the process).
  virtual void CloseWindow() = 0;
};

// The start button's handler (user-interface thread): writes the archiver
// afresh into a folder of its own under the temporary folder and holds it,
// disables the buttons and starts the worker. When the temporary folder is
// unknown or the archiver cannot be written, it logs why, shows
// archiverMissingNotice and starts nothing.
// archiverImage must outlive the worker (it is the program's own resource).
// The worker shares the ownership of system and view with the caller.
void StartDownloadJob(const DownloadInfo& info, std::span<const unsigned char> archiverImage,
                      std::shared_ptr<JobSystem> system, std::shared_ptr<JobView> view);

// The worker's steps (worker thread). A failed part, or an output folder
// that is a link or cannot be held, shows downloadFailedNotice; an archiver
// that cannot start, is not the carried image or exits with an error shows
// unpackFailedNotice. Either way the failure's reason is logged first, the
// buttons are enabled again and the downloaded parts stay.
void RunDownloadWorker(const DownloadInfo& info, std::shared_ptr<HeldFile> archiver,
                       std::span<const unsigned char> archiverImage, std::shared_ptr<JobSystem> system,
                       std::shared_ptr<JobView> view);

}  // namespace app
