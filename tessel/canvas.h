// The canvas: a thin wrapper of a device context that knows its DPI, selects
// brushes, pens and fonts for the length of one drawing call (restoring the
// previous object afterwards), draws lines, shapes, text, gradients and
// images, and measures text. A canvas lives for one painting or measuring
// operation. Its context is borrowed (newCanvasFromHDC), a bitmap's memory
// context (NewCanvasFromImage) or a window's (WindowBase::CreateCanvas).
//
// Drawing operations take pixels; each fails with an error naming the system
// function that failed, and with "coordinates out of range" for values the
// system's 32-bit coordinates cannot hold.
//
// Threads: a canvas is made, used and disposed of on one thread (the
// user-interface thread in the toolkit).
#pragma once

#include <string_view>
#include <utility>

#include "sysbind/gdi32.h"
#include "sysbind/win32.h"
#include "tessel/brush.h"
#include "tessel/geometry.h"
#include "tessel/orientation.h"
#include "tessel/pen.h"
#include "tessel/result.h"

namespace tessel {

class Bitmap;
class Font;
class Image;
class WindowBase;

class Canvas {
 public:
  Canvas(Canvas&& other) noexcept { *this = std::move(other); }
  Canvas& operator=(Canvas&& other) noexcept;
  ~Canvas() { Dispose(); }

  // Gives the context back: a borrowed context stays with its owner; a
  // bitmap's context is deleted and the bitmap post-processed (drawn pixels
  // become opaque, untouched ones transparent). Safe to call twice.
  void Dispose() noexcept;

  // The DPI the canvas draws at: its window's, for a window canvas.
  int DPI() const;
  ::HDC HDC() const noexcept { return hdc_; }
  // (0, 0, HORZRES, VERTRES) of the context.
  Rectangle BoundsPixels() const;

  // Runs f (returning Result<void>) with object selected into the context;
  // the previous object is selected back on every way out.
  template <typename F>
  Result<void> withGdiObj(HGDIOBJ object, F&& f);
  template <typename F>
  Result<void> withBrush(Brush& brush, F&& f) { return withGdiObj(brush.handle(), std::forward<F>(f)); }
  template <typename F>
  Result<void> withPen(Pen& pen, F&& f) { return withGdiObj(pen.handleForDPI(DPI()), std::forward<F>(f)); }
  template <typename F>
  Result<void> withBrushAndPen(Brush& brush, Pen& pen, F&& f) {
    return withBrush(brush, [&] { return withPen(pen, std::forward<F>(f)); });
  }

  // A rectangle from (x, y) to (x + width + sizeCorrection, y + height + sizeCorrection).
  Result<void> rectanglePixels(Brush& brush, Pen& pen, Rectangle bounds, int sizeCorrection);
  // Fills exactly the pixels of bounds with brush, no border.
  Result<void> FillRectanglePixels(Brush& brush, Rectangle bounds);
  // Draws image stretched into bounds; fails with "image cannot be nil" for none.
  Result<void> DrawImageStretchedPixels(Image* image, Rectangle bounds);
  // Draws image at point at its own size for the canvas's DPI.
  Result<void> DrawImagePixels(Image* image, Point point);
  // Blends bitmap stretched into bounds with opacity (0 invisible, 255 as drawn).
  Result<void> DrawBitmapWithOpacityPixels(Bitmap* bitmap, Rectangle bounds, std::uint8_t opacity);

  // A line from `from` to `to` with pen; the end point is left out, as the system does.
  Result<void> DrawLinePixels(Pen& pen, Point from, Point to);
  // The outline of bounds with pen, inside bounds for a one-pixel pen.
  Result<void> DrawRectanglePixels(Pen& pen, Rectangle bounds);
  // The outline of the ellipse inside bounds.
  Result<void> DrawEllipsePixels(Pen& pen, Rectangle bounds);
  // Fills the ellipse inside bounds, no border.
  Result<void> FillEllipsePixels(Brush& brush, Rectangle bounds);
  // The outline of bounds with corners rounded by ellipses of cornerSize.
  Result<void> DrawRoundedRectanglePixels(Pen& pen, Rectangle bounds, Size cornerSize);
  // Fills bounds with corners rounded by ellipses of cornerSize, no border.
  Result<void> FillRoundedRectanglePixels(Brush& brush, Rectangle bounds, Size cornerSize);
  // Fills bounds with a linear gradient from `from` at the left (Horizontal)
  // or top (Vertical) edge to `to` at the opposite one.
  Result<void> GradientFillRectanglePixels(Color from, Color to, Orientation orientation, Rectangle bounds);
  // Draws text in font (at the canvas's DPI) and color inside bounds with
  // DrawTextEx's DT_ format flags. DT_MODIFYSTRING is ignored: the text is
  // the caller's and stays unchanged.
  Result<void> DrawTextPixels(std::string_view text, Font& font, Color color, Rectangle bounds, UINT format);

  // Measures text with word breaks inside bounds with font at dpi (see
  // measureWrappedText in textmeasure.h).
  Result<Rectangle> measureTextForDPI(std::string_view text, Font& font, int dpi, Rectangle bounds, UINT format);

 private:
  friend Result<Canvas> newCanvasFromHDC(::HDC hdc);
  friend Result<Canvas> NewCanvasFromImage(Image& image);
  friend class WindowBase;
  Canvas() = default;
  // Takes the DPI from the context when unknown and prepares the context for drawing.
  Result<void> init();
  // Draws a shape with brush and pen: shape(hdc, left, top, right, bottom) for
  // bounds grown by sizeCorrection; failure "<name> failed".
  template <typename Shape>
  Result<void> shapePixels(Brush& brush, Pen& pen, Rectangle bounds, int sizeCorrection, const char* name,
                           Shape&& shape);

  ::HDC hdc_ = nullptr;
  HGDIOBJ hBmpStock_ = nullptr;  // selected before the bitmap; put back on disposal
  WindowBase* window_ = nullptr;  // painted, for a window canvas
  HWND hwnd_ = nullptr;           // the window the context is released to
  int dpi_ = 0;
  Bitmap* bitmap_ = nullptr;  // drawn into, when the canvas was made on one
  bool doNotDispose_ = false;  // the context is borrowed
};

// A canvas on a context that stays its owner's: disposing of the canvas
// neither releases nor deletes it. Fails with "invalid hdc" for a null context.
Result<Canvas> newCanvasFromHDC(::HDC hdc);

// A canvas that draws into a bitmap at the bitmap's DPI, on a memory context
// of its own; the bitmap must outlive the canvas. Other images fail with
// "unsupported image type".
Result<Canvas> NewCanvasFromImage(Image& image);

template <typename F>
Result<void> Canvas::withGdiObj(HGDIOBJ object, F&& f) {
  HGDIOBJ previous = sysbind::SelectObject(hdc_, object);
  if (!previous) return newError("SelectObject failed");
  struct Restore {
    ::HDC dc;
    HGDIOBJ previous;
    ~Restore() { sysbind::SelectObject(dc, previous); }
  } restore{hdc_, previous};
  return f();
}

}  // namespace tessel
