#include "tessel/menu.h"

#include "sysbind/user32.h"
#include "tessel/bitmap.h"
#include "tessel/devicedpi.h"
#include "tessel/iconcache.h"
#include "tessel/lasterror.h"
#include "tessel/menuiteminfo.h"
#include "tessel/onexit.h"
#include "tessel/radiorange.h"

namespace tessel {

Result<std::shared_ptr<Menu>> newMenuBar(MenuWindow window) {
  HMENU handle = sysbind::CreateMenu();
  if (!handle) return lastError("CreateMenu");
  return std::make_shared<Menu>(Menu::Passkey{}, handle, window);
}

Result<std::shared_ptr<Menu>> newPopupMenu(MenuWindow window) {
  HMENU handle = sysbind::CreatePopupMenu();
  if (!handle) return lastError("CreatePopupMenu");
  return std::make_shared<Menu>(Menu::Passkey{}, handle, window);
}

Menu::Menu(Passkey, HMENU handle, MenuWindow window) : hMenu_(handle), window_(window) {}

Menu::~Menu() {
  Dispose();
  // A clear that failed leaves actions behind; none may keep this menu as a handler.
  for (int i = 0; i < actions_.Len(); ++i) actions_.At(i)->removeChangedHandler(this);
}

void Menu::Dispose() {
  (void)actions_.Clear();
  if (hMenu_) {
    sysbind::DestroyMenu(hMenu_);
    hMenu_ = nullptr;
  }
}

void Menu::updateItemsWithImageForWindow(MenuWindow window) {
  // A menu without a window borrows the given one for this call only.
  const bool borrowed = window_.handle == nullptr;
  if (borrowed) window_ = window;
  onExit restore([&] {
    if (borrowed) window_ = {};
  });
  for (int i = 0; i < actions_.Len(); ++i) {
    std::shared_ptr<Action> action = actions_.At(i);
    if (action->Image()) (void)onActionChanged(*action);
    if (auto submenu = std::dynamic_pointer_cast<Menu>(action->Menu())) submenu->updateItemsWithImageForWindow(window);
  }
}

void Menu::updateItemsWithImageForWindow(Window& window) { updateItemsWithImageForWindow(MenuWindow{window.Handle(), false}); }

bool Menu::containsAction(const Action& action) const {
  // The search only reads the lists.
  return menuContainsAction(const_cast<Menu&>(*this), action);
}

Result<void> Menu::onClearingActions() {
  // Last to first, so that the positions of the items still to go stay valid.
  for (int i = actions_.Len() - 1; i >= 0; --i) {
    std::shared_ptr<Action> action = actions_.At(i);
    if (!action->Visible()) continue;
    if (auto removed = onRemovingAction(*action); !removed) return removed;
  }
  return Ok();
}

Result<void> Menu::onInsertedAction(Action& action) { return insertAction(action, false); }

Result<void> Menu::onRemovingAction(Action& action) { return removeAction(action, false); }

Result<void> Menu::onActionChanged(Action& action) {
  handleDefaultState(action);
  if (!action.Visible()) return Ok();
  const UINT position = static_cast<UINT>(actions_.indexInObserver(action));
  MenuItemInfo info(action, submenuHandle(action), itemBitmap(action));
  if (!sysbind::SetMenuItemInfo(hMenu_, position, TRUE, info.Get())) return newError("SetMenuItemInfo failed");
  if (action.Default()) sysbind::SetMenuDefaultItem(hMenu_, position, TRUE);
  if (action.Exclusive() && action.Checked()) return checkRadioRange(action, position);
  return Ok();
}

Result<void> Menu::onActionVisibleChanged(Action& action) {
  Result<void> result = action.Visible() ? insertAction(action, true) : removeAction(action, true);
  // A shown or hidden command may open or close a group of items, also when its own item failed.
  if (!action.IsSeparator()) (void)actions_.updateSeparatorVisibility();
  return result;
}

Result<void> Menu::insertAction(Action& action, bool visibleChanged) {
  handleDefaultState(action);
  // A new entry registers, also when hidden, to learn when it is shown.
  if (!visibleChanged) action.addChangedHandler(this);
  if (!action.Visible()) return Ok();

  const UINT position = static_cast<UINT>(actions_.indexInObserver(action));
  MenuItemInfo info(action, submenuHandle(action), itemBitmap(action));
  if (!sysbind::InsertMenuItem(hMenu_, position, TRUE, info.Get())) {
    if (!visibleChanged) action.removeChangedHandler(this);  // a failed insertion leaves it unregistered
    return newError("InsertMenuItem failed");
  }
  if (action.Default()) sysbind::SetMenuDefaultItem(hMenu_, position, TRUE);
  if (auto submenu = std::dynamic_pointer_cast<Menu>(action.Menu())) submenu->setWindow(window_);
  ensureMenuBarRedrawn();
  return Ok();
}

Result<void> Menu::removeAction(Action& action, bool visibleChanged) {
  // The action's item position; a hidden action counts nothing before itself either.
  const UINT position = static_cast<UINT>(actions_.indexInObserver(action));
  if (!sysbind::RemoveMenu(hMenu_, position, MF_BYPOSITION)) return lastError("RemoveMenu");
  if (!visibleChanged) action.removeChangedHandler(this);
  ensureMenuBarRedrawn();
  return Ok();
}

void Menu::handleDefaultState(Action& action) {
  if (!action.Default()) return;
  sysbind::SetMenuDefaultItem(hMenu_, static_cast<UINT>(-1), FALSE);
  for (int i = 0; i < actions_.Len(); ++i) {
    std::shared_ptr<Action> other = actions_.At(i);  // held: SetDefault runs handlers
    if (other.get() != &action) (void)other->SetDefault(false);
  }
}

Result<void> Menu::checkRadioRange(Action& action, UINT position) {
  const PositionRange group = radioRange(actions_, actions_.Index(action));
  const PositionRange items = itemRange(actions_, group);
  if (!sysbind::CheckMenuRadioItem(hMenu_, static_cast<UINT>(items.first), static_cast<UINT>(items.last), position,
                                   MF_BYPOSITION))
    return newError("CheckMenuRadioItem failed");
  // The system clears the check of every other item in the range, bounds
  // included; a checked non-exclusive bound gets its state back.
  for (int bound : {group.first, group.last}) {
    std::shared_ptr<Action> edge = actions_.At(bound);
    if (edge->Exclusive() || !edge->Visible() || !edge->Checked()) continue;
    MenuItemInfo info(*edge, submenuHandle(*edge), itemBitmap(*edge));
    const UINT edgePosition = static_cast<UINT>(actions_.indexInObserver(*edge));
    if (!sysbind::SetMenuItemInfo(hMenu_, edgePosition, TRUE, info.Get())) return newError("SetMenuItemInfo failed");
  }
  return Ok();
}

void Menu::ensureMenuBarRedrawn() {
  if (window_.isMainWindow && window_.handle) sysbind::DrawMenuBar(window_.handle);
}

int Menu::imageDPI() const {
  if (getDPI_) return getDPI_();
  if (window_.handle) return static_cast<int>(sysbind::GetDpiForWindow(window_.handle));
  return screenDPI();
}

HBITMAP Menu::itemBitmap(const Action& action) const {
  if (!action.Image()) return nullptr;
  // An image that cannot become a bitmap leaves a text-only item.
  auto bitmap = sharedIconCache().Bitmap(action.Image(), imageDPI());
  return bitmap ? (*bitmap)->handle() : nullptr;
}

HMENU Menu::submenuHandle(const Action& action) noexcept {
  auto* submenu = dynamic_cast<Menu*>(action.Menu().get());
  return submenu ? submenu->handle() : nullptr;
}

bool menuContainsAction(Menu& menu, const Action& action) {
  ActionList& actions = menu.Actions();
  if (actions.Contains(action)) return true;
  for (int i = 0; i < actions.Len(); ++i)
    if (auto submenu = std::dynamic_pointer_cast<Menu>(actions.At(i)->Menu()))
      if (menuContainsAction(*submenu, action)) return true;
  return false;
}

}  // namespace tessel
