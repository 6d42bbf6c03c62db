// Actions: the toolkit's command objects. One action holds a command's text,
// tool tip, image, shortcut, check state and enablement; every menu item and
// tool-bar button showing the command is driven from it.
//
// Threads: actions live on the user-interface thread; nothing is locked.
// Condition handlers run on the thread that raises the condition's event.
//
// Ownership: actions are held by shared pointer (the creator and every list
// that contains the action). Independently of that, `refCount` counts the
// lists holding the action: when the last one lets it go, the action is
// finished (its conditions are detached, its submenu disposed, and it leaves
// both registries). A finished action is not registered again when another
// list takes it; make a new action to show the command again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessel/actionregistry.h"
#include "tessel/event.h"
#include "tessel/keyboard.h"
#include "tessel/property.h"
#include "tessel/result.h"

namespace tessel {

class Action;
class ActionList;
class Image;  // drawing resources (image.h); an action only holds its image

// Shows actions and is told of every change of each action it registered
// with. Menus and tool bars implement it; a failure makes the action roll the
// change back.
class actionChangedHandler {
 public:
  virtual Result<void> onActionChanged(Action& action) = 0;
  virtual Result<void> onActionVisibleChanged(Action& action) = 0;

 protected:
  ~actionChangedHandler() = default;
};

// An action's submenu as the platform-neutral core sees it; the native menu
// implements it.
class Submenu {
 public:
  virtual ~Submenu() = default;
  // The submenu's actions.
  virtual ActionList& Actions() = 0;
  // Releases the native menu.
  virtual void Dispose() = 0;
};

class Action : public std::enable_shared_from_this<Action> {
  struct Passkey {};

 public:
  // A command with a fresh identifier, entered in idToAction.
  static std::shared_ptr<Action> New();
  // A separator: identifier 0 and the text "-"; in no registry.
  static std::shared_ptr<Action> NewSeparator();
  // A command that opens a submenu.
  static std::shared_ptr<Action> NewWithMenu(std::string text, std::shared_ptr<tessel::Submenu> menu);

  Action(Passkey, std::uint16_t id, std::string text = {});
  Action(const Action&) = delete;  // handlers and registries refer to this object
  Action& operator=(const Action&) = delete;
  ~Action();

  // ---- State ----
  std::uint16_t Id() const noexcept { return id_; }
  const std::string& Text() const noexcept { return text_; }
  const std::string& ToolTip() const noexcept { return toolTip_; }
  const std::shared_ptr<tessel::Image>& Image() const noexcept { return image_; }
  tessel::Shortcut Shortcut() const noexcept { return shortcut_; }
  const std::shared_ptr<tessel::Submenu>& Menu() const noexcept { return menu_; }
  bool Enabled() const noexcept { return enabled_; }
  bool Visible() const noexcept { return visible_; }
  bool Checkable() const noexcept { return checkable_; }
  bool Checked() const noexcept { return checked_; }
  bool Default() const noexcept { return defawlt_; }
  bool Exclusive() const noexcept { return exclusive_; }
  const std::shared_ptr<Condition>& CheckedCondition() const noexcept { return checkedCondition_; }
  const std::shared_ptr<Condition>& DefaultCondition() const noexcept { return defaultCondition_; }
  const std::shared_ptr<Condition>& EnabledCondition() const noexcept { return enabledCondition_; }
  const std::shared_ptr<Condition>& VisibleCondition() const noexcept { return visibleCondition_; }
  // Raised when the command is invoked.
  Event& Triggered() noexcept { return triggeredPublisher_.Event(); }
  // Identifier 0 or the text "-".
  bool IsSeparator() const noexcept { return id_ == 0 || text_ == "-"; }

  // ---- Setters ----
  // Each setter that changes a shown field tells the changed handlers; if one
  // of them fails, the old value is put back, the handlers are told again and
  // the first error is returned.
  Result<void> SetText(std::string text);
  Result<void> SetToolTip(std::string toolTip);
  Result<void> SetImage(std::shared_ptr<tessel::Image> image);
  // Also moves the action's entry in shortcutToAction.
  Result<void> SetShortcut(tessel::Shortcut shortcut);
  Result<void> SetCheckable(bool checkable);
  Result<void> SetExclusive(bool exclusive);
  // Fails with "EnabledCondition != nil" while a condition decides.
  Result<void> SetEnabled(bool enabled);
  // With a checked condition, writes through it when it is a writable bool
  // property ("read-only property" without a setter) and fails with
  // "CheckedCondition != nil" for any other condition.
  Result<void> SetChecked(bool checked);
  // As SetChecked, for the default state ("DefaultCondition != nil").
  Result<void> SetDefault(bool isDefault);
  // Fails with "VisibleCondition != nil" while a condition decides.
  Result<void> SetVisible(bool visible);

  // Each condition setter detaches from the previous condition, takes the new
  // one's state at once and follows its changes; null removes the condition.
  void SetCheckedCondition(std::shared_ptr<Condition> condition);
  void SetDefaultCondition(std::shared_ptr<Condition> condition);
  void SetEnabledCondition(std::shared_ptr<Condition> condition);
  void SetVisibleCondition(std::shared_ptr<Condition> condition);

  // ---- Toolkit-internal ----
  // Registers a menu or tool bar that shows the action; kept in registration order.
  void addChangedHandler(actionChangedHandler* handler);
  // Removes the first registration of the handler; an unknown handler is ignored.
  void removeChangedHandler(actionChangedHandler* handler);
  // Invokes the command: a checkable action toggles first (a failing toggle is
  // dropped), then the triggered event is published.
  void raiseTriggered();
  // The number of lists holding the action.
  int refCount() const noexcept { return refCount_; }
  // The number of menus and tool bars registered for its changes.
  int changedHandlerCount() const noexcept { return static_cast<int>(changedHandlers_.size()); }

 private:
  friend class ActionList;

  // Which notification a state change sends.
  using Raise = Result<void> (Action::*)();

  Result<void> raiseChanged();
  Result<void> raiseVisibleChanged();
  // Tells the handlers registered when the call began, in registration order,
  // skipping those unregistered meanwhile; stops at the first error.
  Result<void> notifyHandlers(Result<void> (actionChangedHandler::*notify)(Action&));
  void addRef() noexcept { ++refCount_; }
  void release();

  template <typename T>
  Result<void> change(T& field, T value, Raise raise);
  Result<void> setThroughCondition(const std::shared_ptr<Condition>& condition, bool value,
                                   const char* conditionSetText);
  void followCondition(std::shared_ptr<Condition>& stored, EventSubscription& subscription,
                       std::shared_ptr<Condition> condition, bool& flag, Raise raiseOnFlip);
  void moveShortcutEntry(const tessel::Shortcut& from, const tessel::Shortcut& to);

  std::shared_ptr<tessel::Submenu> menu_;
  EventPublisher triggeredPublisher_;
  // One registration; the serial tells it apart from a later one of the same
  // handler (or of another at the same address).
  struct changedHandlerEntry {
    actionChangedHandler* handler;
    std::uint64_t serial;
  };
  std::vector<changedHandlerEntry> changedHandlers_;
  std::uint64_t nextHandlerSerial_ = 0;
  std::string text_;
  std::string toolTip_;
  std::shared_ptr<tessel::Image> image_;
  std::shared_ptr<Condition> checkedCondition_;
  EventSubscription checkedConditionChanged_;
  std::shared_ptr<Condition> defaultCondition_;
  EventSubscription defaultConditionChanged_;
  std::shared_ptr<Condition> enabledCondition_;
  EventSubscription enabledConditionChanged_;
  std::shared_ptr<Condition> visibleCondition_;
  EventSubscription visibleConditionChanged_;
  int refCount_ = 0;
  tessel::Shortcut shortcut_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checkable_ = false;
  bool checked_ = false;
  bool defawlt_ = false;
  bool exclusive_ = false;
  std::uint16_t id_;
};

}  // namespace tessel
