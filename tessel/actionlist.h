// Ordered lists of actions, watched by one observer (the menu or tool bar
// that mirrors the list), and the visibility rules of their separators.
//
// Threads: user-interface thread only; nothing is locked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tessel/action.h"
#include "tessel/result.h"

namespace tessel {

// Watches one list. A menu or tool bar answers by adding and removing its
// native items; any error refuses the change, and the list stays as it was.
//
// An observer is told only of visible actions when they leave (a hidden action
// has no native item). A menu or tool bar registers itself as the changed
// handler of every action it is told of on insertion; the list unregisters such
// an observer from the hidden actions that leave, so no action keeps a handler
// that no longer shows it.
class actionListObserver {
 public:
  // Before the list is cleared: remove the items of all visible actions.
  virtual Result<void> onClearingActions() = 0;
  // After the action has been inserted (Index and indexInObserver already find it).
  virtual Result<void> onInsertedAction(Action& action) = 0;
  // Before the visible action is removed (it is still in the list).
  virtual Result<void> onRemovingAction(Action& action) = 0;

 protected:
  ~actionListObserver() = default;
};

// An observer that accepts everything and does nothing.
class nopActionListObserver final : public actionListObserver {
 public:
  Result<void> onClearingActions() override { return Ok(); }
  Result<void> onInsertedAction(Action&) override { return Ok(); }
  Result<void> onRemovingAction(Action&) override { return Ok(); }
};

class ActionList {
 public:
  // A list watched by `observer`, which must outlive it; null watches nothing.
  explicit ActionList(actionListObserver* observer = nullptr);
  ActionList(const ActionList&) = delete;
  ActionList& operator=(const ActionList&) = delete;
  // Releases every action still held, without telling the observer: an
  // observer that shows the actions clears the list before it goes away.
  ~ActionList();

  int Len() const noexcept { return static_cast<int>(actions_.size()); }
  // The action at the position, or null outside 0..Len()-1.
  std::shared_ptr<Action> At(int index) const;
  // The action's position, or -1.
  int Index(const Action& action) const noexcept;
  bool Contains(const Action& action) const noexcept { return Index(action) >= 0; }

  // Inserts at the position (0..Len()) and tells the observer; a refusal takes
  // the action out again. Separators are then brought up to date.
  Result<void> Insert(int index, std::shared_ptr<Action> action);
  Result<void> Add(std::shared_ptr<Action> action) { return Insert(Len(), std::move(action)); }
  // Inserts a new action with the text that opens `menu`, and returns it.
  Result<std::shared_ptr<Action>> InsertMenu(int index, std::string text, std::shared_ptr<Submenu> menu);
  Result<std::shared_ptr<Action>> AddMenu(std::string text, std::shared_ptr<Submenu> menu) {
    return InsertMenu(Len(), std::move(text), std::move(menu));
  }
  // Removes the action at the position; a visible one only if the observer
  // agrees. Separators are then brought up to date.
  Result<void> RemoveAt(int index);
  Result<void> Remove(const Action& action);
  // Asks the observer, then releases every action once in list order and
  // empties the list. A refusal releases nothing.
  Result<void> Clear();

  // The number of visible actions before the action: its item position in a
  // menu or tool bar. -1 when the action is not in the list.
  int indexInObserver(const Action& action) const noexcept;
  // Shows a separator only between groups that have visible actions: no
  // separator leads, none follows another, none ends the list.
  Result<void> updateSeparatorVisibility();

 private:
  void unregisterObserverFrom(Action& action);

  std::vector<std::shared_ptr<Action>> actions_;
  actionListObserver* observer_;  // never null
};

}  // namespace tessel
