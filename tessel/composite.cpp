/*
 * Makes composites: each is persistent, created as a visible child control parent, and then given
 * the shared null brush so that it draws transparent.
 */
#include "tessel/composite.h"

#include "tessel/brush.h"

namespace tessel {

Result<Owned<Composite>> NewComposite(Window* parent) { return NewCompositeWithStyle(parent, 0); }

Result<Owned<Composite>> NewCompositeWithStyle(Window* parent, DWORD style) {
  Owned<Composite> composite(new Composite());
  composite->SetPersistent(true);
  if (Result<void> made =
          InitWidget(composite.get(), parent, compositeWindowClass, style | WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT);
      !made)
    return made.error();
  composite->SetBackground(sharedNullBrush());
  return composite;
}

}  // namespace tessel
