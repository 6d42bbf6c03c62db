// Brushes: the toolkit's wrappers of native brushes. The shared null (hollow)
// brush serves transparent backgrounds; system-colour, solid and bitmap
// brushes serve window backgrounds. Brushes drawn per window (gradients) are
// in perwindowbrush.h.
//
// Window use counting: a window that takes a brush as its background
// attaches itself (attachWindow) and detaches when the background is replaced
// or the window goes away (detachWindow). When the last window detaches, the
// brush is disposed of; the shared brushes and system-colour brushes ignore
// that, so they stay usable. The window base derives from BrushUser for this;
// simple brushes only compare BrushUser addresses, and a per-window brush
// asks its users for their area and its changes.
//
// Threads: brushes are made and used on the user-interface thread.
#pragma once

#include <memory>
#include <unordered_set>

#include "sysbind/win32.h"
#include "tessel/color.h"
#include "tessel/event.h"
#include "tessel/geometry.h"
#include "tessel/result.h"

namespace tessel {

class Bitmap;

// Whatever uses a brush as its background: the window base.
class BrushUser {
 public:
  // The area a brush drawn for this user covers, in pixels (the client area).
  virtual Size brushAreaPixels() const = 0;
  // The DPI that area is drawn at.
  virtual int brushAreaDPI() const = 0;
  // Raised after the area's size changed.
  virtual Event& brushAreaChanged() = 0;

 protected:
  ~BrushUser() = default;
};

class Brush {
 public:
  virtual ~Brush() = default;

  // Releases the native brush (brushes of the system and the shared null brush keep theirs).
  virtual void Dispose() = 0;
  // Counts window as a user of this brush.
  virtual void attachWindow(BrushUser& window) = 0;
  // Stops counting window; after the last one the brush is disposed of.
  virtual void detachWindow(BrushUser& window) = 0;
  // The native brush; null once disposed of.
  virtual HBRUSH handle() const = 0;
  virtual LOGBRUSH logbrush() const = 0;
  // True for brushes whose colour is uniform and needs no per-window adjustment.
  virtual bool simple() const = 0;
};

// The handle and the windows that use it as their background.
class brushBase : public Brush {
 public:
  ~brushBase() override;
  brushBase(const brushBase&) = delete;
  brushBase& operator=(const brushBase&) = delete;

  // Deletes an owned handle once and forgets it; a borrowed handle stays.
  void Dispose() override;
  void attachWindow(BrushUser& window) override;
  void detachWindow(BrushUser& window) override;
  HBRUSH handle() const override { return hBrush_; }
  // The number of attached windows.
  std::size_t windowCount() const noexcept { return windows_.size(); }

 protected:
  // owned: whether the brush deletes the handle (the system's brushes and the
  // shared null brush are never deleted).
  brushBase(HBRUSH handle, bool owned) : hBrush_(handle), owned_(owned) {}

 private:
  HBRUSH hBrush_;
  bool owned_;
  std::unordered_set<const BrushUser*> windows_;
};

// A hollow brush: painting with it leaves the background as it is.
// Disposing of the shared one does nothing; any other one deletes its handle.
class nullBrush final : public brushBase {
 public:
  LOGBRUSH logbrush() const override { return {BS_NULL, 0, 0}; }
  bool simple() const override { return true; }

 private:
  friend std::shared_ptr<nullBrush> makeNullBrush(bool shared);
  nullBrush(HBRUSH handle, bool shared) : brushBase(handle, !shared) {}
};

// One of the system's colour brushes (COLOR_BTNFACE and the others). They
// belong to the system: disposing of one releases nothing.
class SystemColorBrush final : public brushBase {
 public:
  // The system colour now.
  tessel::Color Color() const;
  int SysColor() const noexcept { return sysColor_; }
  LOGBRUSH logbrush() const override;
  bool simple() const override { return true; }

 private:
  friend Result<std::shared_ptr<SystemColorBrush>> NewSystemColorBrush(int sysColor);
  SystemColorBrush(HBRUSH handle, int sysColor) : brushBase(handle, false), sysColor_(sysColor) {}
  int sysColor_;
};

// A brush of one colour.
class SolidColorBrush final : public brushBase {
 public:
  tessel::Color Color() const noexcept { return color_; }
  LOGBRUSH logbrush() const override { return {BS_SOLID, color_, 0}; }
  bool simple() const override { return true; }

 private:
  friend Result<std::shared_ptr<SolidColorBrush>> NewSolidColorBrush(tessel::Color color);
  SolidColorBrush(HBRUSH handle, tessel::Color color) : brushBase(handle, true), color_(color) {}
  tessel::Color color_;
};

// A brush that repeats a bitmap, starting at the context's brush origin.
// The brush keeps the bitmap alive.
class BitmapBrush final : public brushBase {
 public:
  // The brush goes before its bitmap.
  ~BitmapBrush() override { brushBase::Dispose(); }
  const std::shared_ptr<tessel::Bitmap>& Bitmap() const noexcept { return bitmap_; }
  // BS_PATTERN with the bitmap's handle.
  LOGBRUSH logbrush() const override;
  bool simple() const override { return false; }

 private:
  friend Result<std::shared_ptr<BitmapBrush>> NewBitmapBrush(std::shared_ptr<tessel::Bitmap> bitmap);
  BitmapBrush(HBRUSH handle, std::shared_ptr<tessel::Bitmap> bitmap)
      : brushBase(handle, true), bitmap_(std::move(bitmap)) {}
  std::shared_ptr<tessel::Bitmap> bitmap_;
};

// A new hollow brush; ends the process with "failed to create null brush"
// when the system cannot make one.
std::shared_ptr<nullBrush> newNullBrush();
// The system's brush for a colour index; fails with "GetSysColorBrush failed".
Result<std::shared_ptr<SystemColorBrush>> NewSystemColorBrush(int sysColor);
// A new brush of one colour; fails with "CreateBrushIndirect failed".
Result<std::shared_ptr<SolidColorBrush>> NewSolidColorBrush(Color color);

// A new brush tiled from bitmap; fails with "bitmap cannot be nil" and
// "CreateBrushIndirect failed".
Result<std::shared_ptr<BitmapBrush>> NewBitmapBrush(std::shared_ptr<Bitmap> bitmap);

// The brushes the whole toolkit shares, made by the first call (the toolkit
// start-up calls them) and kept for the process.
const std::shared_ptr<nullBrush>& sharedNullBrush();
const std::shared_ptr<SystemColorBrush>& sharedButtonFaceBrush();

}  // namespace tessel
