// Small fixtures for the drawing tests: a brush user, a plain child-less
// window and (pixel_surface.h) a 32-bit top-down DIB section whose pixels a
// test can write and read. Every system call goes through sysbind, as in the
// toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixel_surface.h"
#include "sysbind/user32.h"
#include "sysbind/win32.h"
#include "tessel/brush.h"
#include "tessel/event.h"
#include "tessel/geometry.h"

namespace testing_support {

// Stands in for a window that uses a brush as its background: an area and a
// DPI that a test sets, and the event that tells the brush of a new area.
struct FakeBrushUser : tessel::BrushUser {
  tessel::Size area{30, 20};
  int dpi = 96;
  tessel::EventPublisher areaChanged;
  tessel::Size brushAreaPixels() const override { return area; }
  int brushAreaDPI() const override { return dpi; }
  tessel::Event& brushAreaChanged() override { return areaChanged.Event(); }
};

// A hidden top-level "STATIC" window, destroyed with the fixture.
class TestWindow {
 public:
  TestWindow()
      : hwnd_(sysbind::CreateWindowEx(0, L"STATIC", L"drawing test", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr)) {}
  ~TestWindow() {
    if (hwnd_) sysbind::DestroyWindow(hwnd_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_;
};

}  // namespace testing_support
