// The download job's view of the downloader window: status texts, the two
// buttons, the check box and the save-folder field, reached as the job
// requires (steps queued onto the user-interface thread with the main
// window's Synchronize; the save folder read by window message).
//
// Ownership: the widgets belong to the process entry and live until the
// process ends (closing the window ends it), so the view only points at them.
#pragma once

#include "app/download_job.h"
#include "sysbind/win32.h"

namespace tessel {
class CheckBox;
class Label;
class PushButton;
class Window;
}  // namespace tessel

namespace app {

struct DownloaderWidgets {
  tessel::Window* mainWindow = nullptr;
  HWND saveFolderEdit = nullptr;
  tessel::Label* status = nullptr;
  tessel::CheckBox* openFolder = nullptr;
  tessel::PushButton* changeFolder = nullptr;
  tessel::PushButton* start = nullptr;  // filled once the button exists
};

class WindowJobView : public JobView {
 public:
  explicit WindowJobView(const DownloaderWidgets& widgets) : widgets(widgets) {}

  void Queue(std::function<void()> step) override;
  // The edit's text by WM_GETTEXTLENGTH / WM_GETTEXT, answered by the UI thread.
  std::string SaveFolder() override;
  void SetStatus(std::string_view text) override;
  void DisableButtons() override;
  void EnableButtons() override;
  // BM_GETCHECK is BST_CHECKED.
  bool OpenFolderChecked() override;
  // Sends WM_CLOSE to the main window.
  void CloseWindow() override;

 private:
  const DownloaderWidgets& widgets;
};

}  // namespace app
