// The DPI of the screen and of device contexts.
#pragma once

#include "sysbind/win32.h"

namespace tessel {

// The screen's vertical DPI (LOGPIXELSY of the screen's device context).
int screenDPI();

// The DPI that belongs to a device context: its window's DPI when it paints a
// window, else the context's own LOGPIXELSX.
int dpiForHDC(HDC hdc);

}  // namespace tessel
