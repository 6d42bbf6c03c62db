// Bitmaps: 32-bit device-independent bitmaps with a packed copy (header and
// pixels in one global memory block) and the transparency trick for drawing:
// a new transparent bitmap starts with alpha 1 everywhere; GDI drawing sets
// the alpha of every pixel it touches to 0; postProcess then makes drawn
// pixels opaque (255) and untouched ones transparent (0).
//
// Threads: the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sysbind/win32.h"
#include "tessel/image.h"
#include "tessel/resourcename.h"
#include "tessel/windowdc.h"

namespace tessel {

class Bitmap final : public Image {
 public:
  ~Bitmap() override { Dispose(); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Deletes the bitmap and frees the packed copy; safe to call twice.
  void Dispose() override;
  // The size in 96-dpi units: the pixel size scaled by 96 / the bitmap's DPI.
  tessel::Size Size() const override;
  Result<void> draw(HDC hdc, Point point) override;
  // The whole bitmap stretched into bounds (see alphaBlendPart).
  Result<void> drawStretched(HDC hdc, Rectangle bounds) override;

  HBITMAP handle() const noexcept { return hBmp_; }
  // The size in pixels.
  tessel::Size sizePixels() const noexcept { return size_; }
  // The DPI the bitmap was made for.
  int dpi() const noexcept { return dpi_; }
  // The packed copy: BITMAPINFOHEADER and pixels, as the bitmap was made.
  HGLOBAL packedDIB() const noexcept { return hPackedDIB_; }

  // Copies source (pixels of this bitmap) into destination on hdc. An opaque
  // copy to another size is stretched with halftoning; anything else is alpha
  // blended with the given opacity and the per-pixel alpha.
  Result<void> alphaBlendPart(HDC hdc, Rectangle destination, std::uint8_t opacity, Rectangle source);
  // Whether any pixel has alpha 0; known after the first scan.
  Result<bool> hasTransparency();
  // After drawing into a transparent bitmap: alpha 0 (drawn) becomes 255,
  // alpha 1 (untouched) becomes 0.
  Result<void> postProcess();

  // Runs f(BITMAPINFO&, HDC screen, std::span<std::uint32_t> pixels) on a
  // copy of the pixels as 32-bit values 0xAARRGGBB, bottom row first; f
  // returns Result<void>. SetDIBits with the same information writes them back.
  template <typename F>
  Result<void> withPixels(F&& f);
  // Runs f(HDC) with the bitmap selected into a memory context.
  template <typename F>
  Result<void> withSelectedIntoMemDC(F&& f);

 private:
  friend Result<std::shared_ptr<Bitmap>> newBitmapFromHBITMAP(HBITMAP handle, int dpi);
  Bitmap() = default;

  // Pixels as 32-bit values of this bitmap, fetched with GetDIBits.
  Result<void> pixelsCopy(HDC screen, BITMAPINFO& info, std::vector<std::uint32_t>& pixels) const;

  HBITMAP hBmp_ = nullptr;
  HGLOBAL hPackedDIB_ = nullptr;
  tessel::Size size_;
  int dpi_ = 0;
  std::uint16_t bitsPerPixel_ = 0;
  // 0 not yet known, 1 no transparent pixel, 2 has transparent pixels.
  std::uint8_t transparencyStatus_ = 0;
};

// Runs f(HDC) with a new memory context, deleted on every way out; fails
// with "CreateCompatibleDC failed".
template <typename F>
Result<void> withCompatibleDC(F&& f) {
  MemoryDC dc;
  if (!dc) return newError("CreateCompatibleDC failed");
  return f(dc.Get());
}

// A new 32-bit bitmap of size pixels for dpi, all pixels 0; a transparent one
// has every alpha set to 1 (see the top of this file).
Result<std::shared_ptr<Bitmap>> newBitmap(Size size, bool transparent, int dpi);
// A bitmap that takes over a DIB section (deleted here if this fails).
Result<std::shared_ptr<Bitmap>> newBitmapFromHBITMAP(HBITMAP handle, int dpi);
// A bitmap decoded by GDI+ from an image file of any format it reads.
Result<std::shared_ptr<Bitmap>> NewBitmapFromFileForDPI(const std::string& path, int dpi);
// A bitmap from a bitmap resource of the program.
Result<std::shared_ptr<Bitmap>> newBitmapFromResource(const ResourceName& resource, int dpi);
Result<std::shared_ptr<Bitmap>> NewBitmapFromResourceForDPI(const std::string& name, int dpi);
// A transparent bitmap of size pixels with image drawn stretched into it, at
// the DPI that makes size the image's size.
Result<std::shared_ptr<Bitmap>> NewBitmapFromImageWithSize(Image& image, Size size);

template <typename F>
Result<void> Bitmap::withPixels(F&& f) {
  WindowDC screen(nullptr);
  if (!screen) return newError("GetDC");
  BITMAPINFO info{};
  std::vector<std::uint32_t> pixels;
  if (auto copied = pixelsCopy(screen.Get(), info, pixels); !copied) return copied;
  return f(info, screen.Get(), std::span<std::uint32_t>(pixels));
}

template <typename F>
Result<void> Bitmap::withSelectedIntoMemDC(F&& f) {
  return withCompatibleDC([&](HDC dc) -> Result<void> {
    SelectedObject selected(dc, hBmp_);
    if (!selected) return newError("SelectObject failed");
    return f(dc);
  });
}

}  // namespace tessel
