// The box layout: a container's children in one row or one column.
//
// Space along the main axis is shared out as minimums first (ideal sizes
// for items that may only shrink), then the excess in three rounds (greedy
// items, greedy spacers, everything else) in proportion to stretch factors,
// limited by maximums; what is still left becomes equal gaps placed around
// the items by their alignment. The same computation at a given size answers
// the container's minimum-size and height-for-width questions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "tessel/layout.h"
#include "tessel/orientation.h"

namespace tessel {

// Stretch factor per child window; an absent (or non-positive) entry counts as 1.
using StretchFactors = std::unordered_map<WindowHandle, int>;

class BoxLayout : public LayoutBase {
 public:
  // Margins 9 on every side and spacing 6 (96 dpi), default alignment.
  explicit BoxLayout(tessel::Orientation orientation);

  std::unique_ptr<ContainerLayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) const override;

  // The child window's share of the excess space relative to its siblings
  // (1 when never set); requests a layout. Error "stretch factor must be
  // positive" for a factor below 1.
  Result<void> SetStretchFactor(WindowHandle child, int factor);
  int StretchFactor(WindowHandle child) const;

 private:
  const tessel::Orientation orientation;
  StretchFactors hwnd2StretchFactor;
};

std::unique_ptr<BoxLayout> newBoxLayout(Orientation orientation);
std::unique_ptr<BoxLayout> NewHBoxLayout();
std::unique_ptr<BoxLayout> NewVBoxLayout();

// The container item of a box layout for one pass.
class boxLayoutItem : public ContainerLayoutItemBase, public IdealSizer {
 public:
  boxLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Orientation orientation, StretchFactors hwnd2StretchFactor);

  // boxLayoutFlags of the children, remembered like HasHeightForWidth.
  tessel::LayoutFlags LayoutFlags() const override;
  // Both are MinSizeForSize(ClientSize).
  tessel::Size MinSize() const override;
  tessel::Size IdealSize() const override;
  // The height of MinSizeForSize(width, ClientSize.Height).
  std::int64_t HeightForWidth(std::int64_t width) const override;
  // The margins plus the children's minimums and spacing when laid out at
  // size; cached per size (both dimensions above 0).
  tessel::Size MinSizeForSize(tessel::Size size) const override;
  std::vector<LayoutResultItem> PerformLayout() override;
  // Whether the children form a row or a column.
  tessel::Orientation LayoutOrientation() const noexcept { return orientation; }

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }

 private:
  mutable std::mutex mutex;                                   // held for a whole MinSizeForSize
  mutable std::map<tessel::Size, tessel::Size> size2MinSize;  // under mutex
  const tessel::Orientation orientation;
  const StretchFactors hwnd2StretchFactor;
};

// One item's record for the distribution; sizes along the main axis.
struct boxLayoutItemInfo {
  LayoutItem* item = nullptr;
  std::size_t index = 0;  // position in the item list
  std::int64_t prefSize = 0;
  std::int64_t minSize = 0;
  std::int64_t maxSize = 0;
  int stretch = 1;
  bool greedy = false;
  bool spacer = false;  // whether item is a spacer item, asked once
};

// The distribution order: greedy first, then non-spacers, then larger
// minimums, then smaller maxSize / stretch.
bool boxLayoutItemInfoLess(const boxLayoutItemInfo& a, const boxLayoutItemInfo& b);

// 15 (shrinkable and growable both ways) for no items; otherwise the union of
// the flags of the items that take part (splitter handles, items a layout
// would not place and locally greedy spacers do not).
LayoutFlags boxLayoutFlags(Orientation orientation, const std::vector<std::unique_ptr<LayoutItem>>& items);

// The bounds of items (already chosen by itemsToLayout) in a row or column
// inside bounds, one result per item in item order.
std::vector<LayoutResultItem> boxLayoutItems(const ContainerLayoutItem& container,
                                             const std::vector<LayoutItem*>& items, Orientation orientation,
                                             Alignment2D alignment, Rectangle bounds, Margins margins96dpi,
                                             std::int64_t spacing96dpi, const StretchFactors& stretchFactors);

}  // namespace tessel
