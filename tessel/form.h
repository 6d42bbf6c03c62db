// Form: a top-level window that hosts widgets. This header holds what the
// window core needs of a form (creation, layout requests, the active form's
// event bookkeeping); the form module completes it with FormBase, the message
// loop and the form events.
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

  // The form side of RequestLayout (windowbase.h):
  // the number of events being handled while this form is its group's active form;
  virtual int inProgressEventCount() const = 0;
  // starts a layout pass now; false when none could be handed to the performer;
  virtual bool startLayout() = 0;
  // or marks one to start when the outermost event in progress finishes.
  virtual void scheduleLayout() = 0;
};

}  // namespace tessel
