// Native menus that mirror an action list: every visible action of the list is
// one item at the same relative position, and every change of such an action
// is applied to its item at once.
//
// Threads: menus are created, changed and shown on the user-interface thread
// only; nothing is locked.
//
// Ownership: a Menu owns its native handle and destroys it in Dispose (or its
// destructor). An action's submenu is held by the action (shared pointer); the
// native submenu is attached to the parent's item only while that item exists.
#pragma once

#include <functional>
#include <memory>

#include "sysbind/win32.h"
#include "tessel/action.h"
#include "tessel/actionlist.h"
#include "tessel/result.h"
#include "tessel/window.h"

namespace tessel {

// The window that shows a menu, as far as the menu needs it: the handle whose
// DPI sizes the item images, and whether it is the main window, whose menu bar
// is redrawn after every item change. The main window passes its handle with
// isMainWindow set for its menu bar; owners of context menus and drop-downs
// leave the flag off. Submenus take the window of
// the menu they are inserted into.
struct MenuWindow {
  HWND handle = nullptr;
  bool isMainWindow = false;
};

class Menu final : public Submenu, public PopupMenu, public actionListObserver, public actionChangedHandler {
  struct Passkey {};

 public:
  Menu(Passkey, HMENU handle, MenuWindow window);
  Menu(const Menu&) = delete;  // the list and the actions refer to this object
  Menu& operator=(const Menu&) = delete;
  // Disposes of the menu.
  ~Menu() override;

  // A menu bar (CreateMenu) for the window.
  friend Result<std::shared_ptr<Menu>> newMenuBar(MenuWindow window);
  // A pop-up menu (CreatePopupMenu): an action's submenu or a context menu.
  friend Result<std::shared_ptr<Menu>> newPopupMenu(MenuWindow window);

  // The menu's actions; the menu observes the list.
  ActionList& Actions() override { return actions_; }
  // Clears the action list (its error dropped) and destroys the native menu;
  // a second call does nothing. (Both the submenu's and the pop-up's Dispose.)
  void Dispose() override;
  bool IsDisposed() const noexcept { return hMenu_ == nullptr; }

  HMENU handle() const noexcept { return hMenu_; }

  // ---- PopupMenu: what windows need of their context menu and menu bar ----
  HMENU Handle() const override { return hMenu_; }
  // The item images for the window's DPI; a menu without a window of its own
  // borrows this one (as the owner of a pop-up, not a main window) for the call.
  void updateItemsWithImageForWindow(Window& window) override;
  // menuContainsAction of this menu.
  bool containsAction(const Action& action) const override;

  const MenuWindow& window() const noexcept { return window_; }
  void setWindow(MenuWindow window) noexcept { window_ = window; }
  // An optional source of the DPI for item images; it takes precedence over
  // the window's DPI. Null removes it.
  void setGetDPI(std::function<int()> getDPI) { getDPI_ = std::move(getDPI); }

  // Rebuilds the bitmaps of all items with images, submenus included, for the
  // window's current DPI. A menu without a window uses `window` for the call.
  void updateItemsWithImageForWindow(MenuWindow window);

  // actionListObserver
  Result<void> onClearingActions() override;
  Result<void> onInsertedAction(Action& action) override;
  Result<void> onRemovingAction(Action& action) override;
  // actionChangedHandler
  Result<void> onActionChanged(Action& action) override;
  Result<void> onActionVisibleChanged(Action& action) override;

 private:
  Result<void> insertAction(Action& action, bool visibleChanged);
  Result<void> removeAction(Action& action, bool visibleChanged);
  // Makes this the only default action of the list when the action is the default.
  void handleDefaultState(Action& action);
  // Checks the exclusive, checked action's item and clears the others of its radio range.
  Result<void> checkRadioRange(Action& action, UINT position);
  // DrawMenuBar on the main window; other windows have no menu bar to redraw.
  void ensureMenuBarRedrawn();
  // The DPI for item images: getDPI, else the window's, else the screen's.
  int imageDPI() const;
  // The bitmap of the action's image at imageDPI; null when there is none or it failed.
  HBITMAP itemBitmap(const Action& action) const;
  // The native handle of the action's submenu, or null.
  static HMENU submenuHandle(const Action& action) noexcept;

  HMENU hMenu_;
  MenuWindow window_;
  ActionList actions_{this};
  std::function<int()> getDPI_;
};

Result<std::shared_ptr<Menu>> newMenuBar(MenuWindow window);
Result<std::shared_ptr<Menu>> newPopupMenu(MenuWindow window = {});

// Whether the action is in the menu's list or, depth first in list order, in
// the list of a submenu of one of its actions.
bool menuContainsAction(Menu& menu, const Action& action);

}  // namespace tessel
