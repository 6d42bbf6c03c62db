/*
 * Makes gradient brushes, whose own handle is a solid brush of the first colour, and paints each
 * window's area with the gradient.
 */
#include "tessel/gradientbrush.h"

#include "sysbind/gdi32.h"
#include "tessel/canvas.h"

namespace tessel {

Result<void> GradientBrush::drawForArea(Canvas& canvas, Size size) {
  return canvas.GradientFillRectanglePixels(from_, to_, orientation_, {0, 0, size.Width, size.Height});
}

Result<std::shared_ptr<GradientBrush>> NewGradientBrush(Color from, Color to, Orientation orientation) {
  // The solid fallback brush is made first, and if it fails no brush object is created.
  LOGBRUSH description{BS_SOLID, from, 0};
  HBRUSH fallback = sysbind::CreateBrushIndirect(&description);
  if (!fallback) return newError("CreateBrushIndirect failed");
  return std::shared_ptr<GradientBrush>(new GradientBrush(fallback, from, to, orientation));
}

}  // namespace tessel
