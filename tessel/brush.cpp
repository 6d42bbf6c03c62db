/*
 * Wraps GDI brush handles in brush objects that count the windows using them. Factories create
 * solid, system-colour, bitmap-pattern and hollow brushes. Two process-wide brushes, a hollow one
 * and the button face one, are built on first use. When the last attached window detaches, the
 * handle is deleted, but only for a brush that owns it.
 */
#include "tessel/brush.h"

#include "sysbind/gdi32.h"
#include "sysbind/user32.h"
#include "tessel/bitmap.h"
#include "tessel/fault.h"

namespace tessel {

std::shared_ptr<nullBrush> makeNullBrush(bool shared);

brushBase::~brushBase() { brushBase::Dispose(); }

// Does nothing when the brush owns no handle or the handle is already gone. Clearing it makes
// later calls no-ops, so the destructor never deletes a handle twice.
void brushBase::Dispose() {
  if (!owned_ || !hBrush_) return;
  sysbind::DeleteObject(hBrush_);
  hBrush_ = nullptr;
}

void brushBase::attachWindow(BrushUser& window) { windows_.insert(&window); }

void brushBase::detachWindow(BrushUser& window) {
  // Only removing a window that was registered, and was the last one, disposes the brush.
  if (windows_.erase(&window) == 0 || !windows_.empty()) return;
  Dispose();  // shared and system brushes keep their handles
}

// A new hollow brush; the shared one is never deleted.
std::shared_ptr<nullBrush> makeNullBrush(bool shared) {
  LOGBRUSH description{BS_NULL, 0, 0};
  HBRUSH handle = sysbind::CreateBrushIndirect(&description);
  // Unlike the other factories, which return an error, a failure here ends the process.
  if (!handle) FatalExit("failed to create null brush");
  return std::shared_ptr<nullBrush>(new nullBrush(handle, shared));
}

std::shared_ptr<nullBrush> newNullBrush() { return makeNullBrush(false); }

// Reads the current system colour on each call.
Color SystemColorBrush::Color() const { return sysbind::GetSysColor(sysColor_); }

LOGBRUSH SystemColorBrush::logbrush() const { return {BS_SOLID, Color(), 0}; }

Result<std::shared_ptr<SystemColorBrush>> NewSystemColorBrush(int sysColor) {
  HBRUSH handle = sysbind::GetSysColorBrush(sysColor);
  if (!handle) return newError("GetSysColorBrush failed");
  return std::shared_ptr<SystemColorBrush>(new SystemColorBrush(handle, sysColor));
}

Result<std::shared_ptr<SolidColorBrush>> NewSolidColorBrush(Color color) {
  LOGBRUSH description{BS_SOLID, color, 0};
  HBRUSH handle = sysbind::CreateBrushIndirect(&description);
  if (!handle) return newError("CreateBrushIndirect failed");
  return std::shared_ptr<SolidColorBrush>(new SolidColorBrush(handle, color));
}

LOGBRUSH BitmapBrush::logbrush() const {
  // The bitmap's handle is read again on each call; the brush holds the bitmap so that handle
  // stays alive.
  return {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap_->handle())};
}

Result<std::shared_ptr<BitmapBrush>> NewBitmapBrush(std::shared_ptr<Bitmap> bitmap) {
  if (!bitmap) return newError("bitmap cannot be nil");
  LOGBRUSH description{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap->handle())};
  HBRUSH handle = sysbind::CreateBrushIndirect(&description);
  if (!handle) return newError("CreateBrushIndirect failed");
  return std::shared_ptr<BitmapBrush>(new BitmapBrush(handle, std::move(bitmap)));
}

const std::shared_ptr<nullBrush>& sharedNullBrush() {
  // Kept for the whole process; never destroyed, so no late DeleteObject at exit.
  static const auto* brush = new std::shared_ptr<nullBrush>(makeNullBrush(true));
  return *brush;
}

const std::shared_ptr<SystemColorBrush>& sharedButtonFaceBrush() {
  // Runs once, on the first call; a failure ends the process.
  static const auto* brush = new std::shared_ptr<SystemColorBrush>([] {
    auto made = NewSystemColorBrush(COLOR_BTNFACE);
    if (!made) FatalExit("failed to create button face brush");
    return *made;
  }());
  return *brush;
}

}  // namespace tessel
