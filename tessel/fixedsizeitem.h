// The item of a widget whose minimum is its ideal size (a tool bar, a combo
// box): both sizes measured on the user-interface thread, in pixels, with the
// widget's layout flags. Platform-neutral.
#pragma once

#include "tessel/layoutitem.h"

namespace tessel {

class fixedSizeLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  fixedSizeLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::LayoutFlags flags, tessel::Size size)
      : LayoutItemBase(std::move(ctx)), layoutFlags(flags), idealSize(size) {}

  tessel::LayoutFlags LayoutFlags() const override { return layoutFlags; }
  tessel::Size IdealSize() const override { return idealSize; }
  tessel::Size MinSize() const override { return idealSize; }
  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }

  tessel::LayoutFlags layoutFlags;
  tessel::Size idealSize;
};

}  // namespace tessel
