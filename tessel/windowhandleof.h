// The bridge from a window object to the opaque handle that the
// platform-neutral layout engine carries (items, stretch factors, records).
#pragma once

#include "tessel/window.h"
#include "tessel/windowhandle.h"

namespace tessel {

// The window's native handle as the layout engine keys it.
inline WindowHandle handleOf(const Window& window) { return reinterpret_cast<WindowHandle>(window.Handle()); }

}  // namespace tessel
