// Native menus mirroring action lists, read back from the system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "sysbind/user32.h"
#include "tessel/action.h"
#include "tessel/bitmap.h"
#include "tessel/menu.h"
#include "tessel/menuiteminfo.h"

namespace tessel {
namespace {

// The text of the item at the position, read with GetMenuItemInfoW; "-" for a separator.
std::wstring itemText(HMENU menu, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING;
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return L"<none>";
  if (info.fType & MFT_SEPARATOR) return L"-";
  std::wstring text(info.cch + 1, L'\0');
  info.dwTypeData = text.data();
  info.cch = static_cast<UINT>(text.size());
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return L"<none>";
  text.resize(info.cch);
  return text;
}

// The texts of all items in order.
std::vector<std::wstring> itemTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) texts.push_back(itemText(menu, static_cast<UINT>(i)));
  return texts;
}

// Everything else GetMenuItemInfoW tells about the item at the position.
MENUITEMINFOW itemInfo(HMENU menu, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_FTYPE | MIIM_BITMAP | MIIM_SUBMENU;
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << "no item at " << position;
  return info;
}

bool itemChecked(HMENU menu, UINT position) { return (itemInfo(menu, position).fState & MFS_CHECKED) != 0; }

std::shared_ptr<Action> named(const std::string& text) {
  auto action = Action::New();
  EXPECT_TRUE(action->SetText(text));
  return action;
}

// An image that has no size, so no bitmap can be made of it.
class SizelessImage final : public Image {
 public:
  void Dispose() override {}
  tessel::Size Size() const override { return {0, 0}; }
  Result<void> draw(HDC, Point) override { return newError("nothing to draw"); }
  Result<void> drawStretched(HDC, Rectangle) override { return newError("nothing to draw"); }
};

// A fresh pop-up menu for each test.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newPopupMenu();
    ASSERT_TRUE(made) << made.error().Message();
    menu = *made;
  }
  HMENU handle() const { return menu->handle(); }
  ActionList& list() { return menu->Actions(); }
  std::shared_ptr<Menu> menu;
};

// What the system shows: cch is ignored when an item is set, so only the text
// read back from the menu tells whether the caption and shortcut arrived whole.
TEST_F(MenuTest, TheItemShowsTheWholeCaptionAndShortcutWhateverTheirLength) {
  struct Case {
    std::string text;
    Shortcut shortcut;
    std::wstring itemText;
  };
  const Case cases[] = {
      {"Save", {Modifiers::Control, Key::S}, L"Save\tCtrl+S"},
      {"Save", {}, L"Save"},
      {"저장", {Modifiers::Control | Modifiers::Shift, Key::S}, L"저장\tCtrl+Shift+S"},
      {"\xF0\x9F\x93\x81 Open", {}, L"\U0001F4C1 Open"},  // a surrogate pair
      {"\xF0\x9F\x93\x81 \xEC\x97\xB4\xEA\xB8\xB0", {Modifiers::Alt, Key::F4}, L"\U0001F4C1 열기\tAlt+F4"},
  };
  for (const Case& c : cases) {
    auto action = named(c.text);
    ASSERT_TRUE(action->SetShortcut(c.shortcut));
    ASSERT_TRUE(list().Add(action));
    EXPECT_EQ(itemText(handle(), 0), c.itemText) << c.text;
    EXPECT_EQ(MenuItemInfo(*action, nullptr, nullptr).Text(), c.itemText) << c.text;
    ASSERT_TRUE(list().Clear());
  }
}

TEST(MenuItemInfoTest, SeparatorHasNoText) {
  auto separator = Action::NewSeparator();
  MenuItemInfo info(*separator, nullptr, nullptr);
  EXPECT_EQ(info.Get()->fType & MFT_SEPARATOR, UINT(MFT_SEPARATOR));
  EXPECT_EQ(info.Get()->dwTypeData, nullptr);
  EXPECT_EQ(info.Get()->cch, 0u);
}

TEST_F(MenuTest, ItemShowsTextTabAndShortcut) {
  auto save = named("Save");
  ASSERT_TRUE(save->SetShortcut({Modifiers::Control, Key::S}));
  ASSERT_TRUE(list().Add(save));
  EXPECT_EQ(itemTexts(handle()), std::vector<std::wstring>{L"Save\tCtrl+S"});
  EXPECT_EQ(itemInfo(handle(), 0).wID, save->Id());

  // A changed caption reaches the item.
  ASSERT_TRUE(save->SetText("저장"));
  EXPECT_EQ(itemText(handle(), 0), L"저장\tCtrl+S");
}

TEST_F(MenuTest, RadioRangeChecksOnlyTheCheckedActionsItem) {
  // [separator, radio A, radio B, radio C, plain D]; the list range is 0 to 4
  // with B at 2. The leading separator is hidden, so B is item 1.
  auto a = named("A"), b = named("B"), c = named("C"), d = named("D");
  ASSERT_TRUE(list().Add(Action::NewSeparator()));
  for (auto& radio : {a, b, c}) {
    ASSERT_TRUE(radio->SetExclusive(true));
    ASSERT_TRUE(radio->SetCheckable(true));
    ASSERT_TRUE(list().Add(radio));
  }
  ASSERT_TRUE(d->SetCheckable(true));
  ASSERT_TRUE(list().Add(d));
  ASSERT_TRUE(d->SetChecked(true));
  ASSERT_TRUE(a->SetChecked(true));
  ASSERT_EQ(itemTexts(handle()), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));

  ASSERT_TRUE(b->SetChecked(true));
  EXPECT_FALSE(itemChecked(handle(), 0));  // A: cleared by the system
  EXPECT_TRUE(itemChecked(handle(), 1));   // B
  EXPECT_FALSE(itemChecked(handle(), 2));  // C
  EXPECT_TRUE(itemChecked(handle(), 3));   // D, the plain bound of the range, keeps its check
  EXPECT_TRUE(itemInfo(handle(), 1).fType & MFT_RADIOCHECK);
}

TEST_F(MenuTest, ImageThatCannotBecomeABitmapStillGivesATextItem) {
  auto broken = named("Broken");
  ASSERT_TRUE(broken->SetImage(std::make_shared<SizelessImage>()));
  auto fine = named("Fine");
  auto bitmap = newBitmap({16, 16}, true, 96);
  ASSERT_TRUE(bitmap) << bitmap.error().Message();
  ASSERT_TRUE(fine->SetImage(*bitmap));
  ASSERT_TRUE(list().Add(broken));
  ASSERT_TRUE(list().Add(fine));

  EXPECT_EQ(itemTexts(handle()), (std::vector<std::wstring>{L"Broken", L"Fine"}));
  EXPECT_EQ(itemInfo(handle(), 0).hbmpItem, nullptr);
  EXPECT_NE(itemInfo(handle(), 1).hbmpItem, nullptr);
}

TEST_F(MenuTest, InsertAndRemoveKeepPositionsWithHiddenActions) {
  auto a = named("A"), b = named("B"), c = named("C"), d = named("D");
  for (auto& action : {a, b, c}) ASSERT_TRUE(list().Add(action));
  ASSERT_TRUE(b->SetVisible(false));
  using Texts = std::vector<std::wstring>;
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"C"}));

  ASSERT_TRUE(list().Insert(2, d));  // after hidden B, before C
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"D", L"C"}));
  ASSERT_TRUE(b->SetVisible(true));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"B", L"D", L"C"}));
  ASSERT_TRUE(a->SetVisible(false));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"B", L"D", L"C"}));
  ASSERT_TRUE(list().Remove(*d));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"B", L"C"}));
  ASSERT_TRUE(list().Remove(*a));  // hidden: no item to remove
  EXPECT_EQ(itemTexts(handle()), (Texts{L"B", L"C"}));
  ASSERT_TRUE(list().RemoveAt(0));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"C"}));

  // Hidden actions that left no longer reach the menu.
  ASSERT_TRUE(a->SetVisible(true));
  ASSERT_TRUE(d->SetText("D2"));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"C"}));
}

TEST_F(MenuTest, SeparatorsFollowTheListsSeparatorVisibility) {
  auto a = named("A"), b = named("B"), c = named("C");
  for (auto& action : {a, Action::NewSeparator(), b, Action::NewSeparator(), c}) ASSERT_TRUE(list().Add(action));
  using Texts = std::vector<std::wstring>;
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"-", L"B", L"-", L"C"}));

  ASSERT_TRUE(b->SetVisible(false));  // the only action between the separators
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"-", L"C"}));
  ASSERT_TRUE(b->SetVisible(true));
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"-", L"B", L"-", L"C"}));
  ASSERT_TRUE(c->SetVisible(false));  // nothing after the last separator
  EXPECT_EQ(itemTexts(handle()), (Texts{L"A", L"-", L"B"}));
}

TEST_F(MenuTest, CheckAndEnabledStatesReachTheItem) {
  auto option = named("Option");
  ASSERT_TRUE(option->SetCheckable(true));
  ASSERT_TRUE(list().Add(option));
  EXPECT_FALSE(itemChecked(handle(), 0));

  ASSERT_TRUE(option->SetChecked(true));
  EXPECT_TRUE(itemChecked(handle(), 0));
  option->raiseTriggered();  // a checkable action toggles when invoked
  EXPECT_FALSE(option->Checked());
  EXPECT_FALSE(itemChecked(handle(), 0));

  ASSERT_TRUE(option->SetEnabled(false));
  EXPECT_EQ(itemInfo(handle(), 0).fState & (MFS_DISABLED | MFS_GRAYED), UINT(MFS_DISABLED | MFS_GRAYED));
  ASSERT_TRUE(option->SetEnabled(true));
  EXPECT_EQ(itemInfo(handle(), 0).fState & (MFS_DISABLED | MFS_GRAYED), 0u);
}

TEST_F(MenuTest, OneDefaultItemPerMenu) {
  auto a = named("A"), b = named("B"), c = named("C");
  for (auto& action : {a, b, c}) ASSERT_TRUE(list().Add(action));
  ASSERT_TRUE(a->SetDefault(true));
  EXPECT_EQ(GetMenuDefaultItem(handle(), TRUE, 0), 0u);

  ASSERT_TRUE(c->SetDefault(true));
  EXPECT_FALSE(a->Default());
  EXPECT_EQ(GetMenuDefaultItem(handle(), TRUE, 0), 2u);
  int defaults = 0;
  for (UINT i = 0; i < 3; ++i) defaults += (itemInfo(handle(), i).fState & MFS_DEFAULT) ? 1 : 0;
  EXPECT_EQ(defaults, 1);
}

TEST_F(MenuTest, SubmenuIsAttachedFoundAndDisposedWithItsLastHolder) {
  auto made = newPopupMenu();
  ASSERT_TRUE(made);
  std::shared_ptr<Menu> sub = *made;
  auto inner = named("Inner");
  ASSERT_TRUE(sub->Actions().Add(inner));
  auto opener = list().AddMenu("More", sub);
  ASSERT_TRUE(opener) << opener.error().Message();

  EXPECT_EQ(itemInfo(handle(), 0).hSubMenu, sub->handle());
  EXPECT_TRUE(menuContainsAction(*menu, *inner));
  EXPECT_FALSE(menuContainsAction(*menu, *named("Elsewhere")));

  HMENU subHandle = sub->handle();
  ASSERT_TRUE(list().Clear());
  EXPECT_TRUE(sub->IsDisposed());
  EXPECT_FALSE(IsMenu(subHandle));
  EXPECT_EQ(GetMenuItemCount(handle()), 0);
}

TEST(MenuLifetimeTest, EmptyMenuBarOnAWindowAndDisposeTwice) {
  HWND window = CreateWindowExW(0, L"STATIC", L"menu test", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  auto made = newMenuBar({window, true});
  ASSERT_TRUE(made) << made.error().Message();
  std::shared_ptr<Menu> bar = *made;
  ASSERT_TRUE(SetMenu(window, bar->handle()));
  EXPECT_EQ(GetMenuItemCount(bar->handle()), 0);
  ASSERT_TRUE(bar->Actions().Add(named("File")));  // redraws the bar
  EXPECT_EQ(itemTexts(GetMenu(window)), std::vector<std::wstring>{L"File"});

  ASSERT_TRUE(SetMenu(window, nullptr));
  HMENU native = bar->handle();
  bar->Dispose();
  EXPECT_TRUE(bar->IsDisposed());
  EXPECT_FALSE(IsMenu(native));
  bar->Dispose();  // nothing left to do
  EXPECT_TRUE(bar->IsDisposed());
  DestroyWindow(window);
}

TEST(MenuLifetimeTest, FailedInsertionLeavesTheListUnchanged) {
  auto made = newPopupMenu();
  ASSERT_TRUE(made);
  std::shared_ptr<Menu> menu = *made;
  menu->Dispose();  // no native menu any more: every insertion fails
  auto action = named("A");
  auto added = menu->Actions().Add(action);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().Message(), "InsertMenuItem failed");
  EXPECT_EQ(menu->Actions().Len(), 0);
  EXPECT_EQ(action->refCount(), 0);
  ASSERT_TRUE(action->SetText("B"));  // no handler left to refuse the change
}

// A hidden top-level window that counts its frame recalculations: DrawMenuBar
// recalculates the frame of the window whose menu bar it redraws.
class FrameCountingWindow {
 public:
  FrameCountingWindow() {
    static const ATOM atom = [] {
      WNDCLASSEXW cls{};
      cls.cbSize = sizeof cls;
      cls.lpfnWndProc = &FrameCountingWindow::procedure;
      cls.hInstance = GetModuleHandleW(nullptr);
      cls.lpszClassName = L"menu test frame counter";
      return RegisterClassExW(&cls);
    }();
    EXPECT_NE(atom, 0);
    handle = CreateWindowExW(0, L"menu test frame counter", L"menu bar", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                             nullptr, nullptr, GetModuleHandleW(nullptr), this);
    EXPECT_NE(handle, nullptr);
  }
  ~FrameCountingWindow() {
    SetMenu(handle, nullptr);  // the menu belongs to the test, not to the window
    DestroyWindow(handle);
  }
  FrameCountingWindow(const FrameCountingWindow&) = delete;
  FrameCountingWindow& operator=(const FrameCountingWindow&) = delete;

  HWND handle = nullptr;
  int frameRecalculations = 0;

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<FrameCountingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCALCSIZE && self) ++self->frameRecalculations;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

TEST(MenuBarRedrawTest, OnlyTheMainWindowsMenuBarIsRedrawn) {
  for (bool isMainWindow : {true, false}) {
    SCOPED_TRACE(isMainWindow ? "main window" : "other window");
    FrameCountingWindow window;
    auto made = newMenuBar({window.handle, isMainWindow});
    ASSERT_TRUE(made) << made.error().Message();
    std::shared_ptr<Menu> bar = *made;
    ASSERT_TRUE(SetMenu(window.handle, bar->handle()));

    // The observation itself: a redraw of the bar shows as a frame recalculation.
    window.frameRecalculations = 0;
    ASSERT_TRUE(DrawMenuBar(window.handle));
    ASSERT_EQ(window.frameRecalculations, 1);

    const int redraw = isMainWindow ? 1 : 0;
    auto file = named("File"), edit = named("Edit");
    window.frameRecalculations = 0;
    ASSERT_TRUE(bar->Actions().Add(file));
    EXPECT_EQ(window.frameRecalculations, redraw) << "inserted";
    ASSERT_TRUE(bar->Actions().Add(edit));
    ASSERT_TRUE(edit->SetVisible(false));
    EXPECT_EQ(window.frameRecalculations, 3 * redraw) << "inserted and hidden";
    ASSERT_TRUE(bar->Actions().Remove(*file));
    EXPECT_EQ(window.frameRecalculations, 4 * redraw) << "removed";

    // A submenu takes the bar's window, and with it the redraws of the bar.
    auto sub = newPopupMenu();
    ASSERT_TRUE(sub);
    ASSERT_TRUE(bar->Actions().AddMenu("View", *sub));
    EXPECT_EQ((*sub)->window().handle, window.handle);
    window.frameRecalculations = 0;
    ASSERT_TRUE((*sub)->Actions().Add(named("Zoom")));
    EXPECT_EQ(window.frameRecalculations, redraw) << "a submenu item inserted";
    EXPECT_EQ(itemTexts(GetMenu(window.handle)), std::vector<std::wstring>{L"View"});
  }
}

// The width of the bitmap of the item at the position; 0 for none.
int itemBitmapWidth(HMENU menu, UINT position) {
  HBITMAP bitmap = itemInfo(menu, position).hbmpItem;
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return 0;
  return info.bmWidth;
}

std::shared_ptr<Action> withImage(const std::string& text) {
  auto action = named(text);
  auto bitmap = newBitmap({16, 16}, true, 96);
  EXPECT_TRUE(bitmap) << bitmap.error().Message();
  EXPECT_TRUE(action->SetImage(*bitmap));
  return action;
}

// Wine gives every window the prefix's DPI and sends no DPI changes, so the
// menus here take their DPI from the getDPI source, which wins over the window's.
TEST(MenuImageDPITest, ItemImagesFollowADPIChangeWhenUpdatedForTheWindow) {
  FrameCountingWindow window;
  auto made = newPopupMenu({window.handle, false});
  auto madeSub = newPopupMenu();
  ASSERT_TRUE(made && madeSub);
  std::shared_ptr<Menu> menu = *made, sub = *madeSub;
  int dpi = 96;
  menu->setGetDPI([&] { return dpi; });
  sub->setGetDPI([&] { return dpi; });

  ASSERT_TRUE(menu->Actions().Add(withImage("Open")));
  ASSERT_TRUE(menu->Actions().Add(named("Plain")));
  ASSERT_TRUE(sub->Actions().Add(withImage("Inner")));
  ASSERT_TRUE(menu->Actions().AddMenu("More", sub));
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 0), 16);
  EXPECT_EQ(itemBitmapWidth(sub->handle(), 0), 16);

  dpi = 192;
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 0), 16) << "nothing changes before the update";
  menu->updateItemsWithImageForWindow({window.handle, false});
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 0), 32);
  EXPECT_EQ(itemBitmapWidth(sub->handle(), 0), 32) << "submenus are updated too";
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 1), 0) << "an item without an image gets none";
  EXPECT_EQ(itemText(menu->handle(), 0), L"Open");

  dpi = 96;
  menu->updateItemsWithImageForWindow({window.handle, false});
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 0), 16) << "and back";
}

TEST(MenuImageDPITest, AMenuWithoutWindowBorrowsTheGivenOneForTheUpdate) {
  FrameCountingWindow window;
  auto made = newPopupMenu();
  ASSERT_TRUE(made);
  std::shared_ptr<Menu> menu = *made;
  ASSERT_TRUE(menu->Actions().Add(withImage("Open")));

  menu->updateItemsWithImageForWindow({window.handle, false});
  const int windowDPI = static_cast<int>(GetDpiForWindow(window.handle));
  EXPECT_EQ(itemBitmapWidth(menu->handle(), 0), MulDiv(16, windowDPI, 96)) << "at the window's DPI";
  EXPECT_EQ(menu->window().handle, nullptr) << "the window was lent for the call only";
}

}  // namespace
}  // namespace tessel
