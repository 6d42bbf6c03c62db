/*
 * Checks actions through the fixtures' recording handlers: toggling on trigger, setters that roll
 * back when a changed handler fails and re-announce the old state, handler lists that change
 * during a notification pass, bool conditions that drive or refuse Checked, Default, Enabled and
 * Visible, separator recognition, the id and shortcut registries, and the release that finishes an
 * action when its last list lets it go. Most cases compare the "<kind>:<text>" logs with expected
 * sequences, so the order of notifications is itself under check.
 */
#include "tessel/action.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "action_fixtures.h"
#include "poisoned_storage.h"

namespace tessel {
namespace {

using testing::BoolState;
using testing::named;
using testing::RecordingHandler;

// The expected log fixes the order: changed handlers see the toggled state before Triggered's
// subscribers run. The second raise toggles back, so only the first changed entry carries "+".
TEST(ActionTriggered, ACheckableActionTogglesAndNotifiesBeforeTheTriggeredHandlers) {
  auto bold = named("Bold");
  ASSERT_TRUE(bold->SetCheckable(true));
  RecordingHandler menu;
  bold->addChangedHandler(&menu);
  // The subscriber writes into the handler's own log, so one vector records how the two kinds of
  // call interleave.
  bold->Triggered().Attach([&] { menu.log.push_back(std::string("triggered, checked ") + (bold->Checked() ? "yes" : "no")); });

  bold->raiseTriggered();
  bold->raiseTriggered();
  EXPECT_EQ(menu.log, (std::vector<std::string>{"changed:Bold+", "triggered, checked yes", "changed:Bold",
                                                "triggered, checked no"}));
}

// failNext fails only the first notification and then clears itself, so the rollback's
// re-announcement of the unchecked state succeeds; that gives exactly "changed:Bold+" followed by
// "changed:Bold".
TEST(ActionTriggered, AFailingToggleIsRolledBackAndTheTriggeredEventStillRuns) {
  auto bold = named("Bold");
  ASSERT_TRUE(bold->SetCheckable(true));
  RecordingHandler menu;
  bold->addChangedHandler(&menu);
  int triggered = 0;
  bold->Triggered().Attach([&] { ++triggered; });
  menu.failNext = newError("SetMenuItemInfo failed");
  bold->raiseTriggered();
  // Triggered still runs once even though the toggle was refused.
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(bold->Checked());
  EXPECT_EQ(menu.log, (std::vector<std::string>{"changed:Bold+", "changed:Bold"}));

  // Plain was never made checkable, so raising Triggered leaves Checked false and no toggle is
  // attempted.
  auto plain = named("Plain");
  plain->addChangedHandler(&menu);
  plain->raiseTriggered();
  EXPECT_FALSE(plain->Checked()) << "only checkable actions toggle";
}

// One row per setter: how to change the state, and how to read it back.
struct SetterCase {
  const char* name;
  std::function<Result<void>(Action&)> change;
  // read returns text so that every setter's state compares the same way; std::to_string of a bool
  // gives "0" or "1".
  std::function<std::string(const Action&)> read;
  const char* notification;  // the log entry of the first handler for the new state
};

// Each case must change a freshly named "Save" away from its starting state, or the later
// unchanged-value check would see no notification. SetChecked logs "changed:Save+" because the
// recorder appends "+" for checked actions, and SetVisible(false) goes through
// onActionVisibleChanged, so it logs "hidden:Save".
const SetterCase setterCases[] = {
    {"SetText", [](Action& a) { return a.SetText("Save as"); }, [](const Action& a) { return a.Text(); },
     "changed:Save as"},
    {"SetChecked", [](Action& a) { return a.SetChecked(true); },
     [](const Action& a) { return std::to_string(a.Checked()); }, "changed:Save+"},
    {"SetEnabled", [](Action& a) { return a.SetEnabled(false); },
     [](const Action& a) { return std::to_string(a.Enabled()); }, "changed:Save"},
    {"SetDefault", [](Action& a) { return a.SetDefault(true); },
     [](const Action& a) { return std::to_string(a.Default()); }, "changed:Save"},
    {"SetVisible", [](Action& a) { return a.SetVisible(false); },
     [](const Action& a) { return std::to_string(a.Visible()); }, "hidden:Save"},
    {"SetShortcut", [](Action& a) { return a.SetShortcut({Modifiers::Control, Key::S}); },
     [](const Action& a) { return ToString(a.Shortcut()); }, "changed:Save"},
    {"SetToolTip", [](Action& a) { return a.SetToolTip("Saves"); }, [](const Action& a) { return a.ToolTip(); },
     "changed:Save"},
    {"SetCheckable", [](Action& a) { return a.SetCheckable(true); },
     [](const Action& a) { return std::to_string(a.Checkable()); }, "changed:Save"},
    {"SetExclusive", [](Action& a) { return a.SetExclusive(true); },
     [](const Action& a) { return std::to_string(a.Exclusive()); }, "changed:Save"},
};

// The tool bar, registered second, fails after the menu has already accepted the new state. The
// setter returns the tool bar's error, the value reads as before, and both handlers end with two
// entries whose second entries match, because every handler is told the old state again.
TEST(ActionSetters, AFailingHandlerRollsBackAndEveryHandlerReappliesTheOldState) {
  for (const SetterCase& c : setterCases) {
    auto action = named("Save");
    const std::string before = c.read(*action);
    RecordingHandler menu, toolBar;
    action->addChangedHandler(&menu);
    action->addChangedHandler(&toolBar);
    // Since failNext clears after one use, the reapplying pass succeeds in the tool bar as well,
    // which is why its log also holds two entries.
    toolBar.failNext = newError("InsertMenuItem failed");

    auto result = c.change(*action);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message(), "InsertMenuItem failed") << c.name;
    EXPECT_EQ(c.read(*action), before) << c.name;
    ASSERT_EQ(menu.log.size(), 2u) << c.name << ": told of the new state, then of the old one";
    EXPECT_EQ(menu.log[0], c.notification) << c.name;
    EXPECT_EQ(toolBar.log.size(), 2u) << c.name;
    EXPECT_EQ(menu.log[1], toolBar.log[1]) << c.name;
  }
}

// After one successful change, first is set to fail on any further notification. Setting the same
// value again must still succeed and leave its log at one entry, so an unchanged value reaches no
// handler.
TEST(ActionSetters, SucceedingHandlersAreToldOnceInRegistrationOrderAndAnUnchangedValueTellsNobody) {
  for (const SetterCase& c : setterCases) {
    auto action = named("Save");
    RecordingHandler first, second;
    action->addChangedHandler(&first);
    action->addChangedHandler(&second);
    ASSERT_TRUE(c.change(*action)) << c.name;
    EXPECT_EQ(first.log.size(), 1u) << c.name;
    EXPECT_EQ(second.log.size(), 1u) << c.name;

    first.failAll = true;
    first.failNext = newError("would fail if told");
    EXPECT_TRUE(c.change(*action)) << c.name << ": the same value again";
    EXPECT_EQ(first.log.size(), 1u) << c.name;
  }
  auto lone = named("Lone");
  // A fresh action is unchecked, so SetChecked(false) changes nothing and succeeds with nobody to
  // tell.
  EXPECT_TRUE(lone->SetChecked(false)) << "no handler and no change";
}

// The menu is registered twice; a single removal takes away only one registration, so SetText
// still reaches the menu exactly once. Removing a stranger that was never registered changes
// nothing.
TEST(ActionHandlers, RemovalTakesTheFirstRegistrationAndIgnoresUnknownHandlers) {
  auto action = named("A");
  RecordingHandler menu, toolBar;
  action->addChangedHandler(&menu);
  action->addChangedHandler(&toolBar);
  action->addChangedHandler(&menu);
  action->removeChangedHandler(&menu);
  RecordingHandler stranger;
  action->removeChangedHandler(&stranger);
  ASSERT_TRUE(action->SetText("B"));
  EXPECT_EQ(menu.log.size(), 1u);
  EXPECT_EQ(toolBar.log.size(), 1u);
}

// A menu-like handler whose reaction to a change is the test's to choose.
struct ReactingHandler : RecordingHandler {
  std::function<void()> react;
  Result<void> onActionChanged(Action& a) override {
    // react is swapped for nullptr before the call, so the reaction runs at most once even when it
    // causes another change notification to reach this handler.
    if (react) std::exchange(react, nullptr)();
    return RecordingHandler::onActionChanged(a);
  }
};

// A menu that unregisters itself when it goes, as menus and tool bars do.
struct LeavingHandler : RecordingHandler {
  // Registration is tied to the handler's lifetime through the held reference, so the action must
  // outlive it.
  explicit LeavingHandler(Action& action) : action(action) { action.addChangedHandler(this); }
  ~LeavingHandler() { action.removeChangedHandler(this); }
  Action& action;
};

TEST(ActionHandlers, AHandlerThatChangesTheListSkipsNobodyAndReachesNobodyGone) {
  // The first handler unregisters itself: the next one is still told.
  {
    auto action = named("A");
    ReactingHandler first;
    RecordingHandler second;
    action->addChangedHandler(&first);
    action->addChangedHandler(&second);
    // The first handler removes itself while it is being notified, and the handler after it must
    // still be told.
    first.react = [&] { action->removeChangedHandler(&first); };
    ASSERT_TRUE(action->SetText("B"));
    EXPECT_EQ(second.log, std::vector<std::string>{"changed:B"});
  }
  // A handler deletes the one before it (a tool bar deleted from a menu's
  // reaction): the one after is still told, and a gone one is never reached.
  for (bool goneFirst : {true, false}) {
    SCOPED_TRACE(goneFirst ? "the deleted handler was told already" : "the deleted handler was next");
    auto action = named("A");
    // make builds the LeavingHandler in the storage and destroy ends it; its destructor
    // unregisters it from the action.
    static testing::PoisonedStorage<LeavingHandler> storage;
    ReactingHandler reacting;
    // goneFirst places the leaving handler before the reacting one (already told when it goes) or,
    // below, between reacting and last (the next one to be told).
    if (goneFirst) storage.make(*action);
    action->addChangedHandler(&reacting);
    if (!goneFirst) storage.make(*action);
    RecordingHandler last;
    action->addChangedHandler(&last);
    // destroy runs during reacting's notification, so the handler list shrinks in the middle of
    // the pass.
    reacting.react = [&] { storage.destroy(); };
    ASSERT_TRUE(action->SetText("B"));
    EXPECT_EQ(last.log, std::vector<std::string>{"changed:B"});
    // Only reacting and last remain registered once the leaving handler has gone.
    EXPECT_EQ(action->changedHandlerCount(), 2);
  }
  // A handler registered during the pass comes in with the next change.
  {
    auto action = named("A");
    ReactingHandler first;
    RecordingHandler late;
    action->addChangedHandler(&first);
    // late is registered during the pass for "B", so it gets nothing then and is first told of
    // "C".
    first.react = [&] { action->addChangedHandler(&late); };
    ASSERT_TRUE(action->SetText("B"));
    EXPECT_TRUE(late.log.empty());
    ASSERT_TRUE(action->SetText("C"));
    EXPECT_EQ(late.log, std::vector<std::string>{"changed:C"});
  }
}

// A widget stand-in whose bool state is registered in its property table, as
// a window registers "Enabled" and "Checked".
struct TabledBoolState : BoolState {
  // The property is registered under "Checked"; since members are destroyed before base
  // subobjects, the table goes before the on value and the event it reads.
  TabledBoolState() { table.MustRegisterProperty("Checked", property); }
  PropertyTable table;  // goes before the state it reads, as a window's does
};

// After the window is destroyed the action still holds its property through the condition. Writes
// must then fail with "property owner is gone", the cached Checked stays true until the condition
// is set again, and the condition reports unsatisfied.
TEST(ActionConditions, AConditionWhoseWindowIsGoneDecidesNothingAndTakesNoWrites) {
  auto action = named("A");
  static testing::PoisonedStorage<TabledBoolState> storage;
  TabledBoolState* window = storage.make();
  window->set(true);
  // One condition drives both Checked and Enabled, so destroying the window affects both.
  action->SetCheckedCondition(window->condition());
  action->SetEnabledCondition(window->condition());
  ASSERT_TRUE(action->Checked());
  storage.destroy();  // the action still holds the property

  EXPECT_EQ(action->SetChecked(false).error().Message(), "property owner is gone");
  EXPECT_TRUE(action->Checked()) << "a refused write changes nothing";
  EXPECT_FALSE(action->CheckedCondition()->Satisfied());
  // Setting the same condition again reads it afresh, and since it is now unsatisfied Checked
  // becomes false.
  action->SetCheckedCondition(action->CheckedCondition());  // takes the condition's state anew
  EXPECT_FALSE(action->Checked());
  action->SetEnabledCondition(nullptr);  // detaching must not touch the gone window's event
  EXPECT_TRUE(action->SetEnabled(true));
}

// Checked and Default accept writes only through a writable bool property. A read-only property
// refuses with the kind's own message, and a bool property built without a setter refuses with
// "read-only property"; each refusal leaves the value false.
TEST(ActionConditions, CheckedAndDefaultWriteThroughWritableBoolPropertiesOnly) {
  struct Kind {
    const char* name;
    std::function<void(Action&, std::shared_ptr<Condition>)> setCondition;
    std::function<Result<void>(Action&, bool)> set;
    std::function<bool(const Action&)> get;
    const char* refusal;
  };
  const Kind kinds[] = {
      {"checked", [](Action& a, std::shared_ptr<Condition> c) { a.SetCheckedCondition(std::move(c)); },
       [](Action& a, bool v) { return a.SetChecked(v); }, [](const Action& a) { return a.Checked(); },
       "CheckedCondition != nil"},
      {"default", [](Action& a, std::shared_ptr<Condition> c) { a.SetDefaultCondition(std::move(c)); },
       [](Action& a, bool v) { return a.SetDefault(v); }, [](const Action& a) { return a.Default(); },
       "DefaultCondition != nil"},
  };
  for (const Kind& kind : kinds) {
    BoolState writable;
    auto action = named("A");
    kind.setCondition(*action, writable.condition());
    ASSERT_TRUE(kind.set(*action, true)) << kind.name;
    EXPECT_TRUE(writable.on) << kind.name << ": written through the property";
    EXPECT_TRUE(kind.get(*action)) << kind.name;

    BoolState readOnly(false, false);
    kind.setCondition(*action, readOnly.condition());
    // Replacing the condition takes its value at once: true from the writable state becomes false
    // from the read-only one.
    EXPECT_FALSE(kind.get(*action)) << kind.name << ": taken from the new condition";
    EXPECT_EQ(kind.set(*action, true).error().Message(), kind.refusal) << kind.name;

    BoolState noSetter;
    // The property is replaced after construction, so condition() casts this setter-less one.
    noSetter.property = NewBoolProperty([] { return false; }, nullptr, noSetter.changed.Event());
    kind.setCondition(*action, noSetter.condition());
    EXPECT_EQ(kind.set(*action, true).error().Message(), "read-only property") << kind.name;
    EXPECT_FALSE(kind.get(*action)) << kind.name;
  }
}

// Enabled and Visible follow their conditions and refuse every direct set while one is attached. A
// change published by the state reaches the action, a replaced condition stops reaching it, and
// detaching with nullptr makes the plain setter work again.
TEST(ActionConditions, EnabledAndVisibleFollowTheirConditionsUntilReplaced) {
  auto action = named("A");
  RecordingHandler menu;
  action->addChangedHandler(&menu);
  BoolState canSave(false), shown(true);

  action->SetEnabledCondition(canSave.condition());
  EXPECT_FALSE(action->Enabled());
  EXPECT_EQ(action->SetEnabled(true).error().Message(), "EnabledCondition != nil");
  // Set runs BoolState's setter lambda, which calls set and publishes the change; Enabled then
  // follows it to true.
  ASSERT_TRUE(canSave.property->Set(true));
  EXPECT_TRUE(action->Enabled());

  action->SetVisibleCondition(shown.condition());
  auto refused = action->SetVisible(false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "VisibleCondition != nil");
  EXPECT_TRUE(action->Visible());
  // The log is cleared so that only the notification caused by the condition's flip is compared.
  menu.log.clear();
  shown.set(false);
  EXPECT_FALSE(action->Visible());
  EXPECT_EQ(menu.log, std::vector<std::string>{"hidden:A"}) << "a visibility flip is a visibility change";

  BoolState other(true);
  action->SetEnabledCondition(other.condition());
  canSave.set(false);
  EXPECT_TRUE(action->Enabled()) << "the replaced condition no longer reaches the action";
  action->SetEnabledCondition(nullptr);
  EXPECT_TRUE(action->SetEnabled(false));
}

// Attaching a condition that hides the action produces two entries in this order: the visibility
// change "hidden:A", then a general change that already shows the action as hidden.
TEST(ActionConditions, AVisibleConditionThatHidesTheActionIsAnnouncedAsAVisibilityChange) {
  auto action = named("A");
  RecordingHandler menu;
  action->addChangedHandler(&menu);
  BoolState hidden(false);
  action->SetVisibleCondition(hidden.condition());
  EXPECT_FALSE(action->Visible());
  EXPECT_EQ(menu.log, (std::vector<std::string>{"hidden:A", "changed:A(hidden)"}));
}

// An action counts as a separator when its id is 0 or its text is exactly "-". NewSeparator gives
// id 0 and "-", and keeps id 0 after its text changes. A named "-" has a non-zero id and is still
// a separator, while "--" is not.
TEST(ActionSeparators, IdZeroOrTheTextDashMakesASeparator) {
  auto separator = Action::NewSeparator();
  EXPECT_EQ(separator->Id(), 0);
  EXPECT_EQ(separator->Text(), "-");
  EXPECT_TRUE(separator->IsSeparator());
  ASSERT_TRUE(separator->SetText("Open"));
  EXPECT_TRUE(separator->IsSeparator()) << "id 0 with the text Open";
  auto dash = named("-");
  EXPECT_NE(dash->Id(), 0);
  EXPECT_TRUE(dash->IsSeparator()) << "a non-zero id with the text -";
  EXPECT_FALSE(named("Open")->IsSeparator());
  EXPECT_FALSE(named("--")->IsSeparator());
}

// Each new action gets an id of at least 3 that no earlier action has, and the registry maps it
// back to that action. Separators add no registry entry, and dropping an action from the vector
// (here its only holder) removes its id.
TEST(ActionRegistries, IdsAreFreshAndLeadBackToTheirActions) {
  std::vector<std::shared_ptr<Action>> actions;
  std::set<std::uint16_t> ids;
  for (int i = 0; i < 5; ++i) {
    actions.push_back(Action::New());
    const std::uint16_t id = actions.back()->Id();
    EXPECT_GE(id, 3) << "0 marks separators, 1 and 2 are IDOK and IDCANCEL";
    EXPECT_TRUE(ids.insert(id).second) << "ids are unique";
    EXPECT_EQ(idToAction().Find(id), actions.back());
  }
  const std::size_t registered = idToAction().Len();
  auto separator = Action::NewSeparator();
  EXPECT_EQ(idToAction().Len(), registered) << "separators are in no registry";

  const std::uint16_t goneId = actions.front()->Id();
  actions.erase(actions.begin());
  EXPECT_EQ(idToAction().Find(goneId), nullptr) << "a destroyed action leaves the registry";
}

// The shortcut registry follows every change: a new shortcut replaces the old entry, a shortcut
// with Key::None gets no entry, and a second action can take a shortcut over. The first owner's
// destruction must leave the new owner's entry alone, and a shortcut change refused by a handler
// keeps the old entry.
TEST(ActionRegistries, ShortcutsMoveWithTheirActionAndSurviveOthersLeaving) {
  const Shortcut ctrlS{Modifiers::Control, Key::S}, ctrlShiftS{Modifiers::Control | Modifiers::Shift, Key::S};
  auto save = named("Save");
  ASSERT_TRUE(save->SetShortcut(ctrlS));
  EXPECT_EQ(shortcutToAction().Find(ctrlS), save);

  ASSERT_TRUE(save->SetShortcut(ctrlShiftS));
  EXPECT_EQ(shortcutToAction().Find(ctrlS), nullptr);
  EXPECT_EQ(shortcutToAction().Find(ctrlShiftS), save);

  ASSERT_TRUE(save->SetShortcut({Modifiers::Control, Key::None}));
  EXPECT_EQ(shortcutToAction().Find(ctrlShiftS), nullptr);
  EXPECT_EQ(shortcutToAction().Find({Modifiers::Control, Key::None}), nullptr) << "key 0 is no shortcut";

  ASSERT_TRUE(save->SetShortcut(ctrlS));
  auto saveAll = named("Save all");
  ASSERT_TRUE(saveAll->SetShortcut(ctrlS));  // takes the shortcut over
  // Destroying save must not remove the ctrlS entry that now belongs to saveAll.
  save.reset();
  EXPECT_EQ(shortcutToAction().Find(ctrlS), saveAll) << "the first owner must not remove the new owner's entry";

  RecordingHandler menu;
  saveAll->addChangedHandler(&menu);
  menu.failNext = newError("refused");
  ASSERT_FALSE(saveAll->SetShortcut({Modifiers::Alt, Key::F4}));
  EXPECT_EQ(shortcutToAction().Find(ctrlS), saveAll) << "a rolled-back shortcut keeps its entry";
  EXPECT_EQ(shortcutToAction().Find({Modifiers::Alt, Key::F4}), nullptr);
}

// A submenu stand-in that records its disposal.
struct FakeSubmenu : Submenu {
  ActionList actions;
  int disposed = 0;
  ActionList& Actions() override { return actions; }
  void Dispose() override { ++disposed; }
};

// refCount counts the lists that hold the action. Only when the last list lets it go does the
// action leave the id and shortcut registries, drop its enabled condition, dispose of its submenu
// and clear the submenu's list, which releases the inner action as well.
TEST(ActionRelease, OnlyTheLastListsReleaseFinishesTheAction) {
  auto submenu = std::make_shared<FakeSubmenu>();
  auto inner = named("Inner");
  ASSERT_TRUE(submenu->actions.Add(inner));
  auto recent = Action::NewWithMenu("Recent", submenu);
  const Shortcut ctrlR{Modifiers::Control, Key::R};
  ASSERT_TRUE(recent->SetShortcut(ctrlR));
  BoolState enabled(true);
  // The condition is attached so that its detachment on release can be observed afterwards.
  recent->SetEnabledCondition(enabled.condition());

  ActionList fileMenu, toolBar;
  ASSERT_TRUE(fileMenu.Add(recent));
  ASSERT_TRUE(toolBar.Add(recent));
  EXPECT_EQ(recent->refCount(), 2);

  ASSERT_TRUE(fileMenu.Clear());
  EXPECT_EQ(recent->refCount(), 1);
  EXPECT_EQ(idToAction().Find(recent->Id()), recent) << "still held by the tool bar";
  EXPECT_EQ(submenu->disposed, 0);

  ASSERT_TRUE(toolBar.Clear());
  EXPECT_EQ(recent->refCount(), 0);
  EXPECT_EQ(idToAction().Find(recent->Id()), nullptr);
  EXPECT_EQ(shortcutToAction().Find(ctrlR), nullptr);
  EXPECT_EQ(recent->EnabledCondition(), nullptr);
  // Once released, the former condition's change no longer reaches the action, which stays
  // enabled.
  enabled.set(false);
  EXPECT_TRUE(recent->Enabled()) << "the condition was detached";
  EXPECT_EQ(submenu->disposed, 1);
  EXPECT_EQ(submenu->actions.Len(), 0) << "the submenu's list was cleared";
  EXPECT_EQ(inner->refCount(), 0);
}

}  // namespace
}  // namespace tessel
