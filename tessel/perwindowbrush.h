// Brushes drawn per window: a picture that depends on the size of the area it
// covers (a gradient from edge to edge) cannot be one native brush for all
// windows. Each window that uses such a brush paints with its own
// BitmapBrush, the delegate, drawn for the window's area on first use and
// drawn anew after the window's size changed. The window base asks for the
// delegate when it paints (backgroundEffective). GradientBrush is one.
//
// Ownership: the brush owns the delegates; a window's delegate and its
// size-changed handler go when the window detaches. The brush's own handle is
// a plain brush for painting when no delegate can be had.
//
// Threads: the user-interface thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "tessel/brush.h"

namespace tessel {

class Canvas;

// What a per-window brush keeps for one window.
struct windowBrushInfo {
  int SizeChangedHandle = -1;              // the handler on the window's area-changed event
  std::shared_ptr<BitmapBrush> Delegate;  // null until asked for and after a size change
};

class perWindowBrush : public brushBase {
 public:
  ~perWindowBrush() override;

  // Releases the delegates and the brush's own handle.
  void Dispose() override;
  // Counts window and follows its size changes.
  void attachWindow(BrushUser& window) override;
  // Forgets window and its delegate; after the last window the brush is disposed of.
  void detachWindow(BrushUser& window) override;
  bool simple() const override { return false; }

  // The brush window paints with: its delegate, drawn now if missing. Fails
  // with "window not attached" for a window that does not use the brush.
  Result<std::shared_ptr<BitmapBrush>> delegateForWindow(BrushUser& window);
  // The info kept for window, or null.
  const windowBrushInfo* infoForWindow(const BrushUser& window) const;

 protected:
  // fallback: the brush's own handle (owned).
  explicit perWindowBrush(HBRUSH fallback) : brushBase(fallback, true) {}
  // Draws the picture for an area of size pixels into canvas, whose origin is the area's corner.
  virtual Result<void> drawForArea(Canvas& canvas, Size size) = 0;

 private:
  // The windows that use the brush; the brush detaches its handlers when it goes first.
  std::unordered_map<BrushUser*, windowBrushInfo> wb2info_;
};

}  // namespace tessel
