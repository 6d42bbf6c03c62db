// RAII wrappers of device contexts and of objects selected into them.
#pragma once

#include "sysbind/gdi32.h"
#include "sysbind/user32.h"
#include "sysbind/win32.h"

namespace tessel {

// A window's (or, for a null window, the screen's) device context from GetDC,
// released on every way out.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(sysbind::GetDC(window)) {}
  ~WindowDC() {
    if (dc_) sysbind::ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  explicit operator bool() const noexcept { return dc_ != nullptr; }
  HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory device context compatible with the screen, deleted on every way out.
class MemoryDC {
 public:
  MemoryDC() : dc_(sysbind::CreateCompatibleDC(nullptr)) {}
  ~MemoryDC() {
    if (dc_) sysbind::DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  explicit operator bool() const noexcept { return dc_ != nullptr; }
  HDC Get() const noexcept { return dc_; }

 private:
  HDC dc_;
};

// An object selected into a device context; the previous object is selected
// back on every way out. A null previous object means the selection failed.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(sysbind::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_) sysbind::SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  explicit operator bool() const noexcept { return previous_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace tessel
