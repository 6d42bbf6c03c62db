// The taskbar progress indicator: a form's handle on its window's taskbar
// button, through the system's taskbar-list object (ITaskbarList3). A form
// makes one when the system announces the button ("TaskbarButtonCreated").
//
// Ownership: the indicator holds one reference on the taskbar-list object and
// releases it when destroyed; its form destroys it before the window (and
// with it the thread's OLE) goes. Threads: the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sysbind/com.h"
#include "tessel/result.h"

namespace tessel {

class Icon;

// The progress state shown on the button (the system's TBPFLAG values).
enum class PIState : int {
  PINoProgress = 0,
  PIIndeterminate = 1,
  PINormal = 2,
  PIError = 4,
  PIPaused = 8,
};

class ProgressIndicator {
 public:
  // Takes over one reference on taskbarList3 (not null) for hwnd's button.
  ProgressIndicator(HWND hwnd, ITaskbarList3* taskbarList3) noexcept : hwnd_(hwnd), taskbarList3_(taskbarList3) {}
  ~ProgressIndicator();
  ProgressIndicator(const ProgressIndicator&) = delete;
  ProgressIndicator& operator=(const ProgressIndicator&) = delete;

  // Shows icon (null: none) over the button with an accessible description;
  // a description holding a NUL character is sent empty. On failure
  // ("ITaskbarList3.SetOverlayIcon") the stored overlay stays as it was.
  Result<void> SetOverlayIcon(std::shared_ptr<Icon> icon, std::string_view description);
  // The overlay last set, and its description.
  const std::shared_ptr<Icon>& OverlayIcon() const noexcept { return overlayIcon_; }
  const std::string& OverlayIconDescription() const noexcept { return overlayIconDescription_; }
  // Sets the stored overlay again (after a DPI change: the icon's handle for the new DPI).
  Result<void> reapplyOverlayIcon();

  // Progress as completed of total, shown on the button; errors "ITaskbarList3.SetProgressValue".
  std::uint32_t Completed() const noexcept { return completed_; }
  Result<void> SetCompleted(std::uint32_t completed);
  std::uint32_t Total() const noexcept { return total_; }
  Result<void> SetTotal(std::uint32_t total);
  // The state of the progress bar; error "ITaskbarList3.SetProgressState".
  PIState State() const noexcept { return state_; }
  Result<void> SetState(PIState state);

 private:
  Result<void> showProgressValue();

  const HWND hwnd_;
  ITaskbarList3* const taskbarList3_;
  std::uint32_t completed_ = 0;
  std::uint32_t total_ = 0;
  PIState state_ = PIState::PINoProgress;
  std::shared_ptr<Icon> overlayIcon_;
  std::string overlayIconDescription_;
};

// A new indicator for hwnd's taskbar button. Errors "CoGetClassObject" and
// "IClassFactory.CreateInstance" carry the failing HRESULT.
Result<std::unique_ptr<ProgressIndicator>> newTaskbarList3(HWND hwnd);

}  // namespace tessel
