#include "tessel/menuiteminfo.h"

#include "sysbind/text.h"

namespace tessel {

static_assert(sizeof(MENUITEMINFOW) == 80, "the system expects the 64-bit MENUITEMINFOW");

MenuItemInfo::MenuItemInfo(const Action& action, HMENU subMenu, HBITMAP bitmap) {
  info_.cbSize = sizeof info_;
  info_.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  // An image that could not become a bitmap still clears the old one.
  if (action.Image()) {
    info_.fMask |= MIIM_BITMAP;
    info_.hbmpItem = bitmap;
  }
  if (action.IsSeparator()) {
    info_.fType |= MFT_SEPARATOR;
  } else {
    const std::wstring text = sysbind::ToUtf16(action.Text());
    text_ = text;
    // The system draws what follows a tab right-aligned: the shortcut column.
    if (action.Shortcut().IsSet()) text_ += L'\t' + sysbind::ToUtf16(ToString(action.Shortcut()));
    info_.dwTypeData = text_.data();
    // The system ignores cch when it is given an item; it is the caption's
    // length in code points, without the shortcut.
    info_.cch = codePointCount(text);
  }
  info_.wID = action.Id();
  if (!action.Enabled()) info_.fState |= MFS_DISABLED | MFS_GRAYED;
  if (action.Checked()) info_.fState |= MFS_CHECKED;
  // No check-mark bitmaps: the system's own marks are drawn.
  if (action.Checkable()) info_.fMask |= MIIM_CHECKMARKS;
  if (action.Exclusive()) info_.fType |= MFT_RADIOCHECK;
  if (action.Menu()) {
    info_.fMask |= MIIM_SUBMENU;
    info_.hSubMenu = subMenu;
  }
}

unsigned codePointCount(std::wstring_view text) noexcept {
  unsigned count = 0;
  for (wchar_t unit : text)
    if (unit < 0xDC00 || unit > 0xDFFF) ++count;  // a low surrogate ends a pair already counted
  return count;
}

}  // namespace tessel
