// The window's property table and shortcut actions.
#include "tessel/windowbase.h"

namespace tessel {

// Forwards to the window's property table, moving both the name and the property pointer into it.
void WindowBase::MustRegisterProperty(std::string name, std::shared_ptr<tessel::Property> property) {
  properties_.MustRegisterProperty(std::move(name), std::move(property));
}

void WindowBase::registerStandardProperties() {
  // The getter reads Enabled() and the setter goes through SetEnabled, so registering the property
  // adds no state of its own; the setter always reports success, and EnabledChanged() is passed as
  // the change event.
  MustRegisterProperty("Enabled", NewBoolProperty([this] { return Enabled(); },
                                                  [this](bool value) -> Result<void> {
                                                    SetEnabled(value);
                                                    return Ok();
                                                  },
                                                  EnabledChanged()));
  // Unlike Enabled, the getter reads the visible_ field directly, while writes still go through
  // SetVisible.
  MustRegisterProperty("Visible", NewBoolProperty([this] { return visible_; },
                                                  [this](bool value) -> Result<void> {
                                                    SetVisible(value);
                                                    return Ok();
                                                  },
                                                  VisibleChanged()));
  // Focused has a getter and a change event but no setter.
  MustRegisterProperty("Focused", NewReadOnlyBoolProperty([this] { return Focused(); }, FocusedChanged()));
}

ActionList& WindowBase::ShortcutActions() {
  // One do-nothing observer, shared by the list of every window.
  static nopActionListObserver nobody;
  // The list is made on the first call; windows that never ask for it carry none.
  if (!shortcutActions_) shortcutActions_ = std::make_unique<ActionList>(&nobody);
  return *shortcutActions_;
}

}  // namespace tessel
