/*
 * Derives a label's layout flags, ideal size and minimum size.
 */
#include "tessel/staticlayoutitem.h"

namespace tessel {

Size staticLayoutItem::MinSize() const {
  if (layoutFlags & HShrinkable) return {0, idealSize.Height};
  return idealSize;
}

LayoutFlags staticLayoutFlags(Alignment1D textAlignment, bool shrinkable) noexcept {
  // Alignment is checked first, so a centred label is growable even when it could also shrink.
  if (textAlignment != Alignment1D::Align1DNear) return HGrowable;
  return shrinkable ? HShrinkable : 0;
}

Size staticIdealSize(Size textSize, std::int64_t borderWidth) noexcept {
  // Example: text 80 x 16 with a border of 1 gives 82 x 20.
  return {textSize.Width + 2 * borderWidth, textSize.Height + 4 * borderWidth};
}

}  // namespace tessel
