// Stand-ins for what observes actions and lists: a menu-like recorder and a
// bool owner whose property can serve as a condition.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/actionlist.h"

namespace tessel::testing {

// Records every notification as "<kind>:<text>" and fails on request, like a
// menu whose native call failed.
struct RecordingHandler : actionChangedHandler, actionListObserver {
  std::vector<std::string> log;
  Error failNext;        // the next notification of any kind fails with it
  bool failAll = false;  // every notification fails (with failNext's error)

  Result<void> record(const std::string& entry) {
    log.push_back(entry);
    if (failAll) return failNext;
    if (failNext) return std::exchange(failNext, Error());
    return Ok();
  }
  Result<void> onActionChanged(Action& a) override {
    return record("changed:" + a.Text() + (a.Checked() ? "+" : "") + (a.Visible() ? "" : "(hidden)"));
  }
  Result<void> onActionVisibleChanged(Action& a) override {
    return record(std::string(a.Visible() ? "shown:" : "hidden:") + a.Text());
  }
  Result<void> onClearingActions() override { return record("clearing"); }
  Result<void> onInsertedAction(Action& a) override {
    a.addChangedHandler(this);  // as a menu does for every new entry
    return record("inserted:" + a.Text());
  }
  Result<void> onRemovingAction(Action& a) override {
    a.removeChangedHandler(this);
    return record("removing:" + a.Text());
  }
};

// A widget's bool state with a property that actions can use as a condition.
struct BoolState {
  explicit BoolState(bool initial = false, bool writable = true) : on(initial) {
    if (writable)
      property = NewBoolProperty(
          [this] { return on; },
          [this](bool v) {
            set(v);
            return Ok();
          },
          changed.Event());
    else
      property = NewReadOnlyBoolProperty([this] { return on; }, changed.Event());
  }
  BoolState(const BoolState&) = delete;

  // The owner changes its state and publishes the change.
  void set(bool v) {
    if (v == on) return;
    on = v;
    changed.Publish();
  }
  std::shared_ptr<Condition> condition() const { return std::dynamic_pointer_cast<Condition>(property); }

  bool on;
  EventPublisher changed;
  std::shared_ptr<Property> property;
};

// An action with the text, made for a test.
inline std::shared_ptr<Action> named(const std::string& text) {
  auto action = Action::New();
  (void)action->SetText(text);
  return action;
}

}  // namespace tessel::testing
