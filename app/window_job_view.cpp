/*
 * Connects a job to the main window's widgets. Each method checks its widget pointer first and,
 * when the widget is absent, does nothing or returns an empty or false value. Queue hands a step
 * to the main window's Synchronize. ShowProgress maps the job's progress state onto the taskbar
 * indicator.
 */
#include "app/window_job_view.h"

#include "sysbind/user32.h"
#include "sysbind/undef_macros.h"
#include "tessel/checkbox.h"
#include "tessel/formbase.h"
#include "tessel/label.h"
#include "tessel/progressindicator.h"
#include "tessel/pushbutton.h"
#include "tessel/windowtext.h"

namespace app {

void WindowJobView::Queue(std::function<void()> step) {
  if (widgets.mainWindow) widgets.mainWindow->Synchronize(std::move(step));
}

std::string WindowJobView::SaveFolder() {
  return widgets.saveFolderEdit ? tessel::windowText(widgets.saveFolderEdit) : std::string();
}

void WindowJobView::SetStatus(std::string_view text) {
  if (widgets.status) (void)widgets.status->SetText(text);
}

void WindowJobView::setButtonsEnabled(bool enabled) {
  if (widgets.changeFolder) widgets.changeFolder->SetEnabled(enabled);
  if (widgets.start) widgets.start->SetEnabled(enabled);
}

void WindowJobView::DisableButtons() { setButtonsEnabled(false); }

void WindowJobView::EnableButtons() { setButtonsEnabled(true); }

bool WindowJobView::OpenFolderChecked() {
  // Reads the check state straight from the control with BM_GETCHECK. Only BST_CHECKED counts, so
  // an indeterminate state reads as unchecked.
  return widgets.openFolder && sysbind::SendMessage(widgets.openFolder->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowJobView::ShowProgress(const ProgressShown& progress) {
  tessel::ProgressIndicator* indicator = widgets.mainWindow ? widgets.mainWindow->progressIndicator() : nullptr;
  if (!indicator) return;  // no taskbar button (yet): nothing to show it on
  using State = ProgressShown::State;
  switch (progress.state) {
    case State::None:
      (void)indicator->SetState(tessel::PIState::PINoProgress);
      return;
    case State::Indeterminate:
      (void)indicator->SetState(tessel::PIState::PIIndeterminate);
      return;
    case State::Normal:
    case State::Error:
      (void)indicator->SetTotal(progressUnits);
      (void)indicator->SetCompleted(progress.completed);
      (void)indicator->SetState(progress.state == State::Error ? tessel::PIState::PIError : tessel::PIState::PINormal);
      return;
  }
}

void WindowJobView::CloseWindow() {
  // WM_CLOSE is sent rather than posted, so the window's close handling runs before this returns.
  if (widgets.mainWindow) (void)sysbind::SendMessage(widgets.mainWindow->Handle(), WM_CLOSE, 0, 0);
}

}  // namespace app
