#include "app/downloader_window.h"

#include <cstdlib>
#include <memory>

#include "app/archiver_image.h"
#include "app/job_system_win.h"
#include "app/tessel_wrap.h"
#include "app/window_job_view.h"
#include "tessel/checkbox.h"
#include "tessel/icon.h"
#include "tessel/label.h"
#include "tessel/lineedit.h"
#include "tessel/mainwindow.h"
#include "tessel/pushbutton.h"
#include "tessel/startuptrace.h"

namespace app {

namespace {

const char startPrompt[] = "'다운로드 시작' 버튼을 클릭하시면 다운로드가 시작됩니다.";

// Disposes of the window icon on every way out of the window's run.
struct IconOwner {
  std::shared_ptr<tessel::Icon> icon;
  ~IconOwner() {
    if (icon) icon->Dispose();
  }
};

}  // namespace

void RunDownloaderWindow(const std::string& saveFolder, const DownloadInfo& info, const TransferLimits& limits) {
  IconOwner icon{GetTesselIcon()};
  tessel::TraceStartupStep("icon loaded");
  const std::string title = info.Title + " v" + info.Ver + " (" + "64비트" + ")";
  WinResMgr builder(title, 500, 120, icon.icon);
  if (!builder.Window()) return;

  // What the job reaches; the start button is filled in once it exists.
  DownloaderWidgets widgets;
  widgets.mainWindow = builder.Window();

  // First row: the save folder.
  builder.HSplit();
  builder.Label("저장경로:");
  tessel::LineEdit* saveFolderEdit = builder.LineEdit(true);
  if (saveFolderEdit) {
    (void)saveFolderEdit->SetText(saveFolder);
    widgets.saveFolderEdit = saveFolderEdit->Handle();
  }
  builder.EndSplit();

  widgets.status = builder.LabelCenter(startPrompt);
  widgets.openFolder = builder.CheckBox("다운로드 완료후 저장경로 열기", true, [] {});

  // Second row: the buttons. The view is made once the start button exists.
  auto system = std::make_shared<WindowsJobSystem>(limits);
  auto viewHolder = std::make_shared<std::shared_ptr<WindowJobView>>();
  builder.HSplit();
  tessel::MainWindow* mainWindow = builder.Window();
  widgets.changeFolder = builder.PushButton("경로변경", [saveFolderEdit, mainWindow] {
    const std::string path = GetSavePath(mainWindow);
    if (!path.empty() && saveFolderEdit) (void)saveFolderEdit->SetText(path);
  });
  widgets.start = builder.PushButton("다운로드 시작", [&info, system, viewHolder] {
    // A program without its archiver cannot unpack: the same notice as an unwritable one.
    tessel::Result<std::span<const unsigned char>> image = ArchiverImage();
    if (!image) return system->ShowNotice(archiverMissingNotice);
    StartDownloadJob(info, *image, system, *viewHolder);
  });
  builder.EndSplit();
  *viewHolder = std::make_shared<WindowJobView>(widgets);

  builder.FocusWhenShown(widgets.changeFolder);
  // Every normal run ends here: the user closes the window, or the completed job does.
  builder.Window()->Closing().Attach([](bool*, tessel::CloseReason) { std::_Exit(1); });
  tessel::TraceStartupStep("closing handler");
  builder.StartForeground();
}

}  // namespace app
