// The native description of one menu item, built from an action.
//
// Threads: any; it only reads the action. Used on the user-interface thread.
#pragma once

#include <string>

#include "sysbind/win32.h"
#include "tessel/action.h"

namespace tessel {

// MENUITEMINFOW for an action, together with the text it points to. Not
// copyable, because dwTypeData points into the object's own text.
class MenuItemInfo {
 public:
  // subMenu: the native handle of the action's submenu (null without one);
  // bitmap: the action's image at the menu's DPI, null when there is none or
  // it could not be made (the item then shows its text only).
  MenuItemInfo(const Action& action, HMENU subMenu, HBITMAP bitmap);
  MenuItemInfo(const MenuItemInfo&) = delete;
  MenuItemInfo& operator=(const MenuItemInfo&) = delete;

  const MENUITEMINFOW* Get() const noexcept { return &info_; }
  // The text the item shows: the action's text, a tab and the shortcut when
  // the action has one; empty for a separator.
  const std::wstring& Text() const noexcept { return text_; }

 private:
  std::wstring text_;
  MENUITEMINFOW info_{};
};

// The number of Unicode code points in UTF-16 text; a surrogate pair counts once.
unsigned codePointCount(std::wstring_view text) noexcept;

}  // namespace tessel
