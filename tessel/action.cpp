#include "tessel/action.h"

#include <algorithm>
#include <utility>

#include "tessel/actionlist.h"

namespace tessel {

// ---- Creation and end ----

std::shared_ptr<Action> Action::New() {
  auto action = std::make_shared<Action>(Passkey{}, newActionId());
  idToAction().add(action->id_, action);
  return action;
}

std::shared_ptr<Action> Action::NewSeparator() {
  return std::make_shared<Action>(Passkey{}, std::uint16_t{0}, std::string(1, '-'));
}

std::shared_ptr<Action> Action::NewWithMenu(std::string text, std::shared_ptr<tessel::Submenu> menu) {
  auto action = std::make_shared<Action>(Passkey{}, newActionId(), std::move(text));
  action->menu_ = std::move(menu);
  idToAction().add(action->id_, action);
  return action;
}

Action::Action(Passkey, std::uint16_t id, std::string text) : text_(std::move(text)), id_(id) {}

Action::~Action() {
  if (id_ != 0) idToAction().removeIf(id_, this);
  shortcutToAction().removeIf(shortcut_, this);
}

// Ends the hold of one list; the last one finishes the action.
void Action::release() {
  if (refCount_ == 0 || --refCount_ > 0) return;
  SetEnabledCondition(nullptr);
  SetVisibleCondition(nullptr);
  if (menu_) {
    (void)menu_->Actions().Clear();
    menu_->Dispose();
  }
  if (id_ != 0) idToAction().removeIf(id_, this);
  shortcutToAction().removeIf(shortcut_, this);
}

// ---- Notification ----

void Action::addChangedHandler(actionChangedHandler* handler) {
  changedHandlers_.push_back({handler, nextHandlerSerial_++});
}

void Action::removeChangedHandler(actionChangedHandler* handler) {
  auto found = std::find_if(changedHandlers_.begin(), changedHandlers_.end(),
                            [handler](const changedHandlerEntry& entry) { return entry.handler == handler; });
  if (found != changedHandlers_.end()) changedHandlers_.erase(found);
}

// A handler may register or unregister handlers, or delete a menu or tool bar
// (which unregisters itself): the pass goes by the registrations present at
// its start and looks each one up again before calling it, so none is
// skipped and none that left is reached.
Result<void> Action::notifyHandlers(Result<void> (actionChangedHandler::*notify)(Action&)) {
  std::shared_ptr<Action> keepAlive = weak_from_this().lock();  // a handler may drop the last holder
  std::vector<std::uint64_t> serials;
  serials.reserve(changedHandlers_.size());
  for (const changedHandlerEntry& entry : changedHandlers_) serials.push_back(entry.serial);
  for (std::uint64_t serial : serials) {
    auto found = std::find_if(changedHandlers_.begin(), changedHandlers_.end(),
                              [serial](const changedHandlerEntry& entry) { return entry.serial == serial; });
    if (found == changedHandlers_.end()) continue;
    if (auto told = (found->handler->*notify)(*this); !told) return told;
  }
  return Ok();
}

Result<void> Action::raiseChanged() { return notifyHandlers(&actionChangedHandler::onActionChanged); }

Result<void> Action::raiseVisibleChanged() { return notifyHandlers(&actionChangedHandler::onActionVisibleChanged); }

void Action::raiseTriggered() {
  std::shared_ptr<Action> keepAlive = shared_from_this();  // a handler may drop the last holder
  if (checkable_) (void)SetChecked(!checked_);
  triggeredPublisher_.Publish();
}

// Sets a field and notifies; a failed notification puts the old value back,
// notifies again (its own error dropped) and returns the first error.
template <typename T>
Result<void> Action::change(T& field, T value, Raise raise) {
  if (field == value) return Ok();
  T old = std::exchange(field, std::move(value));
  Result<void> told = (this->*raise)();
  if (told) return told;
  field = std::move(old);
  (void)(this->*raise)();
  return told;
}

// ---- Setters ----

Result<void> Action::SetText(std::string text) { return change(text_, std::move(text), &Action::raiseChanged); }

Result<void> Action::SetToolTip(std::string toolTip) {
  return change(toolTip_, std::move(toolTip), &Action::raiseChanged);
}

Result<void> Action::SetImage(std::shared_ptr<tessel::Image> image) {
  return change(image_, std::move(image), &Action::raiseChanged);
}

Result<void> Action::SetShortcut(tessel::Shortcut shortcut) {
  const tessel::Shortcut old = shortcut_;
  Result<void> changed = change(shortcut_, shortcut, &Action::raiseChanged);
  moveShortcutEntry(old, shortcut_);
  return changed;
}

// Moves the registry entry when the shortcut changed; key 0 is no shortcut.
void Action::moveShortcutEntry(const tessel::Shortcut& from, const tessel::Shortcut& to) {
  if (from == to) return;
  shortcutToAction().removeIf(from, this);
  if (to.IsSet()) shortcutToAction().add(to, shared_from_this());
}

Result<void> Action::SetCheckable(bool checkable) {
  return change(checkable_, checkable, &Action::raiseChanged);
}

Result<void> Action::SetExclusive(bool exclusive) {
  return change(exclusive_, exclusive, &Action::raiseChanged);
}

Result<void> Action::SetEnabled(bool enabled) {
  if (enabledCondition_) return newError("EnabledCondition != nil");
  return change(enabled_, enabled, &Action::raiseChanged);
}

// With a condition set, the value goes through it when it is a writable bool
// property; any other condition refuses with `conditionSetText`.
Result<void> Action::setThroughCondition(const std::shared_ptr<Condition>& condition, bool value,
                                         const char* conditionSetText) {
  if (!condition) return Ok();
  Property* property = asBoolProperty(condition.get());
  if (!property) return newError(conditionSetText);
  return property->Set(value);
}

Result<void> Action::SetChecked(bool checked) {
  if (auto written = setThroughCondition(checkedCondition_, checked, "CheckedCondition != nil"); !written)
    return written;
  return change(checked_, checked, &Action::raiseChanged);
}

Result<void> Action::SetDefault(bool isDefault) {
  if (auto written = setThroughCondition(defaultCondition_, isDefault, "DefaultCondition != nil"); !written)
    return written;
  return change(defawlt_, isDefault, &Action::raiseChanged);
}

Result<void> Action::SetVisible(bool visible) {
  if (visibleCondition_) return newError("VisibleCondition != nil");
  return change(visible_, visible, &Action::raiseVisibleChanged);
}

// ---- Conditions ----

// Replaces a condition: detach from the old one, take the new one's state and
// follow its changes, flipping `flag` and notifying with `raiseOnFlip`.
void Action::followCondition(std::shared_ptr<Condition>& stored, EventSubscription& subscription,
                             std::shared_ptr<Condition> condition, bool& flag, Raise raiseOnFlip) {
  subscription = {};
  stored = std::move(condition);
  if (!stored) return;
  Condition* followed = stored.get();
  flag = followed->Satisfied();
  subscription = followed->Changed().Subscribe([this, followed, &flag, raiseOnFlip] {
    if (followed->Satisfied() == flag) return;
    flag = !flag;
    (void)(this->*raiseOnFlip)();
  });
}

void Action::SetCheckedCondition(std::shared_ptr<Condition> condition) {
  followCondition(checkedCondition_, checkedConditionChanged_, std::move(condition), checked_, &Action::raiseChanged);
  (void)raiseChanged();
}

void Action::SetDefaultCondition(std::shared_ptr<Condition> condition) {
  followCondition(defaultCondition_, defaultConditionChanged_, std::move(condition), defawlt_, &Action::raiseChanged);
  (void)raiseChanged();
}

void Action::SetEnabledCondition(std::shared_ptr<Condition> condition) {
  followCondition(enabledCondition_, enabledConditionChanged_, std::move(condition), enabled_, &Action::raiseChanged);
  (void)raiseChanged();
}

// A new condition that changes the visibility is announced as a visibility
// change too, so that menus add or remove the item.
void Action::SetVisibleCondition(std::shared_ptr<Condition> condition) {
  const bool wasVisible = visible_;
  followCondition(visibleCondition_, visibleConditionChanged_, std::move(condition), visible_,
                  &Action::raiseVisibleChanged);
  if (visible_ != wasVisible) (void)raiseVisibleChanged();
  (void)raiseChanged();
}

}  // namespace tessel
