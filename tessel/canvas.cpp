/*
 * Wraps a native device context from one of three sources: a borrowed context, a memory context
 * with a bitmap selected into it, or a window's context taken with GetDC. Each source runs through
 * init, which sets transparent text background, halftone stretching and a zero brush origin.
 * Dispose chooses what to release from the fields that source filled in. The drawing calls turn
 * 64-bit rectangles into the system's 32-bit corners with cornersOf and return "coordinates out of
 * range" when they don't fit, then select the brush, pen or font only for the duration of the
 * native call.
 */
#include "tessel/canvas.h"

#include <cstdio>
#include <optional>
#include <limits>
#include <string>

#include "sysbind/gdi32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/bitmap.h"
#include "tessel/devicedpi.h"
#include "tessel/font.h"
#include "tessel/textmeasure.h"
#include "tessel/windowbase.h"

namespace tessel {

namespace {

// Whether every value fits the system's 32-bit coordinates.
template <typename... V>
bool fitsInt(V... values) {
  // A fold over all values: with values 5 and 2147483648, the second fails and the whole result is
  // false.
  return ((values >= std::numeric_limits<int>::min() && values <= std::numeric_limits<int>::max()) && ...);
}

// The corners of bounds, the far one moved by sizeCorrection; none when out of range.
std::optional<RECT> cornersOf(Rectangle bounds, int sizeCorrection) {
  // The far edge is computed in 64 bits before narrowing, so an overflowing edge is caught: X
  // 2147483000 with Width 1000 gives a right edge of 2147484000, which exceeds the int range and
  // yields none.
  const std::int64_t right = bounds.X + bounds.Width + sizeCorrection;
  const std::int64_t bottom = bounds.Y + bounds.Height + sizeCorrection;
  // Width and Height are checked as well, even though only the edges go into the RECT.
  if (!fitsInt(bounds.Width, bounds.Height) || !fitsInt(bounds.X, bounds.Y, right, bottom)) return std::nullopt;
  return RECT{static_cast<LONG>(bounds.X), static_cast<LONG>(bounds.Y), static_cast<LONG>(right),
              static_cast<LONG>(bottom)};
}

Error outOfRange() { return newError("coordinates out of range"); }

// The system's gradient vertex for a colour at a point: 16 bits per channel.
TRIVERTEX vertexOf(LONG x, LONG y, Color color) {
  // Each 8-bit channel moves to the high byte of the 16-bit channel, so 0xFF becomes 0xFF00; alpha
  // is left at 0.
  return {x, y, static_cast<COLOR16>(RedOf(color) << 8), static_cast<COLOR16>(GreenOf(color) << 8),
          static_cast<COLOR16>(BlueOf(color) << 8), 0};
}

}  // namespace

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this != &other) {
    // The current context is released first; the moved-from canvas gets null handles, so its own
    // Dispose releases nothing.
    Dispose();
    hdc_ = std::exchange(other.hdc_, nullptr);
    hBmpStock_ = std::exchange(other.hBmpStock_, nullptr);
    // dpi_ is copied rather than reset, so a window canvas keeps its DPI after the move.
    dpi_ = other.dpi_;
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    window_ = std::exchange(other.window_, nullptr);
    hwnd_ = std::exchange(other.hwnd_, nullptr);
    doNotDispose_ = other.doNotDispose_;
  }
  return *this;
}

Result<Canvas> newCanvasFromHDC(::HDC hdc) {
  if (!hdc) return newError("invalid hdc");
  Canvas canvas;
  canvas.hdc_ = hdc;
  // A borrowed context is never released or deleted by this canvas.
  canvas.doNotDispose_ = true;
  if (auto ready = canvas.init(); !ready) return ready.error();
  return canvas;
}

Result<Canvas> NewCanvasFromImage(Image& image) {
  auto* bitmap = dynamic_cast<Bitmap*>(&image);
  if (!bitmap) return newError("unsupported image type");
  ::HDC dc = sysbind::CreateCompatibleDC(nullptr);
  if (!dc) return newError("CreateCompatibleDC failed");
  // SelectObject returns the previously selected object; that object is kept so Dispose can select
  // it back before deleting the context.
  HGDIOBJ stock = sysbind::SelectObject(dc, bitmap->handle());
  if (!stock) {
    // The context is deleted here because no canvas owns it yet.
    sysbind::DeleteDC(dc);
    return newError("SelectObject failed");
  }
  Canvas canvas;
  canvas.hdc_ = dc;
  canvas.hBmpStock_ = stock;
  canvas.bitmap_ = bitmap;
  // Giving the bitmap's DPI up front means init does not ask the context for one.
  canvas.dpi_ = bitmap->dpi();
  if (auto ready = canvas.init(); !ready) return ready.error();
  return canvas;
}

Result<void> Canvas::init() {
  // Zero means no DPI was set, so the context is asked for its DPI.
  if (dpi_ == 0) dpi_ = dpiForHDC(hdc_);
  // SetBkMode returns the previous mode, or zero on failure; transparent mode keeps text from
  // painting a background box.
  if (sysbind::SetBkMode(hdc_, TRANSPARENT) == 0) return newError("SetBkMode failed");
  // 87 is ERROR_INVALID_PARAMETER, which some systems return instead of 0.
  if (int previous = sysbind::SetStretchBltMode(hdc_, HALFTONE); previous == 0 || previous == 87)
    return newError("SetStretchBltMode failed");
  // The brush origin starts at 0,0, so a pattern brush tiles from the context's origin.
  if (!sysbind::SetBrushOrgEx(hdc_, 0, 0, nullptr)) return newError("SetBrushOrgEx failed");
  return Ok();
}

void Canvas::Dispose() noexcept {
  // A borrowed context stays with its owner.
  if (!doNotDispose_ && hdc_ && bitmap_) {
    // The original object is selected back so that the bitmap is no longer selected when the
    // context is deleted.
    sysbind::SelectObject(hdc_, hBmpStock_);
    sysbind::DeleteDC(hdc_);
    // Disposal cannot fail, so the failure is only logged, whatever the error-logging switch says.
    if (auto processed = bitmap_->postProcess(); !processed)
      std::fprintf(stderr, "*Canvas.Dispose - failed to post-process bitmap: %s\n",
                   processed.error().Text().c_str());
  } else if (!doNotDispose_ && hdc_ && hwnd_) {
    // A window's context taken with GetDC goes back to that window.
    sysbind::ReleaseDC(hwnd_, hdc_);
  }
  // All handles are cleared, so a second Dispose releases nothing; doNotDispose_ stays as it was.
  hdc_ = nullptr;
  hBmpStock_ = nullptr;
  bitmap_ = nullptr;
  window_ = nullptr;
  hwnd_ = nullptr;
}

// A window canvas follows the window's current DPI, not the value stored when it was created.
int Canvas::DPI() const { return window_ ? window_->DPI() : dpi_; }

Result<Canvas> WindowBase::CreateCanvas() {
  // Without a window GetDC would hand out the screen's context.
  const HWND hwnd = Handle();
  ::HDC dc = hwnd ? sysbind::GetDC(hwnd) : nullptr;
  // A null window handle fails here instead of handing out the screen's context.
  if (!dc) return newError("GetDC failed");
  Canvas canvas;
  canvas.hdc_ = dc;
  canvas.hwnd_ = hwnd;
  canvas.window_ = this;
  canvas.dpi_ = DPI();
  if (auto ready = canvas.init(); !ready) return ready.error();  // the canvas releases the context
  return canvas;
}

Rectangle Canvas::BoundsPixels() const {
  // The device's full size in pixels from GetDeviceCaps, with the origin at 0,0.
  return {0, 0, sysbind::GetDeviceCaps(hdc_, HORZRES), sysbind::GetDeviceCaps(hdc_, VERTRES)};
}

// Shared by the shape calls: it converts bounds, selects brush and pen around the native call, and
// uses name in the failure message.
template <typename Shape>
Result<void> Canvas::shapePixels(Brush& brush, Pen& pen, Rectangle bounds, int sizeCorrection, const char* name,
                                 Shape&& shape) {
  std::optional<RECT> corners = cornersOf(bounds, sizeCorrection);
  if (!corners) return outOfRange();
  return withBrushAndPen(brush, pen, [&]() -> Result<void> {
    if (!shape(hdc_, corners->left, corners->top, corners->right, corners->bottom))
      return newError(std::string(name) + " failed");
    return Ok();
  });
}

Result<void> Canvas::rectanglePixels(Brush& brush, Pen& pen, Rectangle bounds, int sizeCorrection) {
  // The shape is drawn with the given brush and pen, and the far corner is moved by
  // sizeCorrection.
  return shapePixels(brush, pen, bounds, sizeCorrection, "Rectangle_", [](::HDC dc, int l, int t, int r, int b) {
    return sysbind::Rectangle(dc, l, t, r, b);
  });
}

Result<void> Canvas::DrawRectanglePixels(Pen& pen, Rectangle bounds) {
  // The shared null brush leaves the interior untouched, so only the outline is drawn.
  return rectanglePixels(*sharedNullBrush(), pen, bounds, 0);
}

Result<void> Canvas::DrawEllipsePixels(Pen& pen, Rectangle bounds) {
  return shapePixels(*sharedNullBrush(), pen, bounds, 0, "Ellipse",
                     [](::HDC dc, int l, int t, int r, int b) { return sysbind::Ellipse(dc, l, t, r, b); });
}

Result<void> Canvas::FillEllipsePixels(Brush& brush, Rectangle bounds) {
  // Unlike Rectangle, Ellipse and RoundRect fill up to the far edge with the null pen.
  return shapePixels(brush, *sharedNullPen(), bounds, 0, "Ellipse",
                     [](::HDC dc, int l, int t, int r, int b) { return sysbind::Ellipse(dc, l, t, r, b); });
}

Result<void> Canvas::DrawRoundedRectanglePixels(Pen& pen, Rectangle bounds, Size cornerSize) {
  // cornersOf checks only the bounds, so the corner sizes are checked on their own here.
  if (!fitsInt(cornerSize.Width, cornerSize.Height)) return outOfRange();
  return shapePixels(*sharedNullBrush(), pen, bounds, 0, "RoundRect", [&](::HDC dc, int l, int t, int r, int b) {
    return sysbind::RoundRect(dc, l, t, r, b, static_cast<int>(cornerSize.Width), static_cast<int>(cornerSize.Height));
  });
}

Result<void> Canvas::FillRoundedRectanglePixels(Brush& brush, Rectangle bounds, Size cornerSize) {
  if (!fitsInt(cornerSize.Width, cornerSize.Height)) return outOfRange();
  return shapePixels(brush, *sharedNullPen(), bounds, 0, "RoundRect", [&](::HDC dc, int l, int t, int r, int b) {
    return sysbind::RoundRect(dc, l, t, r, b, static_cast<int>(cornerSize.Width), static_cast<int>(cornerSize.Height));
  });
}

Result<void> Canvas::DrawLinePixels(Pen& pen, Point from, Point to) {
  // All four coordinates are checked before the pen is selected.
  if (!fitsInt(from.X, from.Y, to.X, to.Y)) return outOfRange();
  return withPen(pen, [&]() -> Result<void> {
    // The pen is moved to the start point, then LineTo draws to the end point, which by GDI's rule
    // is not painted itself.
    if (!sysbind::MoveToEx(hdc_, static_cast<int>(from.X), static_cast<int>(from.Y), nullptr))
      return newError("MoveToEx failed");
    if (!sysbind::LineTo(hdc_, static_cast<int>(to.X), static_cast<int>(to.Y))) return newError("LineTo failed");
    return Ok();
  });
}

Result<void> Canvas::GradientFillRectanglePixels(Color from, Color to, Orientation orientation, Rectangle bounds) {
  std::optional<RECT> corners = cornersOf(bounds, 0);
  if (!corners) return outOfRange();
  // Two vertices at opposite corners, and the gradient rectangle refers to them by index 0 and 1.
  TRIVERTEX vertices[2] = {vertexOf(corners->left, corners->top, from),
                           vertexOf(corners->right, corners->bottom, to)};
  GRADIENT_RECT rectangle{0, 1};
  const ULONG mode = orientation == Orientation::Horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V;
  // GradientFill paints straight from the vertices; no brush or pen is selected.
  if (!sysbind::GradientFill(hdc_, vertices, 2, &rectangle, 1, mode)) return newError("GradientFill failed");
  return Ok();
}

Result<void> Canvas::DrawTextPixels(std::string_view text, Font& font, Color color, Rectangle bounds, UINT format) {
  std::optional<RECT> corners = cornersOf(bounds, 0);
  if (!corners) return outOfRange();
  // Bounds are checked even for empty text, so bad bounds still fail.
  if (text.empty()) return Ok();
  // The font handle is chosen for the canvas's current DPI.
  HFONT handle = font.handleForDPI(DPI());
  if (!handle) return newError("CreateFontIndirect failed");
  std::wstring wide = sysbind::ToUtf16(text);
  // DrawTextEx takes an int length, so longer text is refused.
  if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return newError("text too long");
  return withGdiObj(handle, [&]() -> Result<void> {
    const COLORREF previous = sysbind::SetTextColor(hdc_, color);
    if (previous == CLR_INVALID) return newError("SetTextColor failed");
    // DrawTextEx may write into the text with DT_MODIFYSTRING; the buffer has no room for that.
    const int height = sysbind::DrawTextEx(hdc_, wide.data(), static_cast<int>(wide.size()), &*corners,
                                           format & ~static_cast<UINT>(DT_MODIFYSTRING), nullptr);
    (void)sysbind::SetTextColor(hdc_, previous);
    // The previous text colour is restored before this check, so it is restored even when drawing
    // fails.
    if (height == 0) return newError("DrawTextEx failed");
    return Ok();
  });
}

Result<void> Canvas::DrawImagePixels(Image* image, Point point) {
  // Drawing is left to the image, which may be a bitmap, an icon or another kind of image.
  if (!image) return newError("image cannot be nil");
  return image->draw(hdc_, point);
}

Result<void> Canvas::DrawBitmapWithOpacityPixels(Bitmap* bitmap, Rectangle bounds, std::uint8_t opacity) {
  if (!bitmap) return newError("bitmap cannot be nil");
  const Size size = bitmap->sizePixels();
  // The whole bitmap is the source, scaled into bounds and blended at the given opacity.
  return bitmap->alphaBlendPart(hdc_, bounds, opacity, {0, 0, size.Width, size.Height});
}

Result<void> Canvas::FillRectanglePixels(Brush& brush, Rectangle bounds) {
  // With the null pen the system leaves out the right and bottom edge; one
  // more pixel each way covers the whole rectangle.
  return rectanglePixels(brush, *sharedNullPen(), bounds, 1);
}

Result<void> Canvas::DrawImageStretchedPixels(Image* image, Rectangle bounds) {
  // The image stretches itself into bounds on this context.
  if (!image) return newError("image cannot be nil");
  return image->drawStretched(hdc_, bounds);
}

Result<Rectangle> Canvas::measureTextForDPI(std::string_view text, Font& font, int dpi, Rectangle bounds,
                                            UINT format) {
  // The measurement uses this context and the given DPI, which may differ from the canvas's own
  // DPI.
  return measureWrappedText(hdc_, text, font, dpi, bounds, format);
}

}  // namespace tessel
