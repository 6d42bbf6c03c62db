#include "tessel/canvas.h"

#include <cstdio>

#include "sysbind/gdi32.h"
#include "tessel/bitmap.h"
#include "tessel/devicedpi.h"
#include "tessel/textmeasure.h"

namespace tessel {

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this != &other) {
    Dispose();
    hdc_ = std::exchange(other.hdc_, nullptr);
    hBmpStock_ = std::exchange(other.hBmpStock_, nullptr);
    dpi_ = other.dpi_;
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    doNotDispose_ = other.doNotDispose_;
  }
  return *this;
}

Result<Canvas> newCanvasFromHDC(::HDC hdc) {
  if (!hdc) return newError("invalid hdc");
  Canvas canvas;
  canvas.hdc_ = hdc;
  canvas.doNotDispose_ = true;
  if (auto ready = canvas.init(); !ready) return ready.error();
  return canvas;
}

Result<Canvas> NewCanvasFromImage(Image& image) {
  auto* bitmap = dynamic_cast<Bitmap*>(&image);
  if (!bitmap) return newError("unsupported image type");
  ::HDC dc = sysbind::CreateCompatibleDC(nullptr);
  if (!dc) return newError("CreateCompatibleDC failed");
  HGDIOBJ stock = sysbind::SelectObject(dc, bitmap->handle());
  if (!stock) {
    sysbind::DeleteDC(dc);
    return newError("SelectObject failed");
  }
  Canvas canvas;
  canvas.hdc_ = dc;
  canvas.hBmpStock_ = stock;
  canvas.bitmap_ = bitmap;
  canvas.dpi_ = bitmap->dpi();
  if (auto ready = canvas.init(); !ready) return ready.error();
  return canvas;
}

Result<void> Canvas::init() {
  if (dpi_ == 0) dpi_ = dpiForHDC(hdc_);
  if (sysbind::SetBkMode(hdc_, TRANSPARENT) == 0) return newError("SetBkMode failed");
  // 87 is ERROR_INVALID_PARAMETER, which some systems return instead of 0.
  if (int previous = sysbind::SetStretchBltMode(hdc_, HALFTONE); previous == 0 || previous == 87)
    return newError("SetStretchBltMode failed");
  if (!sysbind::SetBrushOrgEx(hdc_, 0, 0, nullptr)) return newError("SetBrushOrgEx failed");
  return Ok();
}

void Canvas::Dispose() noexcept {
  // A borrowed context stays with its owner.
  if (!doNotDispose_ && hdc_ && bitmap_) {
    sysbind::SelectObject(hdc_, hBmpStock_);
    sysbind::DeleteDC(hdc_);
    // Disposal cannot fail, so the failure is only logged, whatever the error-logging switch says.
    if (auto processed = bitmap_->postProcess(); !processed)
      std::fprintf(stderr, "*Canvas.Dispose - failed to post-process bitmap: %s\n",
                   processed.error().Text().c_str());
  }
  hdc_ = nullptr;
  hBmpStock_ = nullptr;
  bitmap_ = nullptr;
}

Rectangle Canvas::BoundsPixels() const {
  return {0, 0, sysbind::GetDeviceCaps(hdc_, HORZRES), sysbind::GetDeviceCaps(hdc_, VERTRES)};
}

Result<void> Canvas::rectanglePixels(Brush& brush, Pen& pen, Rectangle bounds, int sizeCorrection) {
  return withBrushAndPen(brush, pen, [&]() -> Result<void> {
    if (!sysbind::Rectangle(hdc_, static_cast<int>(bounds.X), static_cast<int>(bounds.Y),
                            static_cast<int>(bounds.X + bounds.Width + sizeCorrection),
                            static_cast<int>(bounds.Y + bounds.Height + sizeCorrection)))
      return newError("Rectangle_ failed");
    return Ok();
  });
}

Result<void> Canvas::FillRectanglePixels(Brush& brush, Rectangle bounds) {
  // With the null pen the system leaves out the right and bottom edge; one
  // more pixel each way covers the whole rectangle.
  return rectanglePixels(brush, *sharedNullPen(), bounds, 1);
}

Result<void> Canvas::DrawImageStretchedPixels(Image* image, Rectangle bounds) {
  if (!image) return newError("image cannot be nil");
  return image->drawStretched(hdc_, bounds);
}

Result<Rectangle> Canvas::measureTextForDPI(std::string_view text, Font& font, int dpi, Rectangle bounds,
                                            UINT format) {
  return measureWrappedText(hdc_, text, font, dpi, bounds, format);
}

}  // namespace tessel
