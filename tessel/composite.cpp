#include "tessel/composite.h"

namespace tessel {

Result<Owned<Composite>> NewComposite(Window* parent) { return NewCompositeWithStyle(parent, 0); }

Result<Owned<Composite>> NewCompositeWithStyle(Window* parent, DWORD style) {
  Owned<Composite> composite(new Composite());
  composite->SetPersistent(true);
  if (Result<void> made =
          InitWidget(composite.get(), parent, compositeWindowClass, style | WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT);
      !made)
    return made.error();
  return composite;
}

}  // namespace tessel
