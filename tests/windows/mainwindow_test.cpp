// The main window under Wine: creation with its bars, the client composite
// laid out between the tool bar and the status bar, the bars following the
// window's size and the status bar's visibility, and its menu's shortcuts.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tessel/action.h"
#include "tessel/bitmap.h"
#include "tessel/boxlayout.h"
#include "tessel/font.h"
#include "tessel/lineedit.h"
#include "tessel/mainwindow.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::MainWindow;
using tessel::Owned;
using tessel::Rectangle;

// A pop-up main window: with a caption Wine hands the window to the (absent)
// window manager, and every destruction waits for it.
Owned<MainWindow> makeMainWindow(const std::string& name = "QOR") {
  tessel::MainWindowCfg cfg;
  cfg.Name = name;
  cfg.Style = WS_POPUP;
  cfg.X = 30;
  cfg.Y = 30;
  cfg.Width = 500;
  cfg.Height = 400;
  auto made = tessel::NewMainWindowWithCfg(cfg);
  EXPECT_TRUE(made) << made.error().Message();
  return made ? std::move(*made) : nullptr;
}

// A shown main window with a box layout, so that layout requests reach it.
Owned<MainWindow> makeShownMainWindow() {
  Owned<MainWindow> mw = makeMainWindow();
  if (!mw) return nullptr;
  EXPECT_TRUE(mw->SetLayout(tessel::NewVBoxLayout()));
  mw->Show();
  pumpPending();
  return mw;
}

// The native client rectangle of the main window, without the bars.
Rectangle nativeClient(const MainWindow& mw) {
  RECT r{};
  GetClientRect(mw.Handle(), &r);
  return {0, 0, r.right, r.bottom};
}

Rectangle compositeBounds(const MainWindow& mw) { return mw.clientComposite()->BoundsPixels(); }

std::shared_ptr<tessel::Action> openAction() {
  auto action = tessel::Action::New();
  EXPECT_TRUE(action->SetText("Open"));
  return action;
}

std::shared_ptr<tessel::StatusBarItem> itemOfWidth(std::int64_t width) {
  auto item = std::make_shared<tessel::StatusBarItem>();
  EXPECT_TRUE(item->SetWidth(width));
  return item;
}

// ---- Creation ----

TEST(MainWindowCreation, TheNameIsTheTitleAndTheBarsAreDirectHiddenChildren) {
  auto mw = makeMainWindow("QOR");
  ASSERT_TRUE(mw);
  wchar_t title[16]{};
  GetWindowTextW(mw->Handle(), title, 16);
  EXPECT_STREQ(title, L"QOR");
  EXPECT_EQ(mw->Name(), "QOR");

  wchar_t className[64]{};
  GetClassNameW(mw->Handle(), className, 64);
  EXPECT_STREQ(className, L"\\o/ Tessel_MainWindow_Class \\o/");
  EXPECT_TRUE(GetWindowLongW(mw->Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(IsWindowVisible(mw->Handle()));
  EXPECT_TRUE(mw->clientComposite()->Persistent());

  ASSERT_TRUE(mw->Menu());
  EXPECT_EQ(GetMenu(mw->Handle()), mw->Menu()->handle());

  // The bars wait for their first use; then they are there, empty and hidden.
  for (const wchar_t* barClass : {TOOLBARCLASSNAMEW, STATUSCLASSNAMEW})
    EXPECT_EQ(FindWindowExW(mw->Handle(), nullptr, barClass, nullptr), nullptr) << "made before first use";

  for (tessel::WidgetBase* bar : {static_cast<tessel::WidgetBase*>(mw->ToolBar()),
                                  static_cast<tessel::WidgetBase*>(mw->StatusBar())}) {
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetParent(bar->Handle()), mw->Handle());
    EXPECT_EQ(bar->Parent(), static_cast<tessel::Container*>(mw.get()));
    EXPECT_LT(mw->clientComposite()->Children()->Index(bar), 0) << "a bar is no child of the composite";
    EXPECT_FALSE(IsWindowVisible(bar->Handle()));
  }
  EXPECT_EQ(mw->ClientBoundsPixels(), nativeClient(*mw)) << "empty bars take no room";
}

TEST(MainWindowCreation, TheBarsHaveTheFirstControlIdentifiersWheneverTheyAreMade) {
  // Tool-bar commands find their bar only when no child of the client area
  // has the command's identifier; programs rely on the children's identifiers.
  auto mw = makeMainWindow();
  ASSERT_TRUE(mw);
  auto first = tessel::NewLineEdit(mw.get());
  ASSERT_TRUE(first) << first.error().Message();
  // Each widget made in the client area takes two identifiers and keeps the second.
  EXPECT_EQ(GetDlgCtrlID((*first)->Handle()), 6) << "up to 4 are the bars'";
  EXPECT_EQ(GetDlgCtrlID(mw->StatusBar()->Handle()), 4);
  EXPECT_EQ(GetDlgCtrlID(mw->ToolBar()->Handle()), 2);
  auto second = tessel::NewLineEdit(mw.get());
  ASSERT_TRUE(second) << second.error().Message();
  EXPECT_EQ(GetDlgCtrlID((*second)->Handle()), 8) << "the bars took no further identifiers";
}

TEST(MainWindowCreation, WithZeroBoundsTheSystemPlacesAndSizesTheWindow) {
  tessel::MainWindowCfg cfg;
  cfg.Name = "QOR";
  auto made = tessel::NewMainWindowWithCfg(cfg);
  ASSERT_TRUE(made) << made.error().Message();
  const LONG style = GetWindowLongW((*made)->Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
  EXPECT_FALSE(style & WS_VISIBLE);
  const Rectangle bounds = (*made)->BoundsPixels();
  EXPECT_GT(bounds.Width, 0);
  EXPECT_GT(bounds.Height, 0);
}

// ---- The client area between the bars ----

TEST(MainWindowLayout, TheWindowIsNeverVisibleWithItsChildrenUnplaced) {
  auto mw = makeMainWindow();
  ASSERT_TRUE(mw);
  ASSERT_TRUE(mw->SetLayout(tessel::NewVBoxLayout()));
  auto edit = tessel::NewLineEdit(mw.get());
  ASSERT_TRUE(edit);
  const auto placed = [&] {
    const Rectangle bounds = (*edit)->BoundsPixels();
    return bounds.Width > 0 && bounds.Height > 0 && bounds.X > 0 && bounds.Y > 0;
  };
  ShowingWatch showing(mw->Handle(), placed);
  ASSERT_TRUE(showing.installed());
  mw->Show();
  EXPECT_EQ(showing.seen, (std::vector<std::string>{"WM_SHOWWINDOW placed", "WM_WINDOWPOSCHANGED placed"}));

  // What the message loop applies later moves nothing.
  const Rectangle shown = (*edit)->BoundsPixels();
  EXPECT_FALSE(pumpUntil([&] { return (*edit)->BoundsPixels() != shown; }, 300));
}

TEST(MainWindowLayout, TheCompositeLiesBetweenTheBars) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  ASSERT_TRUE(mw->ToolBar()->Actions().Add(openAction()));
  ASSERT_TRUE(mw->StatusBar()->Items().Add(itemOfWidth(100)));
  pumpPending();

  const Rectangle client = nativeClient(*mw);
  const Rectangle tb = mw->ToolBar()->BoundsPixels();
  const Rectangle sb = mw->StatusBar()->BoundsPixels();
  ASSERT_GT(tb.Height, 0);
  ASSERT_GT(sb.Height, 0);
  EXPECT_EQ(tb, (Rectangle{0, 0, client.Width, tb.Height}));
  EXPECT_EQ(sb, (Rectangle{0, client.Height - sb.Height, client.Width, sb.Height}));
  EXPECT_EQ(compositeBounds(*mw), (Rectangle{0, tb.Height, client.Width, client.Height - tb.Height - sb.Height}));
  EXPECT_EQ(mw->ClientBoundsPixels(), (Rectangle{0, tb.Height, client.Width, client.Height - tb.Height - sb.Height}));
}

TEST(MainWindowLayout, TheFirstToolBarActionMovesTheCompositeDown) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  const Rectangle client = nativeClient(*mw);
  EXPECT_EQ(compositeBounds(*mw), client) << "a tool bar without actions takes nothing";
  EXPECT_FALSE(IsWindowVisible(mw->ToolBar()->Handle()));

  ASSERT_TRUE(mw->ToolBar()->Actions().Add(openAction()));
  pumpPending();
  const std::int64_t height = mw->ToolBar()->SizePixels().Height;
  ASSERT_GT(height, 0);
  EXPECT_TRUE(IsWindowVisible(mw->ToolBar()->Handle()));
  EXPECT_EQ(compositeBounds(*mw), (Rectangle{0, height, client.Width, client.Height - height}));
}

TEST(MainWindowLayout, ShowingAndHidingTheStatusBarRelaysOutTheForm) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  const Rectangle client = nativeClient(*mw);
  auto item = itemOfWidth(100);
  ASSERT_TRUE(mw->StatusBar()->Items().Add(item));
  pumpPending();
  const std::int64_t height = mw->StatusBar()->SizePixels().Height;
  ASSERT_GT(height, 0);
  EXPECT_EQ(compositeBounds(*mw), (Rectangle{0, 0, client.Width, client.Height - height}));
  EXPECT_EQ(mw->StatusBar()->BoundsPixels(), (Rectangle{0, client.Height - height, client.Width, height}));

  mw->StatusBar()->SetVisible(false);
  pumpPending();
  EXPECT_EQ(compositeBounds(*mw), client) << "the hidden bar gives its height back";

  mw->StatusBar()->SetVisible(true);
  pumpPending();
  EXPECT_EQ(compositeBounds(*mw), (Rectangle{0, 0, client.Width, client.Height - height}));

  ASSERT_TRUE(mw->StatusBar()->Items().Clear());
  pumpPending();
  EXPECT_FALSE(IsWindowVisible(mw->StatusBar()->Handle())) << "a bar without items hides";
  EXPECT_EQ(compositeBounds(*mw), client);
}

TEST(MainWindowLayout, TheBarsFollowTheWindowsSize) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  ASSERT_TRUE(mw->ToolBar()->Actions().Add(openAction()));
  ASSERT_TRUE(mw->StatusBar()->Items().Add(itemOfWidth(100)));
  pumpPending();

  ASSERT_TRUE(mw->SetBoundsPixels({30, 30, 640, 480}));
  pumpPending();
  const Rectangle client = nativeClient(*mw);
  const std::int64_t tbHeight = mw->ToolBar()->SizePixels().Height;
  const std::int64_t sbHeight = mw->StatusBar()->SizePixels().Height;
  EXPECT_EQ(client.Width, 640);
  EXPECT_EQ(mw->ToolBar()->BoundsPixels().Width, client.Width);
  EXPECT_EQ(mw->StatusBar()->BoundsPixels(), (Rectangle{0, client.Height - sbHeight, client.Width, sbHeight}));
  EXPECT_EQ(compositeBounds(*mw), (Rectangle{0, tbHeight, client.Width, client.Height - tbHeight - sbHeight}));
}

TEST(MainWindowToolBar, AnotherToolBarReplacesTheFirstWhichIsHandedBackDetached) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  tessel::ToolBar* first = mw->ToolBar();
  auto second = tessel::NewToolBar(mw.get());
  ASSERT_TRUE(second) << second.error().Message();
  tessel::ToolBar* secondBar = second->get();
  EXPECT_GE(mw->clientComposite()->Children()->Index(secondBar), 0) << "made in the composite";

  Owned<tessel::ToolBar> previous = mw->SetToolBar(std::move(*second));
  EXPECT_EQ(previous.get(), first);
  EXPECT_NE(GetParent(previous->Handle()), mw->Handle());
  EXPECT_EQ(previous->Parent(), nullptr);
  EXPECT_EQ(mw->ToolBar(), secondBar);
  EXPECT_EQ(GetParent(secondBar->Handle()), mw->Handle());
  EXPECT_LT(mw->clientComposite()->Children()->Index(secondBar), 0);

  ASSERT_TRUE(secondBar->Actions().Add(openAction()));
  pumpPending();
  EXPECT_EQ(compositeBounds(*mw).Y, secondBar->SizePixels().Height);

  // No tool bar at all: the composite starts at the top again.
  previous = mw->SetToolBar(nullptr);
  EXPECT_EQ(previous.get(), secondBar);
  EXPECT_EQ(mw->ClientBoundsPixels(), nativeClient(*mw));
}

// ---- Showing, fonts and menus ----

TEST(MainWindowFont, AFontReachesBothBars) {
  auto mw = makeMainWindow();
  ASSERT_TRUE(mw);
  auto font = tessel::NewFont("Tahoma", 11, tessel::FontStyle{});
  ASSERT_TRUE(font) << font.error().Message();
  mw->SetFont(*font);
  const HFONT expected = (*font)->handleForDPI(mw->DPI());
  for (HWND bar : {mw->ToolBar()->Handle(), mw->StatusBar()->Handle()})
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)), expected);
}

TEST(MainWindowMenu, TheMenuBarShowsTheActionsAndDisposingTheWindowDisposesOfIt) {
  auto mw = makeMainWindow();
  ASSERT_TRUE(mw);
  tessel::Menu* menu = mw->Menu();
  auto open = openAction();
  auto image = tessel::newBitmap({16, 16}, true, 96);
  ASSERT_TRUE(image) << image.error().Message();
  ASSERT_TRUE(open->SetImage(*image));
  menu->setGetDPI([] { return 96; });
  ASSERT_TRUE(menu->Actions().Add(open));
  EXPECT_EQ(GetMenuItemCount(GetMenu(mw->Handle())), 1);
  // The width of the item's bitmap as the menu holds it.
  auto itemBitmapWidth = [&] {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    EXPECT_TRUE(GetMenuItemInfoW(menu->handle(), 0, TRUE, &info));
    BITMAP bitmap{};
    return GetObjectW(info.hbmpItem, sizeof bitmap, &bitmap) ? bitmap.bmWidth : 0;
  };
  EXPECT_EQ(itemBitmapWidth(), 16);
  // A pop-up of the menu bar opening refreshes the item images for the window, here at 144 dpi.
  menu->setGetDPI([] { return 144; });
  SendMessageW(mw->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu->handle()), 0);
  EXPECT_EQ(itemBitmapWidth(), 24);

  tessel::ToolBar* toolBar = mw->ToolBar();
  tessel::StatusBar* statusBar = mw->StatusBar();
  ASSERT_TRUE(toolBar && statusBar);
  mw->Dispose();
  EXPECT_TRUE(menu->IsDisposed()) << "the menu bar goes with the window";
  EXPECT_EQ(mw->Menu(), menu) << "the object stays for those who point to it";
  EXPECT_EQ(menu->Actions().Len(), 0);
  EXPECT_FALSE(toolBar->Handle()) << "the bars go with the window";
  EXPECT_FALSE(statusBar->Handle());
  EXPECT_EQ(mw->ToolBar(), toolBar) << "and no new ones come for a window that is gone";
}

TEST(MainWindowMenu, TheActionsOfADestroyedWindowsMenusCanStillChange) {
  // However the window goes, its menus must not keep native handles the system destroyed with it.
  for (bool byDispose : {true, false}) {
    SCOPED_TRACE(byDispose ? "Dispose" : "DestroyWindow");
    auto mw = makeMainWindow();
    ASSERT_TRUE(mw);
    auto open = openAction();
    auto save = tessel::Action::New();
    ASSERT_TRUE(save->SetText("Save"));
    auto submenu = tessel::newPopupMenu();
    ASSERT_TRUE(submenu);
    ASSERT_TRUE((*submenu)->Actions().Add(save));
    auto file = tessel::Action::NewWithMenu("File", *submenu);
    ASSERT_TRUE(mw->Menu()->Actions().Add(open));
    ASSERT_TRUE(mw->Menu()->Actions().Add(file));
    HMENU bar = mw->Menu()->handle();
    HMENU sub = (*submenu)->handle();

    if (byDispose)
      mw->Dispose();
    else
      DestroyWindow(mw->Handle());
    EXPECT_FALSE(mw->Handle());
    EXPECT_TRUE(mw->Menu()->IsDisposed());
    EXPECT_TRUE((*submenu)->IsDisposed()) << "the submenu went with its action";
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(sub));

    for (const auto& action : {open, save, file}) {
      auto renamed = action->SetText("다시");
      EXPECT_TRUE(renamed) << (renamed ? "" : renamed.error().Message());
      EXPECT_EQ(action->Text(), "다시");
    }
  }
}

// ---- Shortcuts of the menu bar's actions ----

// Holds keys down in this thread's key state, as GetKeyState reads it, until destroyed.
class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_);
    BYTE held[256];
    std::copy(std::begin(saved_), std::end(saved_), held);
    for (int key : keys) held[key] = 0x80;
    SetKeyboardState(held);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256] = {};
};

// A main window with a line edit for the keys and an action "Save" with a
// shortcut whose triggers are counted; the test puts the action in a menu.
struct ShortcutWindow {
  Owned<MainWindow> window;
  Owned<tessel::LineEdit> edit;
  std::shared_ptr<tessel::Action> save;
  Counter triggered;
};

// Makes `out` for `shortcut`; a failed step fails the test.
void makeShortcutWindow(tessel::Shortcut shortcut, ShortcutWindow& out) {
  out.window = makeMainWindow();
  ASSERT_TRUE(out.window);
  ASSERT_TRUE(out.window->SetLayout(tessel::NewVBoxLayout()));
  auto edit = tessel::NewLineEdit(out.window->clientComposite());
  ASSERT_TRUE(edit);
  out.edit = std::move(*edit);
  out.save = tessel::Action::New();
  ASSERT_TRUE(out.save->SetText("Save"));
  ASSERT_TRUE(out.save->SetShortcut(shortcut));
  out.save->Triggered().Attach(out.triggered.handler());
}

TEST(MainWindowMenu, AShortcutOfAMenuActionFiresOnceThroughTheMessageLoopUnlessHiddenOrDisabled) {
  enum class Place { MenuBar, Submenu, Nowhere };
  struct Case {
    const char* name;
    Place place;
    bool visible;
    bool enabled;
    bool withShift;
    bool alt;  // Alt+S instead of Ctrl+S: the system sends it as WM_SYSKEYDOWN
    int expected;
  } cases[] = {
      {"in the menu bar", Place::MenuBar, true, true, false, false, 1},
      {"in a submenu", Place::Submenu, true, true, false, false, 1},
      {"hidden", Place::MenuBar, false, true, false, false, 0},
      {"disabled", Place::MenuBar, true, false, false, false, 0},
      {"an extra modifier held", Place::MenuBar, true, true, true, false, 0},
      {"in no menu of the window", Place::Nowhere, true, true, false, false, 0},
      {"with Alt", Place::MenuBar, true, true, false, true, 1},
      {"with Alt in a submenu", Place::Submenu, true, true, false, true, 1},
      {"with Alt and an extra modifier held", Place::MenuBar, true, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortcutWindow fixture;
    ASSERT_NO_FATAL_FAILURE(
        makeShortcutWindow({c.alt ? tessel::Modifiers::Alt : tessel::Modifiers::Control, tessel::Key::S}, fixture));
    auto& [mw, edit, save, triggered] = fixture;
    const int modifierKey = c.alt ? VK_MENU : VK_CONTROL;
    if (c.place == Place::MenuBar) ASSERT_TRUE(mw->Menu()->Actions().Add(save));
    if (c.place == Place::Submenu) {
      auto submenu = tessel::newPopupMenu();
      ASSERT_TRUE(submenu);
      ASSERT_TRUE((*submenu)->Actions().Add(save));
      ASSERT_TRUE(mw->Menu()->Actions().Add(tessel::Action::NewWithMenu("File", *submenu)));
    }
    ASSERT_TRUE(save->SetVisible(c.visible));
    ASSERT_TRUE(save->SetEnabled(c.enabled));

    // The key to the focused field, taken from the queue by the window's own loop; then the window closes.
    {
      HeldKeys held = c.withShift ? HeldKeys{modifierKey, VK_SHIFT} : HeldKeys{modifierKey};
      // Bit 29 of a system key-down says that Alt is down.
      if (c.alt)
        PostMessageW(edit->Handle(), WM_SYSKEYDOWN, 'S', 0x20000001);
      else
        PostMessageW(edit->Handle(), WM_KEYDOWN, 'S', 1);
      PostMessageW(mw->Handle(), WM_CLOSE, 0, 0);
      EXPECT_EQ(runGuarded(*mw), 0);
    }
    EXPECT_EQ(triggered.count, c.expected);
    (void)mw->Menu()->Actions().Clear();
  }
}

// Counts the WM_SYSCHAR messages that reach the windows it watches, and keeps
// them from the system (no mnemonic, no beep). A WM_APP to a watched window
// posts WM_CLOSE to it: posted behind a key-down, it closes only after every
// character that key produced. One at a time.
class SysCharSpy {
 public:
  explicit SysCharSpy(std::initializer_list<HWND> windows) {
    current_ = this;
    for (HWND hwnd : windows)
      watched_.emplace_back(hwnd, reinterpret_cast<WNDPROC>(
                                      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc))));
  }
  ~SysCharSpy() { current_ = nullptr; }
  SysCharSpy(const SysCharSpy&) = delete;
  SysCharSpy& operator=(const SysCharSpy&) = delete;

  int sysChars = 0;

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = nullptr;
    for (const auto& [window, original] : current_->watched_)
      if (window == hwnd) previous = original;
    if (msg == WM_SYSCHAR) {
      ++current_->sysChars;
      return 0;
    }
    if (msg == WM_APP) {
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
  }

  static inline SysCharSpy* current_ = nullptr;
  std::vector<std::pair<HWND, WNDPROC>> watched_;
};

TEST(MainWindowMenu, AnAltShortcutThatFiredLeavesNoCharacterForTheSystem) {
  struct Case {
    const char* name;
    bool enabled;
    int fired;
    int sysChars;  // what reached the window procedures (and would reach the system)
  } cases[] = {
      {"the shortcut fires: its key goes no further", true, 1, 0},
      {"a disabled action: the key is the system's", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortcutWindow fixture;
    ASSERT_NO_FATAL_FAILURE(makeShortcutWindow({tessel::Modifiers::Alt, tessel::Key::S}, fixture));
    auto& [mw, edit, save, triggered] = fixture;
    ASSERT_TRUE(save->SetEnabled(c.enabled));
    // A menu of the bar whose mnemonic is the shortcut's letter: the character would open it.
    auto submenu = tessel::newPopupMenu();
    ASSERT_TRUE(submenu);
    ASSERT_TRUE((*submenu)->Actions().Add(save));
    ASSERT_TRUE(mw->Menu()->Actions().Add(tessel::Action::NewWithMenu("&Settings", *submenu)));

    {
      SysCharSpy spy{mw->Handle(), edit->Handle()};
      HeldKeys held{VK_MENU};
      // Alt+S as the keyboard sends it: the scan code, and bit 29 for Alt.
      const LPARAM lParam = 0x20000001 | (static_cast<LPARAM>(MapVirtualKeyW('S', MAPVK_VK_TO_VSC)) << 16);
      PostMessageW(edit->Handle(), WM_SYSKEYDOWN, 'S', lParam);
      PostMessageW(mw->Handle(), WM_APP, 0, 0);
      EXPECT_EQ(runGuarded(*mw), 0);
      EXPECT_EQ(spy.sysChars, c.sysChars);
    }
    EXPECT_EQ(triggered.count, c.fired);
    (void)mw->Menu()->Actions().Clear();
  }
}

// ---- Context menus ----

// Picks the item at `position` of the pop-up menu that is open on this
// thread, with the keys a user presses (Down once per item, then Enter);
// after a second without a menu it gives up with EndMenu.
class MenuPicker {
 public:
  explicit MenuPicker(int position) : position_(position) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &MenuPicker::tick);
  }
  ~MenuPicker() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool sawMenu = false;

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    MenuPicker* self = current_;
    if (!self) return;
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu && IsWindowVisible(menu) && !self->sawMenu) {
      self->sawMenu = true;
      for (int i = 0; i <= self->position_; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
      PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
    } else if (!self->sawMenu && ++self->ticks_ > 20) {
      EndMenu();
    }
  }

  static inline MenuPicker* current_ = nullptr;
  int position_;
  int ticks_ = 0;
  UINT_PTR timer_ = 0;
};

std::wstring menuItemText(HMENU menu, int position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
  return text;
}

TEST(MainWindowMenu, AContextMenuShowsTheActionsAndItsCommandReachesTheAction) {
  auto mw = makeShownMainWindow();
  ASSERT_TRUE(mw);
  auto menu = tessel::newPopupMenu();
  ASSERT_TRUE(menu);
  auto open = openAction();
  auto hidden = tessel::Action::New();
  ASSERT_TRUE(hidden->SetText("Hidden"));
  ASSERT_TRUE(hidden->SetVisible(false));
  auto save = tessel::Action::New();
  ASSERT_TRUE(save->SetText("Save"));
  ASSERT_TRUE(save->SetShortcut({tessel::Modifiers::Control, tessel::Key::S}));
  for (const auto& action : {open, hidden, save}) ASSERT_TRUE((*menu)->Actions().Add(action));
  Counter opened, saved;
  open->Triggered().Attach(opened.handler());
  save->Triggered().Attach(saved.handler());
  tessel::Composite* composite = mw->clientComposite();
  composite->SetContextMenu(*menu);
  EXPECT_EQ(mw->ContextMenu(), static_cast<tessel::PopupMenu*>(menu->get())) << "a form's menu is its composite's";

  HMENU handle = (*menu)->Handle();
  ASSERT_EQ(GetMenuItemCount(handle), 2) << "the visible actions";
  EXPECT_EQ(menuItemText(handle, 0), L"Open");
  EXPECT_EQ(menuItemText(handle, 1), L"Save\tCtrl+S");

  {
    // From the keyboard ((-1, -1)): the menu opens at the composite's centre; the second item is picked.
    MenuPicker picker(1);
    EXPECT_EQ(SendMessageW(composite->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(composite->Handle()),
                           MAKELPARAM(-1, -1)),
              0);
    EXPECT_TRUE(picker.sawMenu) << "the menu was shown";
  }
  pumpUntil([&] { return saved.count > 0; }, 2000);
  EXPECT_EQ(saved.count, 1);
  EXPECT_EQ(opened.count, 0);

  mw->Dispose();
  EXPECT_TRUE((*menu)->IsDisposed()) << "the window disposes of its context menu";
}

}  // namespace
