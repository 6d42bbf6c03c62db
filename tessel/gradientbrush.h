// The gradient brush: a background that runs from one colour to another
// across the whole area of each window that uses it.
//
// Threads: the user-interface thread only.
#pragma once

#include <memory>

#include "tessel/orientation.h"
#include "tessel/perwindowbrush.h"

namespace tessel {

// A linear gradient from one colour to another across the area it covers:
// left to right (Horizontal) or top to bottom (Vertical). Its own handle is a
// solid brush of the first colour.
class GradientBrush final : public perWindowBrush {
 public:
  Color From() const noexcept { return from_; }
  Color To() const noexcept { return to_; }
  tessel::Orientation Orientation() const noexcept { return orientation_; }
  LOGBRUSH logbrush() const override { return {BS_SOLID, from_, 0}; }

 protected:
  Result<void> drawForArea(Canvas& canvas, Size size) override;

 private:
  friend Result<std::shared_ptr<GradientBrush>> NewGradientBrush(Color from, Color to, tessel::Orientation orientation);
  GradientBrush(HBRUSH fallback, Color from, Color to, tessel::Orientation orientation)
      : perWindowBrush(fallback), from_(from), to_(to), orientation_(orientation) {}
  Color from_;
  Color to_;
  tessel::Orientation orientation_;
};

// A new gradient brush; fails with "CreateBrushIndirect failed".
Result<std::shared_ptr<GradientBrush>> NewGradientBrush(Color from, Color to, Orientation orientation);

}  // namespace tessel
