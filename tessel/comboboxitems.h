// The platform-neutral parts of the combo box: how item values become texts,
// the size hint from the widest item text, and its layout item.
#pragma once

#include <string>

#include "tessel/fixedsizeitem.h"
#include "tessel/listmodel.h"

namespace tessel {

// The text an item shows. Text as it is; an exact rational in decimal with
// `precision` decimals; a point in time formatted with `format` as a
// strftime layout (local time; empty: "%Y-%m-%d %H:%M:%S"); an integer or a
// floating-point number through `format` as a printf format with exactly one
// conversion fitting the kind ("%d", "%05x", "%.2f"; empty: plain decimal). A
// format that does not fit (another conversion, several, "%s", "%n") is not
// used: the value is shown in plain decimal instead. None is the empty text.
std::string listValueText(const ListValue& value, const std::string& format, int precision);

// The combo box's size hint: at least the base size (30 × 12 dialog units),
// as wide as the widest item text plus the drop-down button (a vertical
// scroll bar's width) and 8 pixels of frame; one pixel higher than the base,
// since the control sizes its own height (layouts leave it one pixel off).
constexpr Size comboBoxIdealSize(Size base, std::int64_t maxItemTextWidth, std::int64_t scrollBarWidth) noexcept {
  const std::int64_t textWidth = maxItemTextWidth + scrollBarWidth + 8;
  return {textWidth > base.Width ? textWidth : base.Width, base.Height + 1};
}

// An editable combo box takes spare width first; a drop-down list only grows.
constexpr LayoutFlags comboBoxLayoutFlags(bool editable) noexcept {
  return editable ? (HGrowable | HGreedy) : HGrowable;
}

// The item of a combo box: the minimum is the ideal size (pixels).
using comboBoxLayoutItem = fixedSizeLayoutItem;

}  // namespace tessel
