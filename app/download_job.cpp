#include "app/download_job.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Why a name cannot be joined to a folder: it could leave it.
tessel::Result<void> checkPlainName(std::string_view what, const std::string& name) {
  if (IsPlainFileName(name)) return tessel::Ok();
  return tessel::newError(std::string(what) + " is not a plain file name: \"" + name + "\"");
}

// One run of the worker: its values, and the failure and progress steps it queues.
class Run {
 public:
  Run(const DownloadInfo& info, std::shared_ptr<HeldFile> archiver, std::span<const unsigned char> archiverImage,
      std::shared_ptr<JobSystem> system, std::shared_ptr<JobView> view)
      : info(info), archiver(std::move(archiver)), archiverImage(archiverImage), system(std::move(system)),
        view(std::move(view)) {}

  void operator()();

 private:
  tessel::Result<void> downloadParts();
  tessel::Result<unsigned long> runArchiver(std::string& errorTail);
  void show(const ProgressShown& progress);
  void fail(std::string_view notice, const FailureRecord& failure);
  // The record of a failure not tied to one part.
  static FailureRecord runFailure(std::string cause) { return {"-", "-", std::move(cause)}; }
  void setStatus(std::string text) {
    view->Queue([view = view, text = std::move(text)] { view->SetStatus(text); });
  }

  const DownloadInfo& info;
  std::shared_ptr<HeldFile> archiver;
  std::span<const unsigned char> archiverImage;
  std::shared_ptr<JobSystem> system;
  std::shared_ptr<JobView> view;
  std::string outputFolder;  // as the user named it: for the failure log only
  std::shared_ptr<HeldFolder> heldOutput;  // for the whole run: no link can take its place
  std::size_t partsStarted = 0;
  std::vector<std::shared_ptr<HeldFile>> parts;  // held from their download until the unpacking ends
  ProgressShown shown;  // last progress queued
};

void Run::operator()() {
  // Make the output folder under the save folder; a failure shows at the first part.
  const std::string folderName = OutputFolderName(info);
  if (tessel::Result<void> named = checkPlainName("output folder", folderName); !named)
    return fail(downloadFailedNotice, runFailure(named.error().Message()));
  const std::string saveFolder = view->SaveFolder();
  outputFolder = JoinPath(saveFolder, folderName);
  // The folder is held from here on; one that is a link (planted by anyone) is refused.
  tessel::Result<std::shared_ptr<HeldFolder>> held = system->HoldFolder(saveFolder, folderName);
  if (!held) return fail(downloadFailedNotice, runFailure("output folder " + outputFolder + ": " + held.error().Message()));
  heldOutput = std::move(*held);

  // Nothing to download is a broken manifest, not a finished download.
  if (info.Link64.empty()) return fail(downloadFailedNotice, runFailure("the manifest lists no 64-bit parts"));
  if (tessel::Result<void> downloaded = downloadParts(); !downloaded) {
    const LinkInfo& part = info.Link64[partsStarted - 1];
    return fail(downloadFailedNotice, {part.Name, UrlHost(part.URL), downloaded.error().Message()});
  }

  // Unpack from the first part; the archiver finds the other volumes beside it.
  setStatus(std::string(unpackingStatus));
  show({ProgressShown::State::Indeterminate, shown.completed});
  std::string errorTail;
  const tessel::Result<unsigned long> exitCode = runArchiver(errorTail);
  (void)archiver->Remove();
  archiver.reset();  // the hold ends with the archiver's run, and the file with it
  if (!exitCode || *exitCode >= firstArchiverErrorCode) {
    std::string cause = exitCode ? "the archiver exited with " + std::to_string(*exitCode)
                                 : "the archiver did not run: " + exitCode.error().Message();
    if (!errorTail.empty()) cause += "; its last error lines: " + errorTail;
    return fail(unpackFailedNotice, {info.Link64.front().Name, "-", cause});
  }

  // Clean up through the holds; files that cannot be deleted stay.
  for (const std::shared_ptr<HeldFile>& part : parts) (void)part->Remove();
  parts.clear();
  show({ProgressShown::State::None});
  view->Queue([system = system, view = view, outputFolder = ShownPath(heldOutput->FinalPath())] {
    system->ShowNotice(completedNotice);
    if (view->OpenFolderChecked()) system->OpenFolder(outputFolder);
    view->CloseWindow();
  });
}

// Downloads every part in order; the first failure ends the loop.
tessel::Result<void> Run::downloadParts() {
  const std::size_t count = info.Link64.size();
  for (std::size_t i = 0; i < count; ++i) {
    const LinkInfo& part = info.Link64[i];
    ++partsStarted;
    setStatus(DownloadingStatus(static_cast<int>(i + 1)));
    show(PartProgress(i, count, 0, 0));
    if (tessel::Result<void> named = checkPlainName("part name", part.Name); !named) return named;
    tessel::Result<std::shared_ptr<HeldFile>> stored = system->DownloadFile(
        *heldOutput, part.Name, part.URL,
        [&](std::uint64_t received, std::optional<std::uint64_t> length) { show(PartProgress(i, count, received, length)); });
    if (!stored) return stored.error();
    parts.push_back(std::move(*stored));
    setStatus(std::string(partDownloadedStatus));
  }
  show(PartProgress(count, count, 0, 0));
  return tessel::Ok();
}

// Runs the held archiver once its bytes are the carried image's. It is
// started by its final path, which names the held file itself whatever the
// temporary folder's path passes through, and handed the held output
// folder's and first part's final paths, never the save folder's path.
tessel::Result<unsigned long> Run::runArchiver(std::string& errorTail) {
  tessel::Result<std::string> finalPath = archiver->FinalPath();
  if (!finalPath) return finalPath.error();
  tessel::Result<bool> same = archiver->HoldsExactly(archiverImage);
  if (!same) return same.error();
  if (!*same) return tessel::newError("the archiver file is not the carried archiver: " + *finalPath);
  return system->execCommandRun(*finalPath, {"x", "-y", "-o" + heldOutput->FinalPath(), parts.front()->Path()},
                                errorTail);
}

// Queues the progress unless the button already shows it.
void Run::show(const ProgressShown& progress) {
  if (progress == shown) return;
  shown = progress;
  view->Queue([view = view, progress] { view->ShowProgress(progress); });
}

// Logs why, shows notice from the worker, then enables the buttons again; the
// files stay. The hold on the archiver ends first, so that a click as soon as
// the buttons are enabled can replace the file.
void Run::fail(std::string_view notice, const FailureRecord& failure) {
  show({ProgressShown::State::Error, shown.completed});
  parts.clear();  // the parts stay, unheld
  heldOutput.reset();  // the user may move or delete the folder while the notice shows
  system->LogFailure(failure);
  system->ShowNotice(notice);
  archiver.reset();
  view->Queue([view = view] { view->EnableButtons(); });
}

}  // namespace

std::string FailureLine(const FailureRecord& failure) {
  std::string line = failure.part + " | " + failure.host + " | " + failure.cause;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

std::string UrlHost(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  // A user name and password stay out of the log.
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  return rest.empty() ? "-" : std::string(rest);
}

std::string LastLines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  std::string joined;
  for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    if (!joined.empty()) joined += " / ";
    joined += lines[i];
  }
  return joined;
}

std::string DownloadingStatus(int n) {
  char text[64];
  std::snprintf(text, sizeof text, "%d 번째 파일을 다운로드 중입니다..", n);
  return text;
}

std::string OutputFolderName(const DownloadInfo& info) {
  return info.Outputprefix + "(" + info.Ver + ")" + "_" + "64비트";
}

std::string ShownPath(std::string_view finalPath) {
  if (finalPath.starts_with("\\\\?\\UNC\\")) return "\\\\" + std::string(finalPath.substr(8));
  if (finalPath.starts_with("\\\\?\\")) return std::string(finalPath.substr(4));
  return std::string(finalPath);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !isSeparator(joined.back())) joined += '\\';
  joined += name;
  return joined;
}

namespace {
// Whether Windows takes name for a device: the part before the first dot,
// blanks at its end dropped, is CON, PRN, AUX, NUL, COM1-COM9 or LPT1-LPT9
// (also with the superscript digits ¹ ² ³), in any case.
bool isDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}
}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  if (isDeviceName(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return isSeparator(c) || c == ':'; });
}

namespace {
// done of count as progress units.
std::uint32_t units(std::size_t done, std::size_t count) {
  return static_cast<std::uint32_t>(done * progressUnits / count);
}
}  // namespace

ProgressShown PartProgress(std::size_t index, std::size_t count, std::uint64_t received,
                           std::optional<std::uint64_t> length) {
  if (count == 0) return {ProgressShown::State::Normal, progressUnits};
  // While the length is unknown the button keeps the share of the parts done.
  if (!length) return {ProgressShown::State::Indeterminate, units(std::min(index, count), count)};
  // The part's share, in floating point: lengths may exceed what a product of integers holds.
  const double share = *length == 0 ? 0.0 : static_cast<double>(std::min(received, *length)) / static_cast<double>(*length);
  const double done = (static_cast<double>(std::min(index, count)) + share) / static_cast<double>(count);
  return {ProgressShown::State::Normal, static_cast<std::uint32_t>(done * progressUnits)};
}

void StartDownloadJob(const DownloadInfo& info, std::span<const unsigned char> archiverImage,
                      std::shared_ptr<JobSystem> system, std::shared_ptr<JobView> view) {
  // Write the archiver afresh into a folder of its own: a file already in the
  // temporary folder may be another program's, and is left alone.
  const auto missing = [&](const std::string& cause) {
    system->LogFailure({"-", "-", cause});
    system->ShowNotice(archiverMissingNotice);
  };
  tessel::Result<std::string> tempFolder = system->TempFolder();
  if (!tempFolder) return missing("no temporary folder: " + tempFolder.error().Message());
  tessel::Result<std::shared_ptr<HeldFile>> archiver =
      system->ExtractEmbedFile(*tempFolder, std::string(archiverName), archiverImage);
  if (!archiver) return missing("the archiver cannot be written in " + *tempFolder + ": " + archiver.error().Message());

  view->DisableButtons();
  // The worker takes the hold over, so that it ends with the archiver's run.
  system->StartWorker([info, archiver = std::move(*archiver), archiverImage, system, view]() mutable {
    RunDownloadWorker(info, std::move(archiver), archiverImage, system, view);
  });
}

void RunDownloadWorker(const DownloadInfo& info, std::shared_ptr<HeldFile> archiver,
                       std::span<const unsigned char> archiverImage, std::shared_ptr<JobSystem> system,
                       std::shared_ptr<JobView> view) {
  Run(info, std::move(archiver), archiverImage, std::move(system), std::move(view))();
}

}  // namespace app
