// The layout item of a label: flags and ideal size measured on the
// user-interface thread when the item is made, answered from the copy in any
// layout task.
//
// Platform-neutral.
#pragma once

#include "tessel/layoutitem.h"
#include "tessel/textalignment.h"

namespace tessel {

class staticLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  staticLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::LayoutFlags flags, tessel::Size idealSize)
      : LayoutItemBase(std::move(ctx)), layoutFlags(flags), idealSize(idealSize) {}

  tessel::LayoutFlags LayoutFlags() const override { return layoutFlags; }
  tessel::Size IdealSize() const override { return idealSize; }
  // No width at all when it may shrink horizontally (the text then ends in an ellipsis), else the ideal size.
  tessel::Size MinSize() const override;

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }

  tessel::LayoutFlags layoutFlags;
  tessel::Size idealSize;  // pixels
};

// A label's flags: growable for text that is not near-aligned (it must be
// placed across the cell), else shrinkable when the label shortens its text
// with an ellipsis, else none.
LayoutFlags staticLayoutFlags(Alignment1D textAlignment, bool shrinkable) noexcept;

// A label's ideal size: its unwrapped text, plus room for a border of
// borderWidth pixels (0 for none): twice that across, four times down.
Size staticIdealSize(Size textSize, std::int64_t borderWidth) noexcept;

}  // namespace tessel
