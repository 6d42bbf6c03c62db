#include "tessel/actionlist.h"

namespace tessel {

namespace {
nopActionListObserver nopObserver;  // stateless, shared by every unwatched list
}  // namespace

ActionList::ActionList(actionListObserver* observer) : observer_(observer ? observer : &nopObserver) {}

ActionList::~ActionList() {
  std::vector<std::shared_ptr<Action>> held = std::move(actions_);
  for (const auto& action : held) action->release();
}

std::shared_ptr<Action> ActionList::At(int index) const {
  if (index < 0 || index >= Len()) return nullptr;
  return actions_[static_cast<std::size_t>(index)];
}

int ActionList::Index(const Action& action) const noexcept {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].get() == &action) return static_cast<int>(i);
  return -1;
}

Result<void> ActionList::Insert(int index, std::shared_ptr<Action> action) {
  if (!action) return newError("action must not be nil");
  if (index < 0 || index > Len()) return newError("action index out of range");
  const auto at = actions_.begin() + index;
  actions_.insert(at, action);
  if (auto told = observer_->onInsertedAction(*action); !told) {
    actions_.erase(actions_.begin() + index);
    return told;
  }
  action->addRef();
  // The new action may open or close a group; menus drop these errors too.
  (void)updateSeparatorVisibility();
  return Ok();
}

Result<std::shared_ptr<Action>> ActionList::InsertMenu(int index, std::string text, std::shared_ptr<Submenu> menu) {
  std::shared_ptr<Action> action = Action::NewWithMenu(std::move(text), std::move(menu));
  if (auto inserted = Insert(index, action); !inserted) return inserted.error();
  return action;
}

Result<void> ActionList::RemoveAt(int index) {
  std::shared_ptr<Action> action = At(index);
  if (!action) return newError("action index out of range");
  if (action->Visible()) {
    if (auto told = observer_->onRemovingAction(*action); !told) return told;
  } else {
    unregisterObserverFrom(*action);
  }
  actions_.erase(actions_.begin() + index);
  action->release();
  (void)updateSeparatorVisibility();
  return Ok();
}

Result<void> ActionList::Remove(const Action& action) {
  const int index = Index(action);
  if (index < 0) return newError("action not in list");
  return RemoveAt(index);
}

Result<void> ActionList::Clear() {
  if (auto told = observer_->onClearingActions(); !told) return told;
  // Take the actions out first: releasing may clear submenus and run handlers.
  std::vector<std::shared_ptr<Action>> cleared = std::move(actions_);
  actions_.clear();
  for (const auto& action : cleared) {
    if (!action->Visible()) unregisterObserverFrom(*action);
    action->release();
  }
  return Ok();
}

int ActionList::indexInObserver(const Action& action) const noexcept {
  int visibleBefore = 0;
  for (const auto& candidate : actions_) {
    if (candidate.get() == &action) return visibleBefore;
    if (candidate->Visible()) ++visibleBefore;
  }
  return -1;
}

Result<void> ActionList::updateSeparatorVisibility() {
  bool groupHasVisible = false;  // the group since the last separator shows something
  std::shared_ptr<Action> lastVisibleSeparator;
  // One pass: a separator is shown exactly when the group before it shows something.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    std::shared_ptr<Action> action = actions_[i];  // held: SetVisible runs handlers
    if (!action->IsSeparator()) {
      groupHasVisible = groupHasVisible || action->Visible();
      continue;
    }
    if (action->Visible() != groupHasVisible)
      if (auto set = action->SetVisible(groupHasVisible); !set) return set;
    if (action->Visible()) lastVisibleSeparator = action;
    groupHasVisible = false;
  }
  // Then hide the last shown separator when nothing visible follows it.
  if (!groupHasVisible && lastVisibleSeparator) return lastVisibleSeparator->SetVisible(false);
  return Ok();
}

// A hidden action leaves without the observer being told; an observer that is
// also the action's changed handler must not stay registered with it.
void ActionList::unregisterObserverFrom(Action& action) {
  if (auto* handler = dynamic_cast<actionChangedHandler*>(observer_)) action.removeChangedHandler(handler);
}

}  // namespace tessel
