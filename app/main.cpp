// The process entry: find the executable's folder, decode the carried manifest,
// then hand both to the downloader window.
#include <string>

#include "app/download_info.h"
#include "app/downloader_window.h"
#include "app/library_search.h"
#include "app/tessel_wrap.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "tessel/lasterror.h"
#include "tessel/result.h"
#include "tessel/startuptrace.h"

namespace app {

// The folder of the running executable (everything before the last separator).
tessel::Result<std::string> getCurrDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = sysbind::GetModuleFileName(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return tessel::lastError("GetModuleFileName");
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return tessel::lastError("GetModuleFileName");
    path.resize(path.size() * 2);  // cut short: try a longer buffer
  }
  std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return tessel::newError("GetModuleFileName: no folder in " + sysbind::ToUtf8(path));
  return sysbind::ToUtf8(std::wstring_view(path).substr(0, separator));
}

// How long a download may stand still. Test builds shorten it (so that a
// stalled server fails quickly); the program users get keeps the default.
TransferLimits transferLimits() {
  TransferLimits limits;
#ifdef TESSEL_TRANSFER_IDLE_MS
  limits.idleLimit = std::chrono::milliseconds(TESSEL_TRANSFER_IDLE_MS);
#endif
  return limits;
}

}  // namespace app

int main() {
  tessel::TraceStartupStep("main");
  app::RestrictLibrarySearch();  // first of all: no DLL from the program's folder
  auto folder = app::getCurrDir();
  if (!folder) {
    app::MsgBox("실행경로를 얻을 수 없습니다.");
    return 0;
  }
  auto info = app::LoadDownloadInfo();
  if (!info) {
    app::MsgBox("다운로드 정보를 해석할 수 없습니다.");
    return 0;
  }
  tessel::TraceStartupStep("manifest decoded");
  app::RunDownloaderWindow(*folder, *info, app::transferLimits());
  return 0;
}
