#include "app/download_job.h"

#include <cstdio>

namespace app {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Why a part cannot be stored: its name could leave the output folder.
tessel::Result<void> checkPartName(const LinkInfo& part) {
  if (IsPlainFileName(part.Name)) return tessel::Ok();
  return tessel::newError("part name is not a plain file name: \"" + part.Name + "\"");
}

}  // namespace

std::string DownloadingStatus(int n) {
  char text[64];
  std::snprintf(text, sizeof text, "%d 번째 파일을 다운로드 중입니다..", n);
  return text;
}

std::string OutputFolderName(const DownloadInfo& info) {
  return info.Outputprefix + "(" + info.Ver + ")" + "_" + "64비트";
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !isSeparator(joined.back())) joined += '\\';
  joined += name;
  return joined;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (isSeparator(c) || c == ':') return false;
  return true;
}

void StartDownloadJob(const DownloadInfo& info, std::span<const unsigned char> archiverImage,
                      std::shared_ptr<JobSystem> system, std::shared_ptr<JobView> view) {
  // Write the archiver afresh: an old copy may be another program's.
  const std::string tempFolder = system->TempFolder();
  const std::string archiverPath = JoinPath(tempFolder, archiverName);
  if (system->isExistFile(archiverPath)) (void)system->RemoveFile(archiverPath);
  if (!system->ExtractEmbedFile(tempFolder, std::string(archiverName), archiverImage)) {
    system->ShowNotice(archiverMissingNotice);
    return;
  }

  view->DisableButtons();
  system->StartWorker([info, archiverPath, system, view] { RunDownloadWorker(info, archiverPath, system, view); });
}

void RunDownloadWorker(const DownloadInfo& info, const std::string& archiverPath, std::shared_ptr<JobSystem> system,
                       std::shared_ptr<JobView> view) {
  // Make the output folder under the save folder; a failure shows at the first part.
  const std::string outputFolder = JoinPath(view->SaveFolder(), OutputFolderName(info));
  if (!system->isExistFile(outputFolder)) (void)system->CreateFolder(outputFolder);

  auto fail = [&] {
    system->ShowNotice(downloadFailedNotice);
    view->Queue([view] { view->EnableButtons(); });
  };
  // Nothing to download is a broken manifest, not a finished download.
  if (info.Link64.empty()) return fail();

  // Download every part in order.
  std::vector<std::string> partPaths;
  for (std::size_t i = 0; i < info.Link64.size(); ++i) {
    const LinkInfo& part = info.Link64[i];
    const std::string partPath = JoinPath(outputFolder, part.Name);
    partPaths.push_back(partPath);
    view->Queue([view, n = static_cast<int>(i + 1)] { view->SetStatus(DownloadingStatus(n)); });
    tessel::Result<void> stored = checkPartName(part);
    if (stored) stored = system->DownloadFile(partPath, part.URL);
    if (!stored) return fail();
    view->Queue([view] { view->SetStatus(partDownloadedStatus); });
  }

  // Unpack from the first part; the archiver finds the other volumes beside it.
  view->Queue([view] { view->SetStatus(unpackingStatus); });
  system->execCommandRun(archiverPath, {"x", "-y", "-o" + outputFolder, partPaths.front()});

  // Clean up; files that cannot be deleted stay.
  (void)system->RemoveFile(archiverPath);
  for (const std::string& partPath : partPaths) (void)system->RemoveFile(partPath);

  view->Queue([system, view, outputFolder] {
    system->ShowNotice(completedNotice);
    if (view->OpenFolderChecked()) system->OpenFolder(outputFolder);
    view->CloseWindow();
  });
}

}  // namespace app
