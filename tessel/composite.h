// Composite: the plain container, used for a form's client area and for any
// grouping of widgets. Transparent (the shared null brush) unless given a
// background; persistent by default.
#pragma once

#include "tessel/container.h"

namespace tessel {

inline constexpr wchar_t compositeWindowClass[] = L"\\o/ Tessel_Composite_Class \\o/";

class Composite : public ContainerBase {
 public:
  ~Composite() override = default;

 private:
  friend Result<Owned<Composite>> NewCompositeWithStyle(Window* parent, DWORD style);
  Composite() = default;
};

// A composite in parent (style WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT).
Result<Owned<Composite>> NewComposite(Window* parent);
// The same with additional style bits.
Result<Owned<Composite>> NewCompositeWithStyle(Window* parent, DWORD style);

}  // namespace tessel
