// The downloader window: built with WinResMgr, wired to the download job,
// run until the process ends (closing the window ends it with status 1).
#pragma once

#include <string>

#include "app/download_info.h"
#include "app/https_download.h"

namespace app {

// Builds and runs the window for the save folder and the manifest; returns
// only if the message loop ever ends. Downloads give up on a server that
// stops moving as limits say.
void RunDownloaderWindow(const std::string& saveFolder, const DownloadInfo& info, const TransferLimits& limits = {});

}  // namespace app
