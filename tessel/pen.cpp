/*
 * Creates and releases the native pens behind the three pen kinds. Null and cosmetic pens hold one
 * handle for every DPI, while a geometric pen makes one handle per requested DPI from its 96-dpi
 * width and caches it in a map until Dispose. The factories write the pen type bits into the style
 * themselves and return an error when the system refuses a pen; for a null pen the process ends
 * instead.
 */
#include "tessel/pen.h"

#include "sysbind/gdi32.h"
#include "tessel/dpi.h"
#include "tessel/fault.h"

namespace tessel {

std::shared_ptr<nullPen> makeNullPen(bool shared);

void nullPen::Dispose() {
  // The shared null pen returns here, so its handle survives every Dispose; a second call finds
  // the handle already null.
  if (shared_ || !hPen_) return;
  sysbind::DeleteObject(hPen_);
  hPen_ = nullptr;
}

// A new null pen; the shared one is never deleted.
std::shared_ptr<nullPen> makeNullPen(bool shared) {
  LOGBRUSH brush{BS_NULL, 0, 0};
  HPEN handle = sysbind::ExtCreatePen(PS_NULL, 1, &brush, 0, nullptr);
  if (!handle) FatalExit("failed to create null pen");
  return std::shared_ptr<nullPen>(new nullPen(handle, shared));
}

std::shared_ptr<nullPen> newNullPen() { return makeNullPen(false); }

void CosmeticPen::Dispose() {
  if (!hPen_) return;
  sysbind::DeleteObject(hPen_);
  hPen_ = nullptr;
}

Result<std::shared_ptr<CosmeticPen>> NewCosmeticPen(PenStyle style, Color color) {
  // Whatever type bits the caller passed are replaced by PS_COSMETIC.
  style = (style & ~PS_TYPE_MASK) | PS_COSMETIC;
  LOGBRUSH brush{BS_SOLID, color, 0};
  HPEN handle = sysbind::ExtCreatePen(style, 1, &brush, 0, nullptr);
  if (!handle) return newError("ExtCreatePen failed");
  return std::shared_ptr<CosmeticPen>(new CosmeticPen(handle, style, color));
}

void GeometricPen::Dispose() {
  for (auto& [dpi, handle] : dpi2hPen_) sysbind::DeleteObject(handle);
  dpi2hPen_.clear();
}

HPEN GeometricPen::create(int dpi) const {
  LOGBRUSH brush{BS_SOLID, color_, 0};
  const auto width = static_cast<DWORD>(IntFrom96DPI(width96dpi_, dpi));
  return sysbind::ExtCreatePen(style_, width, &brush, 0, nullptr);
}

HPEN GeometricPen::handleForDPI(int dpi) {
  if (auto found = dpi2hPen_.find(dpi); found != dpi2hPen_.end()) return found->second;
  HPEN handle = create(dpi);
  if (handle) dpi2hPen_.emplace(dpi, handle);  // a failure is not kept, so the next request tries again
  return handle;
}

Result<std::shared_ptr<GeometricPen>> NewGeometricPen(PenStyle style, int width, Color color) {
  if (width < 1) return newError("pen width must be positive");
  std::shared_ptr<GeometricPen> pen(new GeometricPen((style & ~PS_TYPE_MASK) | PS_GEOMETRIC, width, color));
  // The 96-dpi pen is made at once, so a style or colour the system rejects fails here instead of
  // at the first drawing.
  if (!pen->handleForDPI(96)) return newError("ExtCreatePen failed");
  return pen;
}

const std::shared_ptr<nullPen>& sharedNullPen() {
  // Kept for the whole process; never destroyed, so no late DeleteObject at exit.
  static const auto* pen = new std::shared_ptr<nullPen>(makeNullPen(true));
  return *pen;
}

}  // namespace tessel
