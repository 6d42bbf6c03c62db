/*
 * Reads DPI values from device contexts, preferring a window's own DPI when the context paints a
 * window.
 */
#include "tessel/devicedpi.h"

#include "sysbind/gdi32.h"
#include "sysbind/user32.h"
#include "tessel/windowdc.h"

namespace tessel {

int screenDPI() {
  WindowDC screen(nullptr);
  // 0 tells the caller that no screen context could be obtained.
  if (!screen) return 0;
  return sysbind::GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

int dpiForHDC(HDC hdc) {
  if (HWND window = sysbind::WindowFromDC(hdc)) return static_cast<int>(sysbind::GetDpiForWindow(window));
  return sysbind::GetDeviceCaps(hdc, LOGPIXELSX);
}

}  // namespace tessel
