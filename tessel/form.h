// Form: a top-level window that hosts widgets, runs the message loop of its
// thread and feeds its own layout performer. This header holds the interface
// every form implements; FormBase (formbase.h) is the common implementation.
//
// Threads: a form lives on the thread that created it; only the Window
// operations documented as such (Handle, Synchronize) may be called from others.
#pragma once

#include "tessel/event.h"
#include "tessel/result.h"
#include "tessel/window.h"

namespace tessel {

class FormBase;

class Form : public virtual Window, public PublishObserver {
 public:
  // The form's common implementation, or null for a form that has none.
  virtual FormBase* AsFormBase() noexcept = 0;
  // The form's own set-up, run by window creation once the native window exists.
  virtual Result<void> init() = 0;

  // Makes the form visible with a proposed size.
  virtual void Show() = 0;
  // Show-time set-up, then the message loop; returns the loop's exit code.
  virtual int Run() = 0;
  // Asks the form to close (WM_CLOSE); closing handlers may cancel.
  virtual Result<void> Close() = 0;

  // Raised on WM_CLOSE with a cancel flag and the reason; see CloseEvent.
  virtual CloseEvent& Closing() = 0;
  virtual tessel::Event& Activating() = 0;
  virtual tessel::Event& Deactivating() = 0;
  // Raised by Run before the message loop starts.
  virtual tessel::Event& Starting() = 0;
  virtual tessel::Event& TitleChanged() = 0;
  virtual tessel::Event& IconChanged() = 0;

  // The form side of RequestLayout (windowbase.h):
  // the number of events being handled while this form is its group's active form;
  virtual int inProgressEventCount() const = 0;
  // starts a layout pass now; false when none could be handed to the performer;
  virtual bool startLayout() = 0;
  // or marks one to start when the outermost event in progress finishes.
  virtual void scheduleLayout() = 0;
};

}  // namespace tessel
