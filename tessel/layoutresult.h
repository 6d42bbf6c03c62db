// What a layout pass hands back to the UI thread: per container, the new
// bounds of its children. Results carry window handles only, never items, so
// they stay valid after the pass's item tree is gone and can be applied
// (one deferred window positioning per container) without the pass.
#pragma once

#include <vector>

#include "tessel/geometry.h"
#include "tessel/windowhandle.h"

namespace tessel {

// A child window and its bounds, in pixels, relative to its container's client area.
struct LayoutResultWindow {
  WindowHandle Handle = 0;  // zero for items without a window (spacers)
  Rectangle Bounds;
  friend bool operator==(const LayoutResultWindow&, const LayoutResultWindow&) = default;
};

// One container's placed children, in the order its layout placed them.
struct LayoutResult {
  WindowHandle container = 0;
  std::vector<LayoutResultWindow> items;
  friend bool operator==(const LayoutResult&, const LayoutResult&) = default;
};

}  // namespace tessel
