// A native window handle as an opaque integer, so that platform-neutral code
// (the layout engine) can carry handles without the Windows headers. Zero
// means "no window".
#pragma once

#include <cstdint>

namespace tessel {

using WindowHandle = std::uintptr_t;

}  // namespace tessel
