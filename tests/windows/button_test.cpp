// Push buttons and check boxes under Wine: size hints at two DPIs, click and
// check-state events from messages and from the API, text and image, the
// bindable properties, the dialog default button, persistence and failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "creation_veto.h"
#include "tessel/application.h"
#include "tessel/bitmap.h"
#include "tessel/boxlayout.h"
#include "tessel/checkbox.h"
#include "tessel/error.h"
#include "tessel/font.h"
#include "tessel/graphicseffect.h"
#include "tessel/icon.h"
#include "tessel/lineedit.h"
#include "tessel/pushbutton.h"
#include "tessel/settings.h"
#include "memory_settings.h"
#include "system_sizes.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::CheckBox;
using tessel::CheckState;
using tessel::Owned;
using tessel::PushButton;
using tessel::Size;

// Give the controls the dpiOverride field that makePushButton and makeCheckBox set before they
// call ApplyDPI.
class TestPushButton : public WithDPI<PushButton> {};
class TestCheckBox : public WithDPI<CheckBox> {};

// Each test gets a fresh form, a composite inside it that parents every button, and a log that
// watch fills; members are built in declaration order, so the form exists before makeComposite
// uses it.
struct ButtonTest : ::testing::Test {
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());
  std::vector<std::string> log;

  // The composite gets a horizontal box layout before any button is made; if that fails the test
  // stops here.
  void SetUp() override { ASSERT_TRUE(composite->SetLayout(tessel::NewHBoxLayout())); }

  Owned<TestPushButton> makePushButton(const char* text = "", int dpi = 0) {
    Owned<TestPushButton> button(new TestPushButton());
    button->dpiOverride = dpi;
    tessel::Result<void> made = tessel::InitPushButton(button.get(), composite.get());
    EXPECT_TRUE(made) << made.error().Message();
    // ApplyDPI runs only for a nonzero dpi; with 0 the button keeps the DPI it was created with.
    if (dpi) button->ApplyDPI(dpi);
    EXPECT_TRUE(button->SetText(text));
    (void)button->SetBoundsPixels({0, 0, 100, 30});
    return button;
  }
  // Check boxes default to a Korean caption and get a 150 by 20 pixel box, against 100 by 30 for
  // push buttons.
  Owned<TestCheckBox> makeCheckBox(const char* text = "열기", int dpi = 0) {
    Owned<TestCheckBox> box(new TestCheckBox());
    box->dpiOverride = dpi;
    tessel::Result<void> made = tessel::InitCheckBox(box.get(), composite.get());
    EXPECT_TRUE(made) << made.error().Message();
    if (dpi) box->ApplyDPI(dpi);
    EXPECT_TRUE(box->SetText(text));
    (void)box->SetBoundsPixels({0, 0, 150, 20});
    return box;
  }
  // Logs the publishes of a button's events under short names.
  void watch(tessel::Button& button) {
    // Every handler appends to the same log, so a test checks both which events fired and in what
    // order.
    button.Clicked().Attach([this] { log.push_back("clicked"); });
    button.CheckedChanged().Attach([this] { log.push_back("checked"); });
    // Only a CheckBox has CheckStateChanged; for a push button the cast yields null and nothing
    // more is attached.
    if (auto* box = dynamic_cast<CheckBox*>(&button))
      box->CheckStateChanged().Attach([this] { log.push_back("state"); });
  }
};

// One layout item's flags with its ideal and minimum sizes, read together so a test compares all
// three.
struct Item {
  tessel::LayoutFlags flags;
  Size ideal, min;
};
Item itemOf(tessel::Widget& widget) {
  // The item is made with a fresh layout context at the widget's own DPI, so the hint reflects any
  // DPI set through ApplyDPI.
  auto item = widget.CreateLayoutItem(std::make_shared<tessel::LayoutContext>(widget.DPI()));
  return {item->LayoutFlags(), item->AsIdealSizer()->IdealSize(), item->AsMinSizer()->MinSize()};
}

// The control's own answer for its text, as the size hint consults it.
Size controlIdealSize(tessel::Window& button) {
  // Zero-initialised, so a control that does not answer BCM_GETIDEALSIZE yields 0 by 0 instead of
  // garbage.
  SIZE s{};
  SendMessageW(button.Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&s));
  return {s.cx, s.cy};
}

// ---- Creation ----

TEST_F(ButtonTest, ControlsHaveTheirStylesAndProperties) {
  auto push = makePushButton("경로변경");
  auto box = makeCheckBox();
  // Only the bits kept by the mask are compared; the two expected values differ only in the lowest
  // bits, which hold the button type.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(push->Handle(), GWL_STYLE)) & 0x1001FFFFu, 0x10010000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(box->Handle(), GWL_STYLE)) & 0x1001FFFFu, 0x10010003u);
  EXPECT_TRUE(box->hasNullBackground());
  EXPECT_FALSE(push->hasNullBackground());
  for (const char* name : {"Checked", "Image", "Text"}) {
    EXPECT_TRUE(push->Property(name)) << name;
    EXPECT_TRUE(box->Property(name)) << name;
  }
  EXPECT_TRUE(box->Property("CheckState"));
  EXPECT_FALSE(push->Property("CheckState"));
}

TEST_F(ButtonTest, CreationFailureReturnsTheSystemsError) {
  // While the veto is installed, creating a window of the BUTTON class fails, so both constructors
  // meet a system failure.
  CreationVeto veto(L"BUTTON");
  ASSERT_TRUE(veto.installed());
  auto push = tessel::NewPushButton(composite.get());
  ASSERT_FALSE(push);
  EXPECT_NE(push.error().Message().find("CreateWindowEx"), std::string::npos) << push.error().Message();
  auto box = tessel::NewCheckBox(composite.get());
  ASSERT_FALSE(box);
  // Neither failed control is left behind in the composite's child list.
  EXPECT_EQ(composite->Children()->Len(), 0);
}

// An effect that paints nothing: only its identity matters here.
class NoEffect : public tessel::WidgetGraphicsEffect {
 public:
  // Draw succeeds without touching the canvas; the tests compare effect pointers only.
  tessel::Result<void> Draw(tessel::Widget&, tessel::Canvas&) override { return tessel::Ok(); }
};

// Sets the active and focused effects for one scope.
struct EffectsSet {
  NoEffect active, focused;
  // Installs the two global effects for one test and clears both in the destructor, so later tests
  // start with no effect set.
  EffectsSet() {
    tessel::setActiveWidgetEffect(&active);
    tessel::setFocusedWidgetEffect(&focused);
  }
  ~EffectsSet() {
    tessel::setActiveWidgetEffect(nullptr);
    tessel::setFocusedWidgetEffect(nullptr);
  }
};

// The error values made meanwhile, as the error-logging switch writes them.
template <typename Build>
std::string errorsMadeWhile(Build build) {
  // Error logging is on and stderr captured over the same span, so the returned text holds only
  // the errors written while build ran.
  tessel::errorLogging = true;
  ::testing::internal::CaptureStderr();
  build();
  std::string written = ::testing::internal::GetCapturedStderr();
  tessel::errorLogging = false;
  return written;
}

TEST_F(ButtonTest, BuildingTheDownloadersWidgetsWithoutEffectsMakesNoErrorValue) {
  // The test needs no global effect to be set, which EffectsSet restores after each test that uses
  // it.
  ASSERT_FALSE(tessel::anyWidgetEffectSet());
  Owned<TestPushButton> push;
  Owned<TestCheckBox> box;
  // Starts as an error value so that a NewLineEdit that never ran fails the ASSERT below; it is
  // made before the capture, so its own error text is not counted.
  tessel::Result<Owned<tessel::LineEdit>> edit = tessel::newErrorNoPanic("not made");
  const std::string errors = errorsMadeWhile([&] {
    push = makePushButton("경로변경");
    box = makeCheckBox();
    edit = tessel::NewLineEdit(composite.get());
  });
  ASSERT_TRUE(edit);
  EXPECT_EQ(errors, "") << "a widget without effects is not an error";
  EXPECT_EQ(push->GraphicsEffects()->Len(), 0);
  EXPECT_EQ(box->GraphicsEffects()->Len(), 0);
  EXPECT_EQ((*edit)->GraphicsEffects()->Len(), 0);
}

TEST_F(ButtonTest, TheSetEffectsAreStillAddedToButtonsAndEdits) {
  EffectsSet effects;
  auto push = makePushButton();
  auto box = makeCheckBox();
  auto edit = tessel::NewLineEdit(composite.get());
  ASSERT_TRUE(edit);
  for (tessel::WidgetGraphicsEffectList* list :
       {push->GraphicsEffects(), box->GraphicsEffects(), (*edit)->GraphicsEffects()}) {
    // Each widget carries exactly the two installed effects, active at index 0 and focused at
    // index 1.
    ASSERT_EQ(list->Len(), 2);
    EXPECT_EQ(list->At(0), &effects.active);
    EXPECT_EQ(list->At(1), &effects.focused);
  }
}

// ---- Size hints ----

TEST_F(ButtonTest, CommonControlsVersion6AnswersIdealSizes) {
  auto push = makePushButton("다운로드 시작");
  const Size s = controlIdealSize(*push);
  // A zero size means the control does not answer BCM_GETIDEALSIZE, which the message ties to
  // common controls 6; the size-hint tests compare against that answer.
  EXPECT_GT(s.Width, 0) << "the test program must ask for common controls 6";
  EXPECT_GT(s.Height, 0);
}

// For each text the hint is checked at 96 and 144 dpi: with text it is the larger, per axis, of 50
// by 14 dialog units in the font for that DPI and the control's own ideal size; an empty text
// gives the dialog-unit size alone.
TEST_F(ButtonTest, SizeHintsAtTwoDPIs) {
  struct Case {
    const char* text;
    bool checkBox;
  };
  const Case cases[] = {
      {"", false},
      {"OK", false},
      {"다운로드 시작", false},
      {"이 버튼에는 기본 크기보다 훨씬 더 긴 텍스트가 들어 있습니다", false},
      {"다운로드 완료후 저장경로 열기", true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.checkBox ? " (check box)" : " (push button)"));
    Size base[2];
    const int dpis[2] = {96, 144};
    for (int i = 0; i < 2; ++i) {
      Owned<tessel::Button> button;
      // The helper's pointer is released into an Owned<Button>, so both kinds go through the same
      // checks.
      if (c.checkBox)
        button.reset(makeCheckBox(c.text, dpis[i]).release());
      else
        button.reset(makePushButton(c.text, dpis[i]).release());
      // The base is 50 by 14 dialog units converted with the font handle for this DPI.
      base[i] = systemDialogUnitsToPixels(button->Font()->handleForDPI(dpis[i]), 50, 14);
      const Size control = controlIdealSize(*button);
      // For example, a base of 75 by 23 with a control answer of 90 by 20 expects a hint of 90 by
      // 23.
      const Size expected = *c.text ? Size{std::max(base[i].Width, control.Width), std::max(base[i].Height, control.Height)}
                                    : base[i];
      const Item item = itemOf(*button);
      EXPECT_EQ(item.ideal, expected) << "at " << dpis[i];
      // Ideal and minimum sizes must be equal, so a layout cannot shrink a button below its hint.
      EXPECT_EQ(item.min, expected) << "at " << dpis[i];
      // Push buttons report horizontal growth; check boxes report no growth flags.
      EXPECT_EQ(item.flags, c.checkBox ? 0 : tessel::HGrowable);
      EXPECT_GE(item.ideal.Width, base[i].Width);
      EXPECT_GE(item.ideal.Height, base[i].Height);
    }
    // From 96 to 144 dpi the base grows by 1.5 within 15 percent: a 75-pixel base must become
    // 101.25 to 123.75 pixels.
    EXPECT_NEAR(static_cast<double>(base[1].Width), base[0].Width * 1.5, base[0].Width * 0.15);
    EXPECT_NEAR(static_cast<double>(base[1].Height), base[0].Height * 1.5, base[0].Height * 0.15);
  }
}

TEST_F(ButtonTest, LongTextWidensThePushButtonsHint) {
  // The text is long enough that the control's ideal width beats the 50-dialog-unit base, so the
  // hint takes the control's width.
  auto button = makePushButton("이 버튼에는 기본 크기보다 훨씬 더 긴 텍스트가 들어 있습니다");
  const Size base = systemDialogUnitsToPixels(button->Font()->handleForDPI(button->DPI()), 50, 14);
  EXPECT_GT(itemOf(*button).ideal.Width, base.Width);
}

TEST_F(ButtonTest, EmptyPushButtonIsTheBaseSizeEvenWithAnImage) {
  auto button = makePushButton("");
  auto icon = tessel::NewIconFromResourceId(2);
  ASSERT_TRUE(icon) << icon.error().Message();
  ASSERT_TRUE(button->SetImage(*icon));
  // With empty text an image does not enlarge the hint: it stays at the dialog-unit base.
  EXPECT_EQ(itemOf(*button).ideal, systemDialogUnitsToPixels(button->Font()->handleForDPI(button->DPI()), 50, 14));
}

// ---- Clicks and check states ----

TEST_F(ButtonTest, PushButtonClicksFromBMClickAndFromTheMouse) {
  auto button = makePushButton("다운로드 시작");
  watch(*button);
  // BM_CLICK gives exactly one Clicked and, for a push button, no CheckedChanged.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>{"clicked"});

  log.clear();
  // A press and release at the same point inside the control also counts as one click.
  SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(log, std::vector<std::string>{"clicked"});
  // A click never leaves a push button checked.
  EXPECT_FALSE(button->Checked());
}

TEST_F(ButtonTest, ClickingACheckBoxTogglesItAndPublishesInOrder) {
  auto box = makeCheckBox();
  watch(*box);
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  // A click publishes CheckedChanged, then CheckStateChanged, then Clicked, so a Clicked handler
  // already sees the new state.
  EXPECT_EQ(log, (std::vector<std::string>{"checked", "state", "clicked"}));
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(box->CheckState(), CheckState::CheckChecked);

  log.clear();
  SendMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // The mouse click unchecks the box with the same order of events.
  EXPECT_EQ(log, (std::vector<std::string>{"checked", "state", "clicked"}));
  EXPECT_FALSE(box->Checked());
}

// SetChecked publishes the two change events only when the value changes and never Clicked;
// setting true twice publishes nothing the second time.
TEST_F(ButtonTest, SetCheckedPublishesOnlyOnChangeAndNeverClicked) {
  auto box = makeCheckBox();
  watch(*box);
  box->SetChecked(true);
  EXPECT_EQ(log, (std::vector<std::string>{"checked", "state"}));
  EXPECT_TRUE(box->Checked());
  log.clear();
  box->SetChecked(true);
  EXPECT_TRUE(log.empty());
  box->SetChecked(false);
  EXPECT_EQ(log, (std::vector<std::string>{"checked", "state"}));
  // The control itself holds the new state, not only the wrapper.
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, IndeterminateIsNotChecked) {
  auto box = makeCheckBox();
  watch(*box);
  ASSERT_FALSE(box->Tristate());
  // Setting indeterminate on a two-state box makes it three-state, and Checked stays false because
  // it counts only the checked state.
  box->SetCheckState(CheckState::CheckIndeterminate);
  EXPECT_EQ(log, (std::vector<std::string>{"checked", "state"}));
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(box->CheckState(), CheckState::CheckIndeterminate);
  EXPECT_TRUE(box->Tristate()) << "only a three-state control holds the indeterminate state";
  log.clear();
  box->SetCheckState(CheckState::CheckIndeterminate);
  EXPECT_TRUE(log.empty());
  // SetChecked(true) moves the box out of indeterminate into checked.
  box->SetChecked(true);
  EXPECT_EQ(box->CheckState(), CheckState::CheckChecked);
}

// A box made three-state by the program leaves indeterminate on the first user click; after that
// clicks alternate unchecked and checked, and the box is two-state again.
TEST_F(ButtonTest, AfterTheProgramsIndeterminateTheUsersClicksCycleTwoStates) {
  auto box = makeCheckBox();
  box->SetCheckState(CheckState::CheckIndeterminate);
  std::vector<LRESULT> states;
  for (int i = 0; i < 4; ++i) {
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    states.push_back(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
  EXPECT_FALSE(box->Tristate());

  // Leaving the indeterminate state by program makes it two-state as well; a
  // box that was made three-state by the caller stays so.
  box->SetCheckState(CheckState::CheckIndeterminate);
  box->SetChecked(true);
  EXPECT_FALSE(box->Tristate());
  // After an explicit SetTristate(true), leaving indeterminate by program keeps the box
  // three-state.
  ASSERT_TRUE(box->SetTristate(true));
  box->SetCheckState(CheckState::CheckIndeterminate);
  box->SetCheckState(CheckState::CheckUnchecked);
  EXPECT_TRUE(box->Tristate());
}

TEST_F(ButtonTest, TristateAndTextSideSwitchTheStyle) {
  auto box = makeCheckBox();
  EXPECT_FALSE(box->Tristate());
  ASSERT_TRUE(box->SetTristate(true));
  EXPECT_TRUE(box->Tristate());
  // The type bits of the style switch to the automatic three-state kind.
  EXPECT_EQ(GetWindowLongW(box->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_AUTO3STATE);
  // An automatic three-state box cycles through the indeterminate state.
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  // From unchecked, the two clicks go to checked and then to indeterminate.
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(box->CheckState(), CheckState::CheckIndeterminate);
  ASSERT_TRUE(box->SetTristate(false));
  EXPECT_EQ(GetWindowLongW(box->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);

  ASSERT_TRUE(box->SetTextOnLeftSide(true));
  EXPECT_TRUE(box->TextOnLeftSide());
  ASSERT_TRUE(box->SetTextOnLeftSide(false));
  EXPECT_FALSE(box->TextOnLeftSide());

  auto push = makePushButton("위");
  ASSERT_TRUE(push->SetImageAboveText(true));
  EXPECT_TRUE(push->ImageAboveText());
}

TEST_F(ButtonTest, CommandWithoutAControlIsNoClick) {
  auto button = makePushButton("메뉴");
  // The two WM_COMMAND calls below differ only in lParam: zero, as a menu command carries,
  // publishes nothing, while the button's own handle makes it a click.
  watch(*button);
  // What a menu command forwarded to the button looks like: no control handle.
  button->WndProc(composite->Handle(), WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED), 0);
  EXPECT_TRUE(log.empty());
  button->WndProc(composite->Handle(), WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED),
                  reinterpret_cast<LPARAM>(button->Handle()));
  EXPECT_EQ(log, std::vector<std::string>{"clicked"});
}

// ---- Text and image ----

TEST_F(ButtonTest, TextChangedIsPublishedBeforeTheControlHoldsTheNewText) {
  auto button = makePushButton("이전");
  std::vector<std::string> seen;
  // The handler reads Text() while Changed publishes, so it records the text the button held
  // before the change.
  button->Property("Text")->Changed().Attach([&] { seen.push_back(button->Text()); });
  ASSERT_TRUE(button->SetText("이전"));
  EXPECT_TRUE(seen.empty()) << "the same text is no change";
  ASSERT_TRUE(button->SetText("다음"));
  // The old text was seen once, for the one real change; the control then holds the new text.
  EXPECT_EQ(seen, std::vector<std::string>{"이전"});
  EXPECT_EQ(button->Text(), "다음");
}

TEST_F(ButtonTest, ImagesAreShownAsBitmapsOrIconsForTheButtonsDPI) {
  auto button = makePushButton("", 96);
  // Counts ImageChanged publishes; one SetImage gives one.
  Counter changed;
  button->ImageChanged().Attach(changed.handler());

  auto bitmap = tessel::newBitmap({16, 16}, false, 96);
  ASSERT_TRUE(bitmap) << bitmap.error().Message();
  ASSERT_TRUE(button->SetImage(*bitmap));
  // A bitmap reaches the control as its own handle, read back with BM_GETIMAGE.
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_BITMAP, 0)),
            (*bitmap)->handle());
  EXPECT_EQ(changed.count, 1);

  auto icon = tessel::NewIconFromResourceId(2);
  ASSERT_TRUE(icon) << icon.error().Message();
  ASSERT_TRUE(button->SetImage(*icon));
  EXPECT_EQ(button->Image(), *icon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_ICON, 0)),
            *(*icon)->handleForDPIWithError(96));

  // Moved to a 144-dpi monitor: the icon's 144-dpi handle.
  button->dpiOverride = 144;
  // Applying the new DPI swaps the control's icon to the 144-dpi handle, which the next check
  // shows differs from the 96-dpi one.
  button->ApplyDPI(144);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_ICON, 0)),
            *(*icon)->handleForDPIWithError(144));
  EXPECT_NE(*(*icon)->handleForDPIWithError(144), *(*icon)->handleForDPIWithError(96));

  // Setting no image clears both Image() and the control's bitmap.
  ASSERT_TRUE(button->SetImage(nullptr));
  EXPECT_EQ(button->Image(), nullptr);
  EXPECT_EQ(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

// ---- Properties ----

TEST_F(ButtonTest, PropertiesReadWriteAndRefuse) {
  auto box = makeCheckBox();
  auto checked = box->Property("Checked");
  auto state = box->Property("CheckState");
  auto text = box->Property("Text");
  auto image = box->Property("Image");

  ASSERT_TRUE(checked->Set(true));
  EXPECT_TRUE(box->Checked());
  // CheckState reads back as an int64; in these tests 0 is unchecked, 1 checked and 2
  // indeterminate.
  EXPECT_EQ(std::get<std::int64_t>(state->Get()), 1);
  // A bool property refuses a value of another type with an error.
  EXPECT_FALSE(checked->Set(std::string("yes"))) << "a bool property takes bools only";

  ASSERT_TRUE(state->Set(std::int64_t{2}));
  EXPECT_EQ(box->CheckState(), CheckState::CheckIndeterminate);
  EXPECT_FALSE(std::get<bool>(checked->Get()));
  // A non-integer value is no error for CheckState: it sets unchecked.
  ASSERT_TRUE(state->Set(std::string("2"))) << "anything but an integer counts as unchecked";
  EXPECT_EQ(box->CheckState(), CheckState::CheckUnchecked);
  // An integer outside the three states fails, quotes the value in its message and leaves the
  // state as it was.
  auto outOfRange = state->Set(std::int64_t{7});
  ASSERT_FALSE(outOfRange);
  EXPECT_EQ(outOfRange.error().Message(), "invalid check state \"7\"");
  EXPECT_EQ(box->CheckState(), CheckState::CheckUnchecked);

  ASSERT_TRUE(text->Set(std::string("새 글")));
  EXPECT_EQ(box->Text(), "새 글");
  // Text accepts a non-string value and takes it as the empty text.
  ASSERT_TRUE(text->Set(true));
  EXPECT_EQ(box->Text(), "");

  // Image refuses a non-image value with invalid type, then accepts a bitmap passed as a shared
  // Image.
  auto refused = image->Set(true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "invalid type");
  auto bitmap = tessel::newBitmap({8, 8}, false, 96);
  ASSERT_TRUE(bitmap);
  ASSERT_TRUE(image->Set(std::shared_ptr<tessel::Image>(*bitmap)));
  EXPECT_EQ(box->Image(), *bitmap);
}

TEST_F(ButtonTest, CheckedFollowsAnotherCheckBox) {
  auto leader = makeCheckBox("앞");
  auto follower = makeCheckBox("뒤");
  // The follower's Checked takes the leader's Checked property as its source, so changes from a
  // click and from SetChecked both reach it.
  ASSERT_TRUE(follower->Property("Checked")->SetSource(
      tessel::PropertyValue(std::shared_ptr<tessel::Expression>(leader->Property("Checked")))));
  SendMessageW(leader->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(follower->Checked());
  leader->SetChecked(false);
  EXPECT_FALSE(follower->Checked());
}

// ---- The dialog default button ----

TEST_F(ButtonTest, DefaultButtonIsMarkedWhenTheFocusIsOnAnotherKindOfControl) {
  auto ok = makePushButton("확인");
  auto other = makePushButton("취소");
  auto field = makeWidget(composite.get());
  // With ok as the form's default button, ok gets the default style only when focus goes to a
  // widget that is not a push button.
  form->defaultButton = ok.get();
  // isMarked reads the style bit directly; unmark clears it so each step starts from an unmarked
  // button.
  auto isMarked = [&] { return (GetWindowLongW(ok->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON) != 0; };
  auto unmark = [&] { SetWindowLongW(ok->Handle(), GWL_STYLE, GetWindowLongW(ok->Handle(), GWL_STYLE) & ~BS_DEFPUSHBUTTON); };

  // The argument is the handle of the window that is getting focus.
  other->ensureProperDialogDefaultButton(other->Handle());
  EXPECT_FALSE(isMarked()) << "the focus on a push button";
  // The desktop window is not one of the toolkit's windows, so nothing changes.
  other->ensureProperDialogDefaultButton(GetDesktopWindow());
  EXPECT_FALSE(isMarked()) << "the focus on no toolkit window";
  other->ensureProperDialogDefaultButton(field->Handle());
  EXPECT_TRUE(isMarked());

  // Through the messages: the focus leaves a push button for the field.
  unmark();
  // Moving focus from a push button to the field runs the same check through the focus messages.
  ASSERT_TRUE(other->SetFocus());
  ASSERT_TRUE(field->SetFocus());
  EXPECT_TRUE(isMarked());

  // The default button, focused, says so to the dialog manager.
  unmark();
  ASSERT_TRUE(ok->SetFocus());
  // The focused default button must answer WM_GETDLGCODE with exactly 0x2010 and stay marked.
  EXPECT_EQ(SendMessageW(ok->Handle(), WM_GETDLGCODE, 0, 0), 0x2010);
  EXPECT_TRUE(isMarked());
  // Another push button, focused, answers as the system's button does.
  ASSERT_TRUE(other->SetFocus());
  // A focused push button that is not the default does not claim the default-button code.
  EXPECT_EQ(SendMessageW(other->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(ButtonTest, FormsThatAreNotDialogsAreLeftAlone) {
  auto window = makeTopWindow();
  auto client = makeComposite(window.get());
  auto button = tessel::NewPushButton(client.get());
  ASSERT_TRUE(button);
  auto field = makeWidget(client.get());
  (*button)->ensureProperDialogDefaultButton(field->Handle());
  // A button on a top-level window is not marked even when focus goes to a plain widget.
  EXPECT_EQ(GetWindowLongW((*button)->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);

  // A dialog-like form without a default button.
  auto mine = makePushButton("버튼");
  // A form whose defaultButton is unset marks nothing.
  mine->ensureProperDialogDefaultButton(makeWidget(composite.get())->Handle());
  EXPECT_EQ(GetWindowLongW(mine->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
}

// ---- Persistence ----

struct ButtonStateTest : ButtonTest {
  // An in-memory store installed for each test and removed in TearDown, so tests without this
  // fixture see no store.
  MemorySettings settings;
  void SetUp() override {
    ButtonTest::SetUp();
    tessel::Application::Instance().SetSettings(&settings);
    // Naming the form and composite gives each saved value a key path such as form/client/button.
    form->SetName("form");
    composite->SetName("client");
  }
  void TearDown() override { tessel::Application::Instance().SetSettings(nullptr); }
};

TEST_F(ButtonStateTest, PushButtonSavesTrueOrFalse) {
  auto button = makePushButton("저장");
  button->SetName("button");
  ASSERT_TRUE(button->SaveState());
  // A push button saves its Checked value as the text true or false.
  EXPECT_EQ(settings.values["form/client/button"], "false");

  // Restoring asks the control; a push button keeps no check mark, so only the event shows it.
  Counter changed;
  button->CheckedChanged().Attach(changed.handler());
  // RestoreState reads the key under path(); a restored false changes nothing, and true fires
  // CheckedChanged once.
  settings.values[button->path()] = "false";
  ASSERT_TRUE(button->RestoreState());
  EXPECT_EQ(changed.count, 0);
  settings.values[button->path()] = "true";
  ASSERT_TRUE(button->RestoreState());
  EXPECT_EQ(changed.count, 1);
}

TEST_F(ButtonTest, StateNeedsASettingsStore) {
  auto box = makeCheckBox();
  auto restored = box->RestoreState();
  ASSERT_FALSE(restored);
  // Without a store RestoreState fails with this message instead of doing nothing.
  EXPECT_EQ(restored.error().Message(), "App().Settings() must not be nil");
}

TEST_F(ButtonStateTest, CheckBoxSavesItsStateAsANumber) {
  auto box = makeCheckBox();
  box->SetName("open");
  box->SetCheckState(CheckState::CheckIndeterminate);
  ASSERT_TRUE(box->SaveState());
  // The indeterminate state saves as 2.
  EXPECT_EQ(settings.values["form/client/open"], "2");

  struct Case {
    const char* saved;
    bool ok;
    CheckState after;
  };
  // The cases run in order on one box, so a refused text keeps the state of the case before: after
  // 0 the box is unchecked, and abc, 1x, the empty text and 9 leave it so.
  const Case cases[] = {
      {"1", true, CheckState::CheckChecked},   {"0", true, CheckState::CheckUnchecked},
      {"abc", false, CheckState::CheckUnchecked}, {"1x", false, CheckState::CheckUnchecked},
      {"", false, CheckState::CheckUnchecked},  {"9", false, CheckState::CheckUnchecked},
      {"2", true, CheckState::CheckIndeterminate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    settings.values[box->path()] = c.saved;
    // Of these texts only 0, 1 and 2 are accepted; trailing characters, an empty value or 9 fail.
    EXPECT_EQ(static_cast<bool>(box->RestoreState()), c.ok);
    EXPECT_EQ(box->CheckState(), c.after) << "a refused text leaves the state";
  }
}

}  // namespace
