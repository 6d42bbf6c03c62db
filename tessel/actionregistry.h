// The two process-wide registries that lead from a native command identifier
// and from a keyboard shortcut back to an action, and the allocation of
// command identifiers.
//
// Threads: user-interface thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "tessel/keyboard.h"

namespace tessel {

class Action;

// Actions by key. An entry does not keep its action alive: an action leaves
// its registries when it is released by its last list or destroyed.
template <typename RegistryKey>
class ActionRegistry {
 public:
  // The action registered under the key, or null.
  std::shared_ptr<Action> Find(const RegistryKey& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.ref.lock();
  }
  std::size_t Len() const noexcept { return entries_.size(); }

 private:
  friend class Action;
  friend std::uint16_t newActionId();

  // Enters the action under the key, replacing any other action there.
  void add(const RegistryKey& key, const std::shared_ptr<Action>& action) { entries_[key] = Entry{action.get(), action}; }
  // Removes the entry under the key if it is this action's; another action
  // that took the key over keeps it.
  void removeIf(const RegistryKey& key, const Action* action) {
    auto found = entries_.find(key);
    if (found != entries_.end() && found->second.action == action) entries_.erase(found);
  }
  bool contains(const RegistryKey& key) const { return entries_.count(key) != 0; }

  struct Entry {
    const Action* action;  // identity, also while the action is being destroyed
    std::weak_ptr<Action> ref;
  };
  std::map<RegistryKey, Entry> entries_;
};

// idToAction: command identifier to action; read when WM_COMMAND arrives from
// a menu, a button or a tool bar.
ActionRegistry<std::uint16_t>& idToAction();
// shortcutToAction: shortcut to action; read by the windows' key-down handling.
ActionRegistry<Shortcut>& shortcutToAction();

// A command identifier no registered action uses. Identifiers start at 3,
// because dialogs send 1 (IDOK) and 2 (IDCANCEL) for Enter and Escape, and 0
// marks separators; they wrap around within 16 bits. Raises a Fault when all
// are taken.
std::uint16_t newActionId();

}  // namespace tessel
