// A 32-bit top-down DIB section whose pixels a test can write and read, for
// the tests that look at what was drawn. Every system call goes through
// sysbind, as in the toolkit.
#pragma once

#include <cstdint>

#include "sysbind/gdi32.h"
#include "sysbind/win32.h"

namespace testing_support {

// A 32-bit top-down DIB section selected into its own memory context; pixels
// are 0xAARRGGBB values, row by row from the top.
class PixelSurface {
 public:
  PixelSurface(int width, int height, std::uint32_t fill = 0) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = sysbind::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    dc_ = sysbind::CreateCompatibleDC(nullptr);
    previous_ = sysbind::SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = fill;
  }
  ~PixelSurface() {
    sysbind::SelectObject(dc_, previous_);
    sysbind::DeleteDC(dc_);
    sysbind::DeleteObject(bitmap_);
  }
  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  bool Valid() const { return bitmap_ && bits_ && dc_ && previous_; }
  HDC DC() const { return dc_; }
  std::uint32_t At(int x, int y) const {
    sysbind::GdiFlush();
    return bits_[y * width_ + x];
  }
  void Set(int x, int y, std::uint32_t value) {
    sysbind::GdiFlush();
    bits_[y * width_ + x] = value;
  }

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace testing_support
