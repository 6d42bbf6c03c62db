// The item of a spacer: empty space with an ideal size. Layouts always place
// spacers, visible or not, and hand greedy spacers space after greedy widgets.
#pragma once

#include "tessel/dpi.h"
#include "tessel/layoutitem.h"

namespace tessel {

class spacerLayoutItem : public LayoutItemBase, public IdealSizer {
 public:
  spacerLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Size idealSize96dpi, tessel::LayoutFlags layoutFlags,
                   bool greedyLocallyOnly)
      : LayoutItemBase(std::move(ctx)),
        idealSize96dpi(idealSize96dpi),
        layoutFlags(layoutFlags),
        greedyLocallyOnly(greedyLocallyOnly) {}

  tessel::LayoutFlags LayoutFlags() const override { return layoutFlags; }
  // The ideal size at the context's DPI.
  tessel::Size IdealSize() const override { return SizeFrom96DPI(idealSize96dpi, Context()->DPI()); }

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const spacerLayoutItem* AsSpacer() const noexcept override { return this; }

  const tessel::Size idealSize96dpi;
  const tessel::LayoutFlags layoutFlags;
  const bool greedyLocallyOnly;  // greedy in its own layout only: not reported to the container's parent
};

}  // namespace tessel
