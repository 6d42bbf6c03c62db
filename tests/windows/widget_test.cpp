// Widgets, containers, widget lists and tool tips, with real windows under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../native/poisoned_storage.h"
#include "tessel/action.h"
#include "tessel/boxlayout.h"
#include "tessel/canvas.h"
#include "tessel/container.h"
#include "tessel/tooltip.h"
#include "tessel/windowregistry.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;

// Returns the identifier Windows keeps for the widget's native window; the container assigns it
// when it adopts the widget, and the tests read it back here to see which number it gave.
int controlID(tessel::Window& window) { return GetDlgCtrlID(window.Handle()); }

// Each test gets a new form and a 300 by 200 composite inside it, and the composite gets a
// vertical box layout. If that layout cannot be set, ASSERT_TRUE in SetUp ends the test before its
// body runs.
struct WidgetTest : ::testing::Test {
  // Declared before composite, so it is built first: the initializer below uses form.get() as the
  // parent.
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());

  void SetUp() override { ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout())); }
};

// ---- The tree ----

TEST_F(WidgetTest, ChildIdentifiersCountUpAndAreNeverReused) {
  auto a = makeWidget(composite.get());
  auto b = makeWidget(composite.get());
  auto c = makeWidget(composite.get());
  // Identifiers count from 1 within each container, in the order the widgets were adopted.
  EXPECT_EQ(controlID(*a), 1);
  EXPECT_EQ(controlID(*b), 2);
  EXPECT_EQ(controlID(*c), 3);
  // Removing b does not free its 2: d, adopted next, gets 4.
  ASSERT_TRUE(composite->Children()->Remove(b.get()));
  auto d = makeWidget(composite.get());
  EXPECT_EQ(controlID(*d), 4);
  // Adopting b again gives it 5, the next number, and puts it last in the list: a, c, d, b, so its
  // index is 3.
  ASSERT_TRUE(b->SetParent(composite.get()));  // adopted again: a new identifier
  EXPECT_EQ(controlID(*b), 5);
  EXPECT_EQ(composite->Children()->Index(b.get()), 3) << "back at the end of the list";
}

// What a detached widget looks like, however it was detached.
void expectDetached(tessel::WidgetBase& widget, tessel::ContainerBase& from) {
  EXPECT_EQ(widget.Parent(), nullptr);
  EXPECT_EQ(from.Children()->Index(&widget), -1);
  // A detached widget is turned into a hidden pop-up whose parent is the desktop, not left as a
  // child window.
  const LONG style = GetWindowLongW(widget.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_FALSE(IsWindowVisible(widget.Handle()));
  EXPECT_EQ(GetAncestor(widget.Handle(), GA_PARENT), GetDesktopWindow());
}

TEST_F(WidgetTest, RemovalThroughTheListAndThroughSetParentEndTheSame) {
  auto viaList = makeWidget(composite.get());
  auto viaSetParent = makeWidget(composite.get());
  auto stays = makeWidget(composite.get());

  // The counter is zeroed so that only the removal's layout requests count. The check is EXPECT_GE
  // because more than one request is accepted.
  form->startLayoutCalls = 0;
  ASSERT_TRUE(composite->Children()->Remove(viaList.get()));
  expectDetached(*viaList, *composite);
  EXPECT_GE(form->startLayoutCalls, 1) << "the container asked for a layout";

  form->startLayoutCalls = 0;
  ASSERT_TRUE(viaSetParent->SetParent(nullptr));
  expectDetached(*viaSetParent, *composite);
  EXPECT_GE(form->startLayoutCalls, 1);

  // After both removals, only stays is left, at index 0.
  EXPECT_EQ(composite->Children()->Len(), 1);
  EXPECT_EQ(composite->Children()->At(0), stays.get());
}

TEST_F(WidgetTest, SetParentMovesAWidgetBetweenContainers) {
  auto other = makeComposite(form.get());
  auto widget = makeWidget(composite.get());
  ASSERT_TRUE(widget->SetParent(other.get()));
  EXPECT_EQ(widget->Parent(), other.get());
  EXPECT_EQ(GetParent(widget->Handle()), other->Handle());
  EXPECT_EQ(composite->Children()->Len(), 0);
  EXPECT_EQ(other->Children()->Index(widget.get()), 0);
  // Identifiers belong to each container: other had no children yet, so its first adoption gets 1,
  // whatever number the widget had in composite.
  EXPECT_EQ(controlID(*widget), 1) << "the first child adopted by the other container";
  // And through the list of the first one.
  ASSERT_TRUE(composite->Children()->Add(widget.get()));
  EXPECT_EQ(widget->Parent(), composite.get());
  EXPECT_EQ(other->Children()->Len(), 0);
}

TEST_F(WidgetTest, DisposingAWidgetTakesItOutOfItsList) {
  auto widget = makeWidget(composite.get());
  widget->Dispose();
  EXPECT_EQ(composite->Children()->Len(), 0);
  EXPECT_EQ(widget->Parent(), nullptr);
}

TEST_F(WidgetTest, AWidgetIsEnabledWithItsParentAndUsesItsFont) {
  auto widget = makeWidget(composite.get());
  // Enabled() also reflects the parent: the widget was never disabled itself, yet it reads false
  // while composite is disabled.
  composite->SetEnabled(false);
  EXPECT_FALSE(widget->Enabled());
  composite->SetEnabled(true);
  EXPECT_TRUE(widget->Enabled());
  EXPECT_EQ(widget->Font(), composite->Font());
}

TEST_F(WidgetTest, BoundsAreInTheParentsClientCoordinates) {
  auto widget = makeWidget(composite.get());
  // The fields are X, Y, Width and Height. The same numbers come back, measured in composite's
  // client area.
  ASSERT_TRUE(widget->SetBoundsPixels({12, 34, 56, 21}));
  EXPECT_EQ(widget->BoundsPixels(), (tessel::Rectangle{12, 34, 56, 21}));
}

TEST_F(WidgetTest, AlignmentIsCheckedAndRequestsALayout) {
  auto widget = makeWidget(composite.get());
  form->startLayoutCalls = 0;
  ASSERT_TRUE(widget->SetAlignment(tessel::Alignment2D::AlignBottomRight));
  EXPECT_EQ(widget->Alignment(), tessel::Alignment2D::AlignBottomRight);
  // Exactly one layout request for one valid change.
  EXPECT_EQ(form->startLayoutCalls, 1);
  // 10 is a value the check refuses. The error carries the message, and the earlier alignment
  // stays.
  auto refused = widget->SetAlignment(static_cast<tessel::Alignment2D>(10));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "invalid Alignment value");
  EXPECT_EQ(widget->Alignment(), tessel::Alignment2D::AlignBottomRight);
}

TEST_F(WidgetTest, TheLayoutLinkStaysConsistentWhenALayoutIsReplaced) {
  // The first layout is the vertical box that SetUp set, already linked back to composite.
  tessel::Layout* first = composite->Layout();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Container(), composite.get());
  ASSERT_TRUE(composite->SetLayout(tessel::NewHBoxLayout()));
  EXPECT_NE(composite->Layout(), first);
  EXPECT_EQ(composite->Layout()->Container(), composite.get());

  // A layout the container does not own, moved in by the layout's side.
  auto borrowed = tessel::NewVBoxLayout();
  // Setting the container from the layout's side installs the layout in composite. Clearing
  // composite's layout afterwards resets the layout's back-link to nullptr.
  borrowed->SetContainer(composite.get());
  EXPECT_EQ(composite->Layout(), borrowed.get());
  ASSERT_TRUE(composite->SetLayout(nullptr));
  EXPECT_EQ(borrowed->Container(), nullptr);
}

// ---- Message routing ----

TEST_F(WidgetTest, NotificationsOfChildControlsReachTheChildsObject) {
  // A real system BUTTON. BM_CLICK makes it send WM_COMMAND to its parent window, and the
  // container must pass that on to the button's object, which logs it in received. The clear()
  // drops the messages logged during creation.
  auto button = makeWidget<TestWidget>(composite.get(), L"BUTTON", WS_VISIBLE | BS_PUSHBUTTON);
  button->received.clear();
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(button->receivedMessage(WM_COMMAND)) << "the button's WM_COMMAND went to its container";

  auto target = makeWidget(composite.get());
  // NMHDR is hwndFrom, idFrom, code; the code is 0. The message goes to the composite, which has
  // to find target from the header.
  NMHDR header{target->Handle(), static_cast<UINT_PTR>(controlID(*target)), 0};
  SendMessageW(composite->Handle(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  EXPECT_TRUE(target->receivedMessage(WM_NOTIFY));

  // WM_DRAWITEM is routed by hwndItem alone; all other fields are zero.
  DRAWITEMSTRUCT draw{};
  draw.hwndItem = target->Handle();
  SendMessageW(composite->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  EXPECT_TRUE(target->receivedMessage(WM_DRAWITEM));
}

// A widget that is also Clickable, so the form can name it as the default button; each press adds
// one to clicks.
class TestButton : public TestWidget, public tessel::Clickable {
 public:
  int clicks = 0;
  void raiseClicked() override { ++clicks; }
};

TEST_F(WidgetTest, MenuCommandOkPressesTheDialogsDefaultButton) {
  auto button = makeWidget<TestButton>(composite.get());
  form->defaultButton = button.get();
  // IDOK in the low word and 0 in the high word: a menu command. The container presses the form's
  // DefaultButton.
  SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_EQ(button->clicks, 1);

  button->SetEnabled(false);
  SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_EQ(button->clicks, 1) << "a disabled default button is not pressed";
  // IDCANCEL goes to CancelButton, which is nullptr here, so nothing is pressed.
  SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  EXPECT_EQ(button->clicks, 1) << "no cancel button";
  // The form's pointer is cleared so it does not refer to button once button is destroyed at the
  // end of the body.
  form->defaultButton = nullptr;
}

// A menu bar double: it shows exactly the actions it is given.
class FakeMenu : public tessel::PopupMenu {
 public:
  // containsAction compares addresses, so only these exact Action objects count as shown.
  std::vector<const tessel::Action*> shown;
  // No native menu exists, so the handle is null and the image update does nothing.
  HMENU Handle() const override { return nullptr; }
  void updateItemsWithImageForWindow(tessel::Window&) override {}
  bool containsAction(const tessel::Action& action) const override {
    return std::find(shown.begin(), shown.end(), &action) != shown.end();
  }
  void Dispose() override {}
};

// A test form that also answers as a Menuer. The const_cast lets the const Menu() return the
// member menu as a non-const PopupMenu.
class MenuForm : public TestForm, public tessel::Menuer {
 public:
  FakeMenu menu;
  tessel::PopupMenu* Menu() const override { return const_cast<FakeMenu*>(&menu); }
};

TEST(Actions, AShortcutFiresOnlyForAnActionTheFormsMenuShows) {
  Owned<MenuForm> form(new MenuForm());
  // A pop-up of the main class with no parent; it is never shown.
  ASSERT_TRUE(tessel::InitWindow(form.get(), nullptr, mainWindowClass, WS_POPUP, 0));
  auto composite = makeComposite(form.get());
  auto widget = makeWidget(composite.get());
  auto action = tessel::Action::New();
  ASSERT_TRUE(action->SetShortcut({tessel::Modifiers::None, tessel::Key::F5}));
  Counter triggered;
  action->Triggered().Attach(triggered.handler());
  // lParam 1 is a repeat count of 1 with bit 30 clear, so the key was up before this press.
  auto pressF5 = [&] { SendMessageW(widget->Handle(), WM_KEYDOWN, VK_F5, 1); };

  pressF5();
  EXPECT_EQ(triggered.count, 0) << "not in the form's menu";
  form->menu.shown.push_back(action.get());
  pressF5();
  EXPECT_EQ(triggered.count, 1);
  // Bit 30 set in lParam marks a key that was already down: an auto-repeat.
  SendMessageW(widget->Handle(), WM_KEYDOWN, VK_F5, 1 | (1 << 30));
  EXPECT_EQ(triggered.count, 1) << "an auto-repeat fires nothing";
  ASSERT_TRUE(action->SetEnabled(false));
  pressF5();
  EXPECT_EQ(triggered.count, 1) << "a disabled action does not fire";
}

TEST_F(WidgetTest, AMenuCommandTriggersTheActionWithItsIdentifier) {
  auto action = tessel::Action::New();
  Counter triggered;
  action->Triggered().Attach(triggered.handler());
  // A high word of 0 marks a menu command, and handling it returns 0. A high word of 1, used
  // below, marks an accelerator, which the container ignores.
  EXPECT_EQ(SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(action->Id(), 0), 0), 0);
  EXPECT_EQ(triggered.count, 1);
  SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(action->Id(), 1), 0);
  EXPECT_EQ(triggered.count, 1) << "accelerators are not menu commands";
}

// ---- Focus ----

class TestTextField : public TestWidget, public tessel::TextSelectable {
 public:
  // Logs each selection request as a (start, end) pair, in order.
  std::vector<std::pair<int, int>> selections;
  void SetTextSelection(int start, int end) override { selections.emplace_back(start, end); }
};

TEST_F(WidgetTest, TheFirstFocusableDescendantGetsTheFocusAndItsTextSelected) {
  // Each earlier widget fails one test: hidden has no WS_VISIBLE, noTabStop has no WS_TABSTOP, and
  // disabled is disabled. The field has the default visible tab-stop style, so it is the first
  // candidate.
  auto hidden = makeWidget(composite.get(), customWidgetClass, WS_TABSTOP);  // not visible
  auto noTabStop = makeWidget(composite.get(), customWidgetClass, WS_VISIBLE);
  auto disabled = makeWidget(composite.get());
  disabled->SetEnabled(false);
  auto field = makeWidget<TestTextField>(composite.get());
  EXPECT_EQ(tessel::firstFocusableDescendant(*composite), field.get());

  composite->focusFirstCandidateDescendant();
  EXPECT_TRUE(field->Focused());
  // The selection arrives after focus, while messages are dispatched, so the test pumps until one
  // is recorded.
  ASSERT_TRUE(pumpUntil([&] { return !field->selections.empty(); }));
  EXPECT_EQ(field->selections.front(), (std::pair<int, int>{0, -1}));
}

// ---- Effects ----

class CountingEffect : public tessel::WidgetGraphicsEffect {
 public:
  int draws = 0;
  // Counts draws and always succeeds, so the test sees only whether the container called it.
  tessel::Result<void> Draw(tessel::Widget&, tessel::Canvas&) override {
    ++draws;
    return tessel::Ok();
  }
};

TEST_F(WidgetTest, ContainersPaintEffectsOnlyWhileAnEffectIsSet) {
  CountingEffect effect;
  auto widget = makeWidget(composite.get());
  // A null effect is refused with a message, and nothing is added.
  auto added = widget->GraphicsEffects()->Add(nullptr);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().Message(), "effect == nil");
  ASSERT_TRUE(widget->GraphicsEffects()->Add(&effect));

  // InvalidateRect followed by UpdateWindow makes the composite paint before repaint() returns.
  auto repaint = [&] {
    InvalidateRect(composite->Handle(), nullptr, TRUE);
    UpdateWindow(composite->Handle());
  };
  repaint();
  EXPECT_EQ(effect.draws, 0) << "no effect setting: the window base paints";

  // The active effect is global. It is cleared at the end so later tests paint without it.
  tessel::setActiveWidgetEffect(&effect);
  repaint();
  EXPECT_EQ(effect.draws, 1);
  widget->SetEnabled(false);
  repaint();
  EXPECT_EQ(effect.draws, 1) << "the active effect skips a disabled child";
  tessel::setActiveWidgetEffect(nullptr);
}

// ---- Tool tips ----

TEST_F(WidgetTest, TheFirstTipTextMakesTheToolTipAndEveryWidgetIsATool) {
  auto earlier = makeWidget(composite.get());
  auto widget = makeWidget(composite.get());
  // The form's group has no tool tip yet.
  EXPECT_EQ(form->group()->ToolTip(), nullptr) << "no tool tip before the first tip text";
  EXPECT_EQ(widget->ToolTipText(), "") << "no text until one is set";

  Counter changed;
  widget->ToolTipTextChanged().Attach(changed.handler());
  // Setting an empty text still raises the change event once, but it creates no tool tip.
  ASSERT_TRUE(widget->SetToolTipText(""));
  EXPECT_EQ(form->group()->ToolTip(), nullptr) << "an empty text needs no tool tip";
  EXPECT_EQ(changed.count, 1);
  ASSERT_TRUE(widget->SetToolTipText("저장할 폴더를 고릅니다"));
  tessel::ToolTip* toolTip = form->group()->ToolTip();
  ASSERT_NE(toolTip, nullptr);
  // The tool tip sets its maximum width on the native control when it is created.
  EXPECT_EQ(SendMessageW(toolTip->Handle(), TTM_GETMAXTIPWIDTH, 0, 0), tessel::ToolTip::maxTipWidth);
  EXPECT_EQ(widget->ToolTipText(), "저장할 폴더를 고릅니다");
  EXPECT_EQ(changed.count, 2);

  // Widgets made before the tool tip and after it are its tools alike.
  auto later = makeWidget(composite.get());
  // setText succeeds only for a registered tool (see the "unknown tool" test). Here it succeeds
  // both for a widget made before the tool tip and for one made after it.
  for (tessel::WidgetBase* other : {earlier.get(), later.get()}) {
    EXPECT_EQ(other->ToolTipText(), "");
    EXPECT_TRUE(toolTip->setText(other->Handle(), "known")) << "a registered tool";
  }
  // Setting the value through the ToolTipText property changes the same text.
  ASSERT_TRUE(widget->Property("ToolTipText")->Set(tessel::PropertyValue(std::string("via the property"))));
  EXPECT_EQ(widget->ToolTipText(), "via the property");
}

TEST_F(WidgetTest, ToolTipTextsAreCutAt1023UnitsWithoutSplittingACharacter) {
  auto widget = makeWidget(composite.get());
  // Four UTF-8 bytes, one code point, stored in UTF-16 as a surrogate pair.
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  // 2000 units are cut to 1023. In 1022 'b' plus a pair, the pair would fill units 1023 and 1024,
  // so all of it is dropped. In 1021 'c' plus a pair, the pair fills units 1022 and 1023 and is
  // kept, and the 'd' would be unit 1024, so it is cut.
  const Case cases[] = {
      {"2000 ASCII characters", std::string(2000, 'a'), std::string(1023, 'a')},
      {"a pair across the limit", std::string(1022, 'b') + emoji, std::string(1022, 'b')},
      {"a pair just inside", std::string(1021, 'c') + emoji + "d", std::string(1021, 'c') + emoji},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(widget->SetToolTipText(c.text)) << c.name;
    EXPECT_EQ(widget->ToolTipText(), c.kept) << c.name;
  }
}

TEST_F(WidgetTest, ATipShowsOnTheFirstHoverOverWidgetsMadeBeforeAndAfterTheToolTip) {
  auto before = makeWidget(composite.get());
  ASSERT_TRUE(before->SetToolTipText("먼저"));
  auto after = makeWidget(composite.get());
  // before stays at 0, 0, 80 by 24, so after is moved clear of it, and each hover lands on its own
  // widget.
  ASSERT_TRUE(after->SetBoundsPixels({120, 60, 80, 24}));
  ASSERT_TRUE(after->SetToolTipText("나중"));
  const HWND tip = form->group()->ToolTip()->Handle();
  EXPECT_TRUE(hoverShowsTip(before->Handle(), tip)) << "made before the tool tip";
  // hoverShowsTip ends by moving the pointer to the screen's corner. Waiting for the tip to hide
  // keeps the second hover from finding it still visible.
  EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(tip); })) << "the tip hides when the pointer leaves";
  EXPECT_TRUE(hoverShowsTip(after->Handle(), tip)) << "made after the tool tip";
}

TEST_F(WidgetTest, ToolsAreRemovedWithTheirWidgetsAndUnknownToolsAreRefused) {
  auto widget = makeWidget(composite.get());
  ASSERT_TRUE(widget->SetToolTipText("first"));
  tessel::ToolTip* toolTip = form->group()->ToolTip();
  const HWND handle = widget->Handle();
  // Before the widget is disposed, its handle is a known tool.
  ASSERT_TRUE(toolTip->setText(handle, "tip"));
  widget->Dispose();
  auto refused = toolTip->setText(handle, "tip");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "unknown tool");
  EXPECT_EQ(toolTip->text(handle), "");
  // A null handle returns success without adding a tool.
  EXPECT_TRUE(toolTip->addTool(nullptr, false)) << "a null handle is accepted and ignored";
}

// ---- Lifetimes ----

// A widget made in poisoned storage: once deleted its bytes are overwritten,
// so whatever still reads it crashes instead of passing by luck.
using PoisonedWidget = tessel::testing::PoisonedStorage<TestWidget>;

// The storage holds the object, not an Owned pointer, so the test deletes it with
// storage.destroy(). A failed InitWidget is reported, but the pointer is still returned.
TestWidget* makePoisonedWidget(PoisonedWidget& storage, tessel::Window* parent) {
  TestWidget* widget = storage.make();
  tessel::Result<void> made = tessel::InitWidget(widget, parent, customWidgetClass, WS_VISIBLE | WS_TABSTOP, 0);
  EXPECT_TRUE(made) << made.error().Message();
  return widget;
}

TEST_F(WidgetTest, PropertiesKeptAfterTheirWidgetIsDeletedAreInert) {
  static PoisonedWidget storage;
  TestWidget* widget = makePoisonedWidget(storage, composite.get());
  const std::shared_ptr<tessel::Property> enabled = widget->Property("Enabled");
  const std::shared_ptr<tessel::Property> visible = widget->Property("Visible");
  const std::shared_ptr<tessel::Property> tip = widget->Property("ToolTipText");
  // Kept by an action's condition and by another widget's property, as bindings keep them.
  auto action = tessel::Action::New();
  // The property also serves as a Condition, which the action keeps as its enabled condition.
  action->SetEnabledCondition(std::dynamic_pointer_cast<tessel::Condition>(enabled));
  auto follower = makeWidget(composite.get());
  // The follower's tool tip text is bound to the widget's tool tip property.
  ASSERT_TRUE(follower->Property("ToolTipText")->SetSource(std::shared_ptr<tessel::Expression>(tip)));
  ASSERT_TRUE(enabled->Get() == tessel::PropertyValue(true));

  // Deletes the widget and overwrites its bytes. From here on, the kept properties must not read
  // the object.
  storage.destroy();

  // With the owner gone, reads give defaults: false for Enabled and Visible, and an empty value
  // for the tool tip. Writes fail with a message.
  EXPECT_TRUE(enabled->Get() == tessel::PropertyValue(false));
  EXPECT_TRUE(visible->Get() == tessel::PropertyValue(false));
  EXPECT_TRUE(tip->Get() == tessel::PropertyValue());
  EXPECT_EQ(visible->Set(true).error().Message(), "property owner is gone");
  EXPECT_EQ(tip->Set(std::string("tip")).error().Message(), "property owner is gone");
  // Setting the same condition again makes the action evaluate it now.
  action->SetEnabledCondition(action->EnabledCondition());
  EXPECT_FALSE(action->Enabled()) << "a gone window's condition is not satisfied";
  // Binding to the orphaned property still succeeds, and it yields an empty text.
  ASSERT_TRUE(follower->Property("ToolTipText")->SetSource(std::shared_ptr<tessel::Expression>(tip)));
  EXPECT_EQ(follower->ToolTipText(), "");
}

TEST_F(WidgetTest, ShowingOrHidingSkipsAWidgetThatAHandlerDeleted) {
  auto first = makeWidget(composite.get());
  static PoisonedWidget storage;
  makePoisonedWidget(storage, composite.get());
  int told = 0;
  // The handler runs only once. It deletes the composite's other child while the hide is going
  // through the children.
  first->VisibleChanged().Once([&] {
    ++told;
    storage.destroy();  // the walk over the composite's children has the next one in its copy
  });
  // Hiding the composite walks its children, which raises first's VisibleChanged.
  composite->SetVisible(false);
  EXPECT_EQ(told, 1);
  // Only first is left. The deleted widget has left the list, and the walk did not touch its
  // overwritten bytes.
  EXPECT_EQ(composite->Children()->Len(), 1);
}

}  // namespace
