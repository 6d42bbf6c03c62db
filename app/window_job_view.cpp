#include "app/window_job_view.h"

#include "sysbind/user32.h"
#include "sysbind/undef_macros.h"
#include "tessel/checkbox.h"
#include "tessel/label.h"
#include "tessel/pushbutton.h"
#include "tessel/windowtext.h"

namespace app {

void WindowJobView::Queue(std::function<void()> step) { widgets.mainWindow->Synchronize(std::move(step)); }

std::string WindowJobView::SaveFolder() { return tessel::windowText(widgets.saveFolderEdit); }

void WindowJobView::SetStatus(std::string_view text) { (void)widgets.status->SetText(text); }

void WindowJobView::DisableButtons() {
  widgets.changeFolder->SetEnabled(false);
  if (widgets.start) widgets.start->SetEnabled(false);
}

void WindowJobView::EnableButtons() {
  widgets.changeFolder->SetEnabled(true);
  if (widgets.start) widgets.start->SetEnabled(true);
}

bool WindowJobView::OpenFolderChecked() {
  return sysbind::SendMessage(widgets.openFolder->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowJobView::CloseWindow() { (void)sysbind::SendMessage(widgets.mainWindow->Handle(), WM_CLOSE, 0, 0); }

}  // namespace app
