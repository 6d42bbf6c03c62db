// The tool bar under Wine: buttons that mirror actions (style, state, text
// and tool tip, images), the image list per button style and DPI, vertical
// bars, drop-down buttons, commands, and releasing the actions on disposal.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tessel/action.h"
#include "tessel/bitmap.h"
#include "tessel/dpi.h"
#include "tessel/menu.h"
#include "tessel/toolbar.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Action;
using tessel::Orientation;
using tessel::Owned;
using tessel::ToolBar;
using tessel::ToolBarButtonStyle;

// A tool bar in a composite of a top-level window.
struct BarFixture {
  // Members are initialised in declaration order, so the window exists before the composite is
  // made in it, and the bar is destroyed first.
  Owned<TestWindow> window = makeTopWindow();
  Owned<tessel::Composite> composite = makeComposite(window.get());
  Owned<ToolBar> bar;

  explicit BarFixture(ToolBarButtonStyle style = tessel::ToolBarButtonImageOnly,
                      Orientation orientation = Orientation::Horizontal) {
    auto made = tessel::NewToolBarWithOrientationAndButtonStyle(composite.get(), orientation, style);
    EXPECT_TRUE(made) << made.error().Message();
    // When creation fails the bar stays empty, which is why each test asserts on f.bar before
    // using it.
    if (made) bar = std::move(*made);
  }
  HWND hwnd() const { return bar->Handle(); }
  // The button of the command as the control reports it.
  TBBUTTONINFOW button(const Action& action, std::wstring* text = nullptr) const {
    // One static buffer serves every call; the returned pszText points into it, so text must be
    // read, as here, before the next call overwrites it.
    static wchar_t buffer[128];
    buffer[0] = 0;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_STATE | TBIF_STYLE | TBIF_TEXT | TBIF_IMAGE | TBIF_SIZE;
    info.pszText = buffer;
    info.cchText = 128;
    // TB_GETBUTTONINFOW looks the button up by command id and returns its index, or -1 when no
    // button has that id.
    EXPECT_GE(SendMessageW(hwnd(), TB_GETBUTTONINFOW, action.Id(), reinterpret_cast<LPARAM>(&info)), 0);
    if (text) *text = buffer;
    return info;
  }
  int buttonCount() const { return static_cast<int>(SendMessageW(hwnd(), TB_BUTTONCOUNT, 0, 0)); }
};

std::shared_ptr<Action> action(const std::string& text) {
  auto made = Action::New();
  EXPECT_TRUE(made->SetText(text));
  return made;
}

std::shared_ptr<tessel::Image> image() {
  auto bitmap = tessel::newBitmap({16, 16}, true, 96);
  EXPECT_TRUE(bitmap) << bitmap.error().Message();
  // Yields null on failure so a test can go on and fail on the image it checks.
  return bitmap ? *bitmap : nullptr;
}

// ---- Creation and visibility ----

TEST(ToolBarCreation, ABarWithoutActionsStaysHiddenAndTakesNoFlags) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  // Besides staying hidden, the bar is expected to carry the drop-down-arrow and mixed-button
  // extended styles from creation on.
  EXPECT_FALSE(IsWindowVisible(f.hwnd()));
  EXPECT_EQ(f.bar->Orientation(), Orientation::Horizontal);
  const LRESULT exStyle = SendMessageW(f.hwnd(), TB_GETEXTENDEDSTYLE, 0, 0);
  EXPECT_TRUE(exStyle & TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_TRUE(exStyle & TBSTYLE_EX_MIXEDBUTTONS);
  auto item = f.bar->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(f.bar->DPI()));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->LayoutFlags(), 0);
}

TEST(ToolBarCreation, TheFirstButtonShowsTheBarAndItStaysShownWithoutButtons) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  ASSERT_TRUE(f.bar->Actions().Add(open));
  EXPECT_TRUE(IsWindowVisible(f.hwnd()));
  EXPECT_EQ(f.buttonCount(), 1);
  ASSERT_TRUE(f.bar->Actions().Remove(*open));
  EXPECT_EQ(f.buttonCount(), 0);
  // Removing the last button does not hide the bar again; only the first button changes
  // visibility.
  EXPECT_TRUE(IsWindowVisible(f.hwnd()));
}

// ---- Buttons from actions ----

TEST(ToolBarButtons, TheShortcutGoesIntoTheToolTipOfImageOnlyButtons) {
  struct Case {
    ToolBarButtonStyle style;
    bool showsText;
    std::wstring string;
  };
  // With mixed buttons, a button without BTNS_SHOWTEXT shows only its image and its text becomes
  // the tool tip, so only the image-only case puts the shortcut into the text.
  const Case cases[] = {
      {tessel::ToolBarButtonImageOnly, false, L"Open (Ctrl+O)"},
      {tessel::ToolBarButtonImageBeforeText, true, L"Open"},
      {tessel::ToolBarButtonTextOnly, true, L"Open"},
  };
  for (const Case& c : cases) {
    // Traces the style number so that a failure names its case.
    SCOPED_TRACE(static_cast<int>(c.style));
    BarFixture f(c.style);
    ASSERT_TRUE(f.bar);
    auto open = action("Open");
    ASSERT_TRUE(open->SetShortcut({tessel::Modifiers::Control, tessel::Key::O}));
    ASSERT_TRUE(f.bar->Actions().Add(open));
    std::wstring text;
    const TBBUTTONINFOW info = f.button(*open, &text);
    EXPECT_EQ((info.fsStyle & BTNS_SHOWTEXT) != 0, c.showsText);
    EXPECT_EQ(text, c.string);
  }
}

TEST(ToolBarButtons, StateAndKindFollowTheAction) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto toggle = action("Bold");
  ASSERT_TRUE(toggle->SetCheckable(true));
  ASSERT_TRUE(toggle->SetChecked(true));
  ASSERT_TRUE(f.bar->Actions().Add(toggle));
  TBBUTTONINFOW info = f.button(*toggle);
  // A checkable action gives a check button that sizes itself, and its checked and enabled state
  // become the button's state flags.
  EXPECT_TRUE(info.fsStyle & BTNS_CHECK);
  EXPECT_TRUE(info.fsStyle & BTNS_AUTOSIZE);
  EXPECT_TRUE(info.fsState & TBSTATE_CHECKED);
  EXPECT_TRUE(info.fsState & TBSTATE_ENABLED);

  ASSERT_TRUE(toggle->SetEnabled(false));
  ASSERT_TRUE(toggle->SetText("Italic"));
  std::wstring text;
  info = f.button(*toggle, &text);
  EXPECT_FALSE(info.fsState & TBSTATE_ENABLED);
  EXPECT_EQ(text, L"Italic");

  // A hidden action has no button; changing it is no error, showing it builds the button anew.
  ASSERT_TRUE(toggle->SetVisible(false));
  // A hidden action has its button removed from the control, not merely hidden.
  EXPECT_EQ(f.buttonCount(), 0);
  EXPECT_TRUE(toggle->SetText("Underline"));
  ASSERT_TRUE(toggle->SetVisible(true));
  f.button(*toggle, &text);
  EXPECT_EQ(text, L"Underline");
}

TEST(ToolBarButtons, SubmenusDropDownWholeWithoutHandlersAndSplitWithOne) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  // Both openers go onto the same bar; each is found by its own command id, so the first does not
  // disturb the second case.
  for (bool withHandler : {false, true}) {
    SCOPED_TRACE(withHandler ? "with a handler" : "without handlers");
    auto submenu = tessel::newPopupMenu();
    ASSERT_TRUE(submenu);
    auto opener = Action::NewWithMenu("More", *submenu);
    if (withHandler) opener->Triggered().Attach([] {});
    ASSERT_TRUE(f.bar->Actions().Add(opener));
    const TBBUTTONINFOW info = f.button(*opener);
    // Without a handler the whole button opens the menu; with one the button splits into a command
    // part and an arrow.
    EXPECT_EQ((info.fsStyle & BTNS_WHOLEDROPDOWN) != 0, !withHandler);
    EXPECT_EQ((info.fsStyle & BTNS_DROPDOWN) != 0, withHandler);
  }
}

TEST(ToolBarButtons, ASeparatorIsOnlyASeparator) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto separator = Action::NewSeparator();
  ASSERT_TRUE(separator->SetCheckable(true));
  ASSERT_TRUE(f.bar->Actions().Add(action("Open")));
  ASSERT_TRUE(f.bar->Actions().Add(separator));
  ASSERT_TRUE(f.bar->Actions().Add(action("Save")));  // a separator shows only between commands
  TBBUTTON button{};
  // TB_GETBUTTON takes a position, not an id: index 1 is the middle button, between Open and Save.
  ASSERT_TRUE(SendMessageW(f.hwnd(), TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button)));
  // Equality rather than a bit test shows that being checkable added no other style to the
  // separator.
  EXPECT_EQ(button.fsStyle, BTNS_SEP);
}

TEST(ToolBarButtons, AVerticalBarHasFixedWidthButtonsOnRowsOfTheirOwn) {
  BarFixture f(tessel::ToolBarButtonImageOnly, Orientation::Vertical);
  ASSERT_TRUE(f.bar);
  EXPECT_EQ(f.bar->Orientation(), Orientation::Vertical);
  EXPECT_EQ(f.bar->DefaultButtonWidth(), 100);
  auto open = action("Open");
  ASSERT_TRUE(f.bar->Actions().Add(open));
  ASSERT_TRUE(f.bar->Actions().Add(action("Save")));
  // TBSTATE_WRAP after each button puts the next one on a row of its own.
  EXPECT_TRUE(f.button(*open).fsState & TBSTATE_WRAP);
  const int dpi = static_cast<int>(GetDpiForWindow(f.hwnd()));
  // The width of 100 is in 96-dpi units and scaled to the window's DPI, e.g. 150 at 144 dpi;
  // LOWORD of TB_GETBUTTONSIZE is the button width.
  const auto width = static_cast<int>(tessel::IntFrom96DPI(100, dpi));
  EXPECT_EQ(LOWORD(SendMessageW(f.hwnd(), TB_GETBUTTONSIZE, 0, 0)), width);
  auto item = f.bar->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(dpi));
  ASSERT_TRUE(item);
  // A vertical bar may shrink and grow vertically only, and its ideal width is one button's width.
  EXPECT_EQ(item->LayoutFlags(), tessel::VShrinkable | tessel::VGrowable | tessel::VGreedy);
  ASSERT_TRUE(item->AsIdealSizer());
  EXPECT_EQ(item->AsIdealSizer()->IdealSize().Width, width);
}

// ---- Images ----

TEST(ToolBarImages, ImagesGoIntoAListMadeOnFirstUse) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  EXPECT_FALSE(f.bar->ImageList());
  auto open = action("Open");
  auto picture = image();
  ASSERT_TRUE(open->SetImage(picture));
  ASSERT_TRUE(f.bar->Actions().Add(open));
  ASSERT_TRUE(f.bar->ImageList());
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(f.hwnd(), TB_GETIMAGELIST, 0, 0)), f.bar->ImageList()->Handle());
  EXPECT_EQ(f.button(*open).iImage, 0);

  // The same image again is found in the list; no image is -1.
  auto save = action("Save");
  ASSERT_TRUE(save->SetImage(picture));
  ASSERT_TRUE(f.bar->Actions().Add(save));
  // The same shared image is found again at index 0 instead of being added twice.
  EXPECT_EQ(f.button(*save).iImage, 0);
  auto plain = action("Plain");
  ASSERT_TRUE(f.bar->Actions().Add(plain));
  EXPECT_EQ(f.button(*plain).iImage, -1);
}

TEST(ToolBarImages, TextOnlyButtonsMakeNoListUntilADPIChange) {
  BarFixture f(tessel::ToolBarButtonTextOnly);
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  ASSERT_TRUE(open->SetImage(image()));
  ASSERT_TRUE(f.bar->Actions().Add(open));
  ASSERT_TRUE(open->SetText("Open file"));
  // Neither adding the button nor changing its text makes a list while the style is text-only.
  EXPECT_FALSE(f.bar->ImageList());

  f.bar->ApplyDPI(120);
  ASSERT_TRUE(f.bar->ImageList());
  EXPECT_EQ(f.bar->ImageList()->DPI(), 120);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(f.hwnd(), TB_GETIMAGELIST, 0, 0)), f.bar->ImageList()->Handle());
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(f.bar->ImageList()->Handle(), &cx, &cy));
  // The list is sized for the new DPI: 16 x 120 / 96 = 20.
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 20);
}

// ---- Commands and disposal ----

TEST(ToolBarCommands, AButtonCommandTriggersItsAction) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  Counter triggered;
  open->Triggered().Attach(triggered.handler());
  ASSERT_TRUE(f.bar->Actions().Add(open));
  // The control reports its button to the parent, which hands it to the bar.
  SendMessageW(f.composite->Handle(), WM_COMMAND, MAKEWPARAM(open->Id(), 0), reinterpret_cast<LPARAM>(f.hwnd()));
  EXPECT_EQ(triggered.count, 1);
}

TEST(ToolBarDisposal, DisposingReleasesEveryAction) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  auto hidden = action("Hidden");
  ASSERT_TRUE(hidden->SetVisible(false));
  ASSERT_TRUE(f.bar->Actions().Add(open));
  ASSERT_TRUE(f.bar->Actions().Add(hidden));
  // While the bar holds the action the count is expected to be 1; after reset both the shown and
  // the hidden action are expected to drop to 0.
  EXPECT_EQ(open->refCount(), 1);

  f.bar.reset();
  EXPECT_EQ(open->refCount(), 0);
  EXPECT_EQ(hidden->refCount(), 0);
  // No action still reports to the gone bar.
  EXPECT_TRUE(open->SetText("Open again"));
  // Showing the hidden action again after disposal must not try to rebuild a button on the gone
  // bar.
  EXPECT_TRUE(hidden->SetVisible(true));
}

TEST(ToolBarDisposal, ABarDeletedWithoutItsOwnDisposeLeavesNoActionReportingToIt) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  ASSERT_TRUE(f.bar->Actions().Add(open));
  // Deleted plainly, not through Owned: only the window base's disposal runs, no clear of the actions.
  delete f.bar.release();
  EXPECT_EQ(open->refCount(), 0);
  ASSERT_EQ(open->changedHandlerCount(), 0) << "the gone bar is still registered";
  EXPECT_TRUE(open->SetText("Open again"));
}

TEST(ToolBarDisposal, ABarWhoseWindowWentReleasesItsActionsToo) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto open = action("Open");
  ASSERT_TRUE(f.bar->Actions().Add(open));
  // Destroying the top-level window also destroys its child windows, the bar's control among them,
  // before the bar object itself is reset.
  DestroyWindow(f.window->Handle());  // takes the bar's control with it
  f.bar.reset();
  EXPECT_EQ(open->refCount(), 0);
  EXPECT_TRUE(open->SetText("Still fine"));
}

}  // namespace
