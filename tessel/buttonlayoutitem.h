// The layout items of buttons and the rule for their size hint. A button
// item is never shrunk or grown; a push button's may be widened.
//
// Platform-neutral.
#pragma once

#include "tessel/layoutitem.h"

namespace tessel {

class buttonLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  buttonLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Size idealSize)
      : LayoutItemBase(std::move(ctx)), idealSize(idealSize) {}

  tessel::LayoutFlags LayoutFlags() const override { return 0; }
  tessel::Size IdealSize() const override { return idealSize; }
  // The hint is also the minimum: a button never gets less than it needs.
  tessel::Size MinSize() const override { return idealSize; }

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }

  tessel::Size idealSize;  // pixels
};

class pushButtonLayoutItem : public buttonLayoutItem {
 public:
  using buttonLayoutItem::buttonLayoutItem;

  // A layout may widen a push button, never narrow it.
  tessel::LayoutFlags LayoutFlags() const override { return HGrowable; }
};

// A button's size hint from its base size (50 × 14 dialog units in pixels)
// and the control's own ideal size: the base alone for a button without
// text, else the larger of the two in each dimension.
constexpr Size buttonIdealSize(Size base, bool hasText, Size controlIdeal) noexcept {
  if (!hasText) return base;
  return {controlIdeal.Width > base.Width ? controlIdeal.Width : base.Width,
          controlIdeal.Height > base.Height ? controlIdeal.Height : base.Height};
}

}  // namespace tessel
