// The status bar under Wine: visibility from the item count, the parts the
// control receives, texts and tool tips per part, and part clicks.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tessel/dpi.h"
#include "tessel/statusbar.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;
using tessel::StatusBar;
using tessel::StatusBarItem;

// A status bar in a composite of a top-level window.
struct BarFixture {
  // Members are initialized in declaration order, so the window exists before the composite and
  // both exist before the constructor makes the bar.
  Owned<TestWindow> window = makeTopWindow();
  Owned<tessel::Composite> composite = makeComposite(window.get());
  Owned<StatusBar> bar;

  BarFixture() {
    auto made = tessel::NewStatusBar(composite.get());
    // EXPECT rather than ASSERT because a constructor cannot return from the test; each test
    // asserts f.bar itself.
    EXPECT_TRUE(made) << made.error().Message();
    if (made) bar = std::move(*made);
  }
  HWND hwnd() const { return bar->Handle(); }
  // The parts' right edges as the control reports them.
  std::vector<int> edges() const {
    int buffer[16]{};
    // SB_GETPARTS fills at most 16 edges and returns the part count, which bounds the copied
    // range.
    const auto count = static_cast<int>(SendMessageW(hwnd(), SB_GETPARTS, 16, reinterpret_cast<LPARAM>(buffer)));
    return {buffer, buffer + count};
  }
  std::wstring text(int part) const {
    wchar_t buffer[128]{};
    // The part index goes in wParam and the text is written into the local buffer.
    SendMessageW(hwnd(), SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // Sends a part click the way the control reports it, through the parent's notification forwarding.
  void click(DWORD_PTR part) const {
    NMMOUSE notice{};
    notice.hdr.hwndFrom = hwnd();
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd()));
    notice.hdr.code = static_cast<UINT>(NM_CLICK);
    notice.dwItemSpec = part;
    // The notification goes to the composite, the bar's parent, as the control itself would send
    // it, so the test goes through the parent's forwarding to the bar.
    SendMessageW(composite->Handle(), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
  }
};

std::shared_ptr<StatusBarItem> item(std::int64_t width, std::string text = {}) {
  auto made = std::make_shared<StatusBarItem>();
  // Setter failures are reported through EXPECT, but the item is returned either way.
  EXPECT_TRUE(made->SetWidth(width));
  EXPECT_TRUE(made->SetText(std::move(text)));
  return made;
}

// Counts the messages of one kind sent to a window of this thread.
class SentMessageCounter {
 public:
  SentMessageCounter(HWND hwnd, UINT msg) {
    target_ = hwnd;
    msg_ = msg;
    count_ = 0;
    // A WH_CALLWNDPROC hook on the current thread sees each message sent to this thread's windows
    // before the window procedure runs.
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &SentMessageCounter::proc, nullptr, GetCurrentThreadId());
  }
  ~SentMessageCounter() { UnhookWindowsHookEx(hook_); }
  int count() const { return count_; }

 private:
  static LRESULT CALLBACK proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Only HC_ACTION calls carry a message; the chain is always continued so that other hooks
    // still run.
    if (code == HC_ACTION && sent->hwnd == target_ && sent->message == msg_) ++count_;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The target, message and count are static because the hook procedure has no instance pointer;
  // each new counter resets them, so only one counter can be active at a time.
  static inline HWND target_ = nullptr;
  static inline UINT msg_ = 0;
  static inline int count_ = 0;
  HHOOK hook_ = nullptr;
};

// ---- Visibility and layout ----

TEST(StatusBarVisibility, TheBarShowsExactlyWhileItHasItems) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  EXPECT_FALSE(IsWindowVisible(f.hwnd())) << "created hidden";
  auto first = item(100);
  ASSERT_TRUE(f.bar->Items().Add(first));
  EXPECT_TRUE(IsWindowVisible(f.hwnd()));
  ASSERT_TRUE(f.bar->Items().Add(item(50)));
  // Removing one of two items leaves one, so the bar stays visible until RemoveAt(0) empties the
  // list.
  ASSERT_TRUE(f.bar->Items().Remove(*first));
  EXPECT_TRUE(IsWindowVisible(f.hwnd()));
  EXPECT_EQ(first->Bar(), nullptr) << "a removed item is detached";
  ASSERT_TRUE(f.bar->Items().RemoveAt(0));
  EXPECT_FALSE(IsWindowVisible(f.hwnd()));
}

TEST(StatusBarVisibility, TheLayoutItemTakesNoSpace) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto layoutItem = f.bar->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(f.bar->DPI()));
  ASSERT_TRUE(layoutItem);
  EXPECT_EQ(layoutItem->LayoutFlags(), 0);
  ASSERT_TRUE(layoutItem->AsIdealSizer());
  EXPECT_EQ(layoutItem->AsIdealSizer()->IdealSize(), tessel::Size{});
}

// ---- Parts, texts and tool tips ----

TEST(StatusBarParts, OnePartSpansTheBarAndSeveralEndAtTheirSum) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  ASSERT_TRUE(f.bar->Items().Add(item(100)));
  // A single part reports -1 as its edge, meaning it reaches the bar's right border.
  EXPECT_EQ(f.edges(), std::vector<int>{-1});

  ASSERT_TRUE(f.bar->Items().Add(item(50)));
  const int dpi = static_cast<int>(GetDpiForWindow(f.hwnd()));
  // The expected edges are the item widths passed through IntFrom96DPI at the window's DPI, and
  // the second edge is the running sum of both.
  const int first = static_cast<int>(tessel::IntFrom96DPI(100, dpi));
  EXPECT_EQ(f.edges(), (std::vector<int>{first, first + static_cast<int>(tessel::IntFrom96DPI(50, dpi))}));

  // A new width divides the bar again.
  ASSERT_TRUE(f.bar->Items().At(0)->SetWidth(200));
  EXPECT_EQ(f.edges()[0], static_cast<int>(tessel::IntFrom96DPI(200, dpi)));
}

TEST(StatusBarParts, TextsReachTheirPartsInKorean) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  ASSERT_TRUE(f.bar->Items().Add(item(100, "준비")));
  ASSERT_TRUE(f.bar->Items().Add(item(50, "first")));
  EXPECT_EQ(f.text(0), L"준비");
  EXPECT_EQ(f.text(1), L"first");

  ASSERT_TRUE(f.bar->Items().At(1)->SetText("second"));
  EXPECT_EQ(f.text(1), L"second");
  // Inserting in front moves the texts one part on.
  ASSERT_TRUE(f.bar->Items().Insert(0, item(30, "zero")));
  EXPECT_EQ(f.text(0), L"zero");
  EXPECT_EQ(f.text(2), L"second");
}

TEST(StatusBarToolTips, ADetachedItemStoresAndTheSameTextSendsNothing) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto detached = item(100);
  {
    SentMessageCounter tips(f.hwnd(), SB_SETTIPTEXTW);
    ASSERT_TRUE(detached->SetToolTipText("waiting"));
    EXPECT_EQ(detached->ToolTipText(), "waiting");
    // A detached item keeps the text without sending SB_SETTIPTEXTW.
    EXPECT_EQ(tips.count(), 0);
  }

  ASSERT_TRUE(f.bar->Items().Add(detached));
  SentMessageCounter tips(f.hwnd(), SB_SETTIPTEXTW);
  ASSERT_TRUE(detached->SetToolTipText("ready"));
  EXPECT_EQ(tips.count(), 1);
  ASSERT_TRUE(detached->SetToolTipText("ready"));
  EXPECT_EQ(tips.count(), 1) << "an unchanged tool tip is not sent again";
}

TEST(StatusBarItems, BadListOperationsFailWithoutChangingTheList) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto shared = item(100, "one");
  ASSERT_TRUE(f.bar->Items().Add(shared));

  BarFixture other;
  ASSERT_TRUE(other.bar);
  EXPECT_FALSE(other.bar->Items().Add(shared)) << "an item belongs to one bar";
  // Index 5 is beyond a one-item list, as is index 3 for RemoveAt.
  EXPECT_FALSE(f.bar->Items().Insert(5, item(10)));
  EXPECT_FALSE(f.bar->Items().Add(nullptr));
  EXPECT_FALSE(f.bar->Items().RemoveAt(3));
  EXPECT_EQ(f.bar->Items().Len(), 1);
  EXPECT_EQ(other.bar->Items().Len(), 0);
  EXPECT_EQ(shared->Bar(), f.bar.get());
}

// ---- Clicks ----

TEST(StatusBarClicks, APartClickPublishesItsItemsEventOnly) {
  BarFixture f;
  ASSERT_TRUE(f.bar);
  auto first = item(100);
  auto second = item(50);
  ASSERT_TRUE(f.bar->Items().Add(first));
  ASSERT_TRUE(f.bar->Items().Add(second));
  Counter firstClicks, secondClicks;
  first->Clicked().Attach(firstClicks.handler());
  second->Clicked().Attach(secondClicks.handler());

  f.click(1);
  EXPECT_EQ(firstClicks.count, 0);
  EXPECT_EQ(secondClicks.count, 1);

  // Outside the list, including the value the control uses for "no part".
  for (DWORD_PTR outside : {DWORD_PTR{2}, static_cast<DWORD_PTR>(-1), DWORD_PTR{SB_SIMPLEID}}) f.click(outside);
  // The outside indices 2, -1 and SB_SIMPLEID reach no item's Clicked event, so both counts stay
  // unchanged.
  EXPECT_EQ(firstClicks.count, 0);
  EXPECT_EQ(secondClicks.count, 1);
}

}  // namespace
