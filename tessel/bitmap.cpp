/*
 * Implements bitmaps over 32-bit DIB sections. newBitmap, the file and resource loaders and
 * NewBitmapFromImageWithSize all end in newBitmapFromHBITMAP, which takes over the handle, copies
 * header and pixels into a movable global block, and records pixel size, DPI and bit depth.
 * Drawing selects the bitmap into a memory context and either stretches or alpha blends it; the
 * choice needs hasTransparency, which scans the pixels once and caches the answer in
 * transparencyStatus_. withPixels hands a 32-bit copy of the pixels from GetDIBits to postProcess
 * and to that scan.
 */
#include "tessel/bitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "sysbind/gdi32.h"
#include "sysbind/gdiplus.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "tessel/canvas.h"
#include "tessel/devicedpi.h"
#include "tessel/dpi.h"
#include "tessel/lasterror.h"

namespace tessel {
namespace {

constexpr std::uint32_t alphaMask = 0xFF000000;
constexpr int alphaShift = 24;

std::uint8_t alphaOf(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel >> alphaShift); }
std::uint32_t withAlpha(std::uint32_t pixel, std::uint8_t alpha) {
  // Replaces only the top byte: withAlpha(0x12345678, 1) gives 0x01345678.
  return (pixel & ~alphaMask) | static_cast<std::uint32_t>(alpha) << alphaShift;
}

// Bytes per row of a DIB: rows are padded to 32 bits.
std::size_t dibStride(LONG width, WORD bitsPerPixel) {
  // Example: 3 pixels at 24 bits are 72 bits, rounded up to 96, so 12 bytes.
  return (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// GDI+ started for the length of one decoding, shut down on every way out.
class GdiplusSession {
 public:
  GdiplusSession() {
    sysbind::GdiplusStartupInput input;
    // The status is kept so that the destructor only shuts down a session that actually started.
    status_ = sysbind::GdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiplusSession() {
    if (status_ == sysbind::GpStatus::Ok) sysbind::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  sysbind::GpStatus Status() const { return status_; }

 private:
  ULONG_PTR token_ = 0;
  sysbind::GpStatus status_;
};

// A GDI+ image, disposed of on every way out.
struct GdiplusBitmap {
  sysbind::GpBitmap* bitmap = nullptr;
  ~GdiplusBitmap() {
    if (bitmap) sysbind::GdipDisposeImage(bitmap);
  }
};

std::string statusName(sysbind::GpStatus status) { return std::string(sysbind::GpStatusName(status)); }

}  // namespace

void Bitmap::Dispose() {
  // Without a handle there is nothing to free; the early return makes a second call, and the
  // destructor after an explicit call, do nothing.
  if (!hBmp_) return;
  sysbind::DeleteObject(hBmp_);
  if (hPackedDIB_) sysbind::GlobalFree(hPackedDIB_);
  hBmp_ = nullptr;
  hPackedDIB_ = nullptr;
  // Every field is reset, the cached transparency too, so the object reads as empty afterwards.
  size_ = {};
  dpi_ = 0;
  bitsPerPixel_ = 0;
  transparencyStatus_ = 0;
}

// Example: 48 pixels made for 144 dpi report 32; a DPI of 0 falls back to the pixel size.
tessel::Size Bitmap::Size() const { return dpi_ > 0 ? SizeTo96DPI(size_, dpi_) : size_; }

Result<void> Bitmap::draw(HDC hdc, Point point) {
  // The 96-dpi size is scaled to the target context's DPI: a 64-pixel bitmap made for 192 dpi
  // draws 64 pixels wide on a 192-dpi context but 32 on a 96-dpi one.
  tessel::Size size = SizeFrom96DPI(Size(), dpiForHDC(hdc));
  return drawStretched(hdc, {point.X, point.Y, size.Width, size.Height});
}

Result<void> Bitmap::drawStretched(HDC hdc, Rectangle bounds) {
  // Full opacity, with the whole bitmap in pixels as the source.
  return alphaBlendPart(hdc, bounds, 255, {0, 0, size_.Width, size_.Height});
}

Result<void> Bitmap::alphaBlendPart(HDC hdc, Rectangle destination, std::uint8_t opacity, Rectangle source) {
  // The transparency scan may fail; its error ends the drawing before any memory context is made.
  auto transparent = hasTransparency();
  if (!transparent) return transparent.error();
  // Without an alpha channel there is nothing to blend with: always copy.
  bool copy = opacity == 255 && !*transparent && (destination.Size() != source.Size() || bitsPerPixel_ != 32);
  return withSelectedIntoMemDC([&](HDC memory) -> Result<void> {
    if (copy) {
      if (sysbind::SetStretchBltMode(hdc, HALFTONE) == 0) return newError("SetStretchBltMode");
      if (!sysbind::StretchBlt(hdc, static_cast<int>(destination.X), static_cast<int>(destination.Y),
                               static_cast<int>(destination.Width), static_cast<int>(destination.Height), memory,
                               static_cast<int>(source.X), static_cast<int>(source.Y),
                               static_cast<int>(source.Width), static_cast<int>(source.Height), SRCCOPY))
        return newError("StretchBlt failed");
      return Ok();
    }
    // AC_SRC_ALPHA makes AlphaBlend apply each pixel's alpha on top of the constant opacity.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    if (!sysbind::AlphaBlend(hdc, static_cast<int>(destination.X), static_cast<int>(destination.Y),
                             static_cast<int>(destination.Width), static_cast<int>(destination.Height), memory,
                             static_cast<int>(source.X), static_cast<int>(source.Y), static_cast<int>(source.Width),
                             static_cast<int>(source.Height), blend))
      return newError("AlphaBlend failed");
    return Ok();
  });
}

Result<void> Bitmap::pixelsCopy(HDC screen, BITMAPINFO& info, std::vector<std::uint32_t>& pixels) const {
  info = BITMAPINFO{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  // With null bits GetDIBits only fills in the header, giving the width and height that size the
  // buffer.
  if (sysbind::GetDIBits(screen, hBmp_, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 0) return newError("GetDIBits #1");
  // Always ask for 32-bit pixels, whatever the bitmap holds, so that the
  // buffer is one value per pixel.
  BITMAPINFOHEADER& header = info.bmiHeader;
  // biHeight is negative for top-down bitmaps, so its absolute value is the row count.
  std::size_t count = static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(std::abs(header.biHeight));
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(count * 4);
  pixels.assign(count, 0);
  if (sysbind::GetDIBits(screen, hBmp_, 0, static_cast<UINT>(std::abs(header.biHeight)), pixels.data(), &info,
                         DIB_RGB_COLORS) == 0)
    return newError("GetDIBits #2");
  sysbind::GdiFlush();
  return Ok();
}

Result<void> Bitmap::postProcess() {
  return withPixels([&](BITMAPINFO& info, HDC screen, std::span<std::uint32_t> pixels) -> Result<void> {
    for (std::uint32_t& pixel : pixels) {
      // Alpha values other than 0 and 1 are left as they are.
      switch (alphaOf(pixel)) {
        case 0:  // drawn on
          pixel = withAlpha(pixel, 255);
          break;
        case 1:  // untouched
          pixel = withAlpha(pixel, 0);
          // Any untouched pixel marks the bitmap as transparent, so no later scan is needed.
          transparencyStatus_ = 2;
          break;
      }
    }
    // Writes the changed copy back with the header GetDIBits filled in, so the pixel layout
    // matches.
    if (sysbind::SetDIBits(screen, hBmp_, 0, static_cast<UINT>(std::abs(info.bmiHeader.biHeight)), pixels.data(),
                           &info, DIB_RGB_COLORS) == 0)
      return newError("SetDIBits");
    return Ok();
  });
}

Result<bool> Bitmap::hasTransparency() {
  // A bitmap with fewer than 32 bits per pixel has no alpha and is settled as opaque without
  // reading pixels.
  if (transparencyStatus_ == 0 && bitsPerPixel_ != 32) transparencyStatus_ = 1;  // no alpha channel
  if (transparencyStatus_ == 0) {
    auto scanned = withPixels([&](BITMAPINFO&, HDC, std::span<std::uint32_t> pixels) -> Result<void> {
      // Set before the scan so that a bitmap with no alpha-0 pixel is remembered as opaque; only a
      // failing pixel copy leaves the status unknown.
      transparencyStatus_ = 1;
      for (std::uint32_t pixel : pixels)
        if (alphaOf(pixel) == 0) {
          transparencyStatus_ = 2;
          break;
        }
      return Ok();
    });
    if (!scanned) return scanned.error();
  }
  return transparencyStatus_ == 2;
}

Result<std::shared_ptr<Bitmap>> newBitmap(Size size, bool transparent, int dpi) {
  // The header holds 32-bit sizes; the image size must fit its 32 bits too.
  if (size.Width <= 0 || size.Height <= 0 || size.Width > std::numeric_limits<LONG>::max() ||
      size.Height > std::numeric_limits<LONG>::max() ||
      static_cast<std::uint64_t>(size.Width) * static_cast<std::uint64_t>(size.Height) * 4 >
          std::numeric_limits<DWORD>::max())
    return newError("invalid bitmap size " + std::to_string(size.Width) + " x " + std::to_string(size.Height));

  std::shared_ptr<Bitmap> bitmap;
  auto made = withCompatibleDC([&](HDC dc) -> Result<void> {
    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(size.Width);
    // A positive height makes the rows bottom-up, the order withPixels documents.
    header.biHeight = static_cast<LONG>(size.Height);  // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(size.Width * size.Height * 4);
    // 39.37007874 inches per metre turn the DPI into the header's pixels per metre.
    LONG pixelsPerMetre = static_cast<LONG>(std::llround(dpi * 39.37007874));
    header.biXPelsPerMeter = pixelsPerMetre;
    header.biYPelsPerMeter = pixelsPerMetre;

    void* bits = nullptr;
    HBITMAP handle = sysbind::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle || reinterpret_cast<std::uintptr_t>(handle) == 87 || !bits) {
      if (handle && reinterpret_cast<std::uintptr_t>(handle) != 87) sysbind::DeleteObject(handle);
      return newError("CreateDIBSection failed");
    }
    if (transparent) {
      // Flushes queued GDI work before the pixels are written directly through the bits pointer.
      sysbind::GdiFlush();
      auto* pixels = static_cast<std::uint32_t*>(bits);
      std::size_t count = static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height);
      // Alpha 1 in every pixel is the untouched marker that postProcess turns into 0; the colour
      // bytes stay.
      for (std::size_t i = 0; i < count; ++i) pixels[i] = withAlpha(pixels[i], 1);
    }
    auto wrapped = newBitmapFromHBITMAP(handle, dpi);
    if (!wrapped) return wrapped.error();
    bitmap = std::move(*wrapped);
    return Ok();
  });
  if (!made) return made.error();
  return bitmap;
}

Result<std::shared_ptr<Bitmap>> newBitmapFromHBITMAP(HBITMAP handle, int dpi) {
  // The constructor is private and this function a friend, so every bitmap is made here.
  auto bitmap = std::shared_ptr<Bitmap>(new Bitmap());
  bitmap->hBmp_ = handle;  // from here on deleted with the bitmap, also on failure
  DIBSECTION section{};
  // Demanding the full DIBSECTION size and non-null bits accepts only DIB sections whose pixel
  // memory can be copied.
  if (sysbind::GetObject(handle, sizeof section, &section) != static_cast<int>(sizeof section) ||
      !section.dsBm.bmBits)
    return newError("GetObject failed");

  const BITMAPINFOHEADER& header = section.dsBmih;
  std::size_t rows = static_cast<std::size_t>(std::abs(header.biHeight));
  // The packed size is the padded stride times the rows; the block holds the header first, then
  // the pixels, with no colour table.
  std::size_t pixelBytes = dibStride(header.biWidth, header.biBitCount) * rows;
  HGLOBAL packed = sysbind::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pixelBytes + sizeof header);
  if (!packed) return lastError("GlobalAlloc");
  bitmap->hPackedDIB_ = packed;
  auto* bytes = static_cast<unsigned char*>(sysbind::GlobalLock(packed));
  // hPackedDIB_ is already set, so on this and later errors Dispose frees the block together with
  // the handle.
  if (!bytes) return lastError("GlobalLock");
  sysbind::GdiFlush();  // drawing still queued must reach the pixels first
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, section.dsBm.bmBits, pixelBytes);
  sysbind::GlobalUnlock(packed);

  // The height is stored as the row count, positive whatever the row order.
  bitmap->size_ = {header.biWidth, static_cast<std::int64_t>(rows)};
  bitmap->dpi_ = dpi;
  bitmap->bitsPerPixel_ = header.biBitCount;
  return bitmap;
}

Result<std::shared_ptr<Bitmap>> NewBitmapFromFileForDPI(const std::string& path, int dpi) {
  // Declared before the image, so the image is disposed of before GDI+ shuts down.
  GdiplusSession gdiplus;
  if (gdiplus.Status() != sysbind::GpStatus::Ok)
    return newError("GdiplusStartup failed with status '" + statusName(gdiplus.Status()) + "'");
  GdiplusBitmap image;
  std::wstring widePath = sysbind::ToUtf16(path);
  if (auto status = sysbind::GdipCreateBitmapFromFile(widePath.c_str(), &image.bitmap);
      status != sysbind::GpStatus::Ok)
    return newError("GdipCreateBitmapFromFile failed with status '" + statusName(status) + "' for file '" + path +
                    "'");
  HBITMAP handle = nullptr;
  // The HBITMAP made here goes to newBitmapFromHBITMAP, which takes it over.
  if (auto status = sysbind::GdipCreateHBITMAPFromBitmap(image.bitmap, &handle, 0); status != sysbind::GpStatus::Ok)
    return newError("GdipCreateHBITMAPFromBitmap failed with status '" + statusName(status) + "' for file '" + path +
                    "'");
  return newBitmapFromHBITMAP(handle, dpi);
}

Result<std::shared_ptr<Bitmap>> newBitmapFromResource(const ResourceName& resource, int dpi) {
  HMODULE module = sysbind::GetModuleHandle(nullptr);
  if (!module) return lastError("GetModuleHandle");
  // LR_CREATEDIBSECTION makes the result a DIB section, which newBitmapFromHBITMAP requires; the
  // module is the program's own executable.
  HANDLE handle = sysbind::LoadImage(module, resource.Get(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!handle) return lastError("LoadImage");
  return newBitmapFromHBITMAP(static_cast<HBITMAP>(handle), dpi);
}

Result<std::shared_ptr<Bitmap>> NewBitmapFromResourceForDPI(const std::string& name, int dpi) {
  return newBitmapFromResource(ResourceName::FromName(name), dpi);
}

Result<std::shared_ptr<Bitmap>> NewBitmapFromImageWithSize(Image& image, Size size) {
  tessel::Size imageSize = image.Size();
  // Only the widths are checked here; a non-positive height is refused by newBitmap.
  if (imageSize.Width <= 0 || size.Width <= 0)
    return newError("invalid bitmap size " + std::to_string(size.Width) + " x " + std::to_string(size.Height));
  // Example: an image 32 units wide drawn into 64 pixels gives 192 dpi, at which Size() reports 32
  // again, the image's size.
  int dpi = static_cast<int>(std::llround(static_cast<double>(size.Width) / static_cast<double>(imageSize.Width) * 96));
  auto bitmap = newBitmap(size, true, dpi);
  if (!bitmap) return bitmap.error();
  auto canvas = NewCanvasFromImage(**bitmap);
  if (!canvas) return canvas.error();
  if (auto drawn = canvas->DrawImageStretchedPixels(&image, {0, 0, size.Width, size.Height}); !drawn)
    return drawn.error();
  canvas->Dispose();  // post-processes the bitmap
  return bitmap;
}

}  // namespace tessel
