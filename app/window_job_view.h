// The download job's view of the downloader window: status texts, the two
// buttons, the check box, the save-folder field and the taskbar button's
// progress, reached as the job requires (steps queued onto the
// user-interface thread with the main window's Synchronize; the save folder
// read by window message).
//
// Ownership: the widgets belong to the process entry and live until the
// process ends (closing the window ends it), so the view only points at
// them; it keeps its own copy of the pointers, since a worker may outlive
// the entry's stack frame. Any of them may be null (the builder reports no
// errors), and the view then leaves that widget out.
#pragma once

#include "app/download_job.h"
#include "sysbind/win32.h"

namespace tessel {
class CheckBox;
class FormBase;
class Label;
class PushButton;
}  // namespace tessel

namespace app {

struct DownloaderWidgets {
  tessel::FormBase* mainWindow = nullptr;
  HWND saveFolderEdit = nullptr;
  tessel::Label* status = nullptr;
  tessel::CheckBox* openFolder = nullptr;
  tessel::PushButton* changeFolder = nullptr;
  tessel::PushButton* start = nullptr;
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
  // On the form's taskbar progress indicator, once the taskbar button exists.
  void ShowProgress(const ProgressShown& progress) override;
  // Sends WM_CLOSE to the main window.
  void CloseWindow() override;

 private:
  void setButtonsEnabled(bool enabled);

  const DownloaderWidgets widgets;
};

}  // namespace app
