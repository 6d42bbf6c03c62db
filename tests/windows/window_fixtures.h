// Small windows for the window-core tests: a top-level window, a form double,
// plain and system-control widgets, and a message loop for tests that drive
// windows without a form's own loop.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tessel/composite.h"
#include "tessel/form.h"
#include "tessel/widget.h"
#include "tessel/windowbase.h"
#include "tessel/windowgroup.h"

namespace testing_support {

inline constexpr wchar_t mainWindowClass[] = L"\\o/ Tessel_MainWindow_Class \\o/";
inline constexpr wchar_t customWidgetClass[] = L"\\o/ Tessel_CustomWidget_Class \\o/";

// Makes a DPI other than the screen's testable without touching the Wine prefix.
template <typename Base>
class WithDPI : public Base {
 public:
  int dpiOverride = 0;
  int DPI() const override { return dpiOverride ? dpiOverride : Base::DPI(); }
};

// A plain top-level toolkit window (no form): a pop-up of the main window's class.
class TestWindow : public WithDPI<tessel::WindowBase> {};

// Top-level test windows are shown without activation: Wine then leaves them
// unmanaged, and destroying them does not wait for a window manager that the
// test display does not have.
inline void showWithoutActivating(tessel::Window& window) { ShowWindow(window.Handle(), SW_SHOWNA); }

// Makes the object's native window: a top-level window of the main window's
// class with the style and bounds; a failure fails the test.
inline bool initTopLevelWindow(tessel::Window* window, DWORD style, tessel::Rectangle bounds) {
  tessel::WindowCfg cfg;
  cfg.Window = window;
  cfg.ClassName = mainWindowClass;
  cfg.Style = style;
  cfg.X = static_cast<int>(bounds.X);
  cfg.Y = static_cast<int>(bounds.Y);
  cfg.Width = static_cast<int>(bounds.Width);
  cfg.Height = static_cast<int>(bounds.Height);
  tessel::Result<void> made = tessel::initWindowWithCfg(cfg);
  EXPECT_TRUE(made) << made.error().Message();
  return static_cast<bool>(made);
}

inline tessel::Owned<TestWindow> makeTopWindow(bool visible = true, int width = 400, int height = 300) {
  tessel::Owned<TestWindow> window(new TestWindow());
  if (initTopLevelWindow(window.get(), WS_POPUP, {10, 10, width, height}) && visible) showWithoutActivating(*window);
  return window;
}

// A form double: counts what the window core asks of a form.
class TestForm : public TestWindow, public tessel::Form, public tessel::Dialogish {
 public:
  int startLayoutCalls = 0;
  int scheduleLayoutCalls = 0;
  int eventsInProgress = 0;
  int publishesStarted = 0;
  tessel::Clickable* defaultButton = nullptr;
  tessel::Clickable* cancelButton = nullptr;

  tessel::FormBase* AsFormBase() noexcept override { return nullptr; }
  tessel::Result<void> init() override { return tessel::Ok(); }
  // Shows; runs no loop of its own (tests pump with pumpUntil); closes by WM_CLOSE.
  void Show() override { SetVisible(true); }
  int Run() override { return 0; }
  tessel::Result<void> Close() override {
    SendMessageW(Handle(), WM_CLOSE, 0, 0);
    return tessel::Ok();
  }
  tessel::CloseEvent& Closing() override { return closing.Event(); }
  tessel::Event& Activating() override { return activating.Event(); }
  tessel::Event& Deactivating() override { return deactivating.Event(); }
  tessel::Event& Starting() override { return starting.Event(); }
  tessel::Event& TitleChanged() override { return titleChanged.Event(); }
  tessel::Event& IconChanged() override { return iconChanged.Event(); }
  int inProgressEventCount() const override { return eventsInProgress; }
  bool startLayout() override {
    ++startLayoutCalls;
    return true;
  }
  void scheduleLayout() override { ++scheduleLayoutCalls; }
  void PublishStarted() override {
    ++publishesStarted;
    ++eventsInProgress;
  }
  void PublishFinished() override { --eventsInProgress; }
  tessel::Clickable* DefaultButton() const override { return defaultButton; }
  tessel::Clickable* CancelButton() const override { return cancelButton; }

 private:
  tessel::CloseEventPublisher closing;
  tessel::EventPublisher activating, deactivating, starting, titleChanged, iconChanged;
};

inline tessel::Owned<TestForm> makeForm() {
  tessel::Owned<TestForm> form(new TestForm());
  if (initTopLevelWindow(form.get(), WS_POPUP, {20, 20, 500, 400})) showWithoutActivating(*form);
  return form;
}

// A widget of the toolkit's custom-widget class that logs the messages its object receives.
class TestWidget : public WithDPI<tessel::WidgetBase> {
 public:
  std::vector<UINT> received;
  std::unique_ptr<tessel::LayoutItem> CreateLayoutItem(std::shared_ptr<tessel::LayoutContext>) override {
    return nullptr;
  }
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    received.push_back(msg);
    return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
  }
  bool receivedMessage(UINT msg) const { return std::find(received.begin(), received.end(), msg) != received.end(); }
};

// Creates a widget of type T in parent.
template <typename T = TestWidget>
tessel::Owned<T> makeWidget(tessel::Window* parent, const wchar_t* className = customWidgetClass,
                            DWORD style = WS_VISIBLE | WS_TABSTOP, int width = 80, int height = 24) {
  tessel::Owned<T> widget(new T());
  tessel::Result<void> made = tessel::InitWidget(widget.get(), parent, className, style, 0);
  EXPECT_TRUE(made) << made.error().Message();
  if (made) (void)widget->SetBoundsPixels({0, 0, width, height});
  return widget;
}

inline tessel::Owned<tessel::Composite> makeComposite(tessel::Window* parent) {
  auto composite = tessel::NewComposite(parent);
  EXPECT_TRUE(composite) << composite.error().Message();
  if (!composite) return nullptr;
  (void)(*composite)->SetBoundsPixels({0, 0, 300, 200});
  return std::move(*composite);
}

// The test's message loop: dispatches and runs the group's queue after every
// message, until done() or the timeout; returns done().
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (auto group = tessel::windowGroupManager().Group(GetCurrentThreadId())) group->RunSynchronized();
      if (done()) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Dispatches everything already queued.
inline void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (auto group = tessel::windowGroupManager().Group(GetCurrentThreadId())) group->RunSynchronized();
  }
}

// The colour of pixel (x, y) after the window erased its background into a
// memory bitmap of 400 x 300 pixels.
inline COLORREF erasedPixel(tessel::Window& window, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
  HGDIOBJ old = SelectObject(memory, bitmap);
  EXPECT_EQ(SendMessageW(window.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0), 1);
  COLORREF pixel = GetPixel(memory, x, y);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixel;
}

// A user's hover: moves the pointer onto the middle of target (as hardware
// input, so the window under it gets WM_MOUSEMOVE), waits while messages are
// dispatched until the tool-tip window shows, then moves the pointer to the
// screen's corner again. Whether the tip showed within the timeout.
inline bool hoverShowsTip(HWND target, HWND toolTip, int timeoutMs = 4000) {
  RECT r{};
  GetWindowRect(target, &r);
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  auto movePointer = [](int px, int py) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = px * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = py * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
  };
  movePointer(x - 1, y);
  movePointer(x, y);
  const bool shown = pumpUntil([&] { return IsWindowVisible(toolTip) != FALSE; }, timeoutMs);
  if (!shown) {
    // Why not, for the failure's report: the pointer elsewhere, or another window on top.
    POINT at{};
    GetCursorPos(&at);
    HWND under = WindowFromPoint(POINT{x, y});
    wchar_t underClass[128] = {};
    GetClassNameW(under, underClass, 128);
    DWORD underProcess = 0;
    GetWindowThreadProcessId(under, &underProcess);
    std::fprintf(stderr, "hover: pointer at %ld,%ld for %d,%d; under it %p of class \"%ls\", process %lu (ours %lu)\n",
                 at.x, at.y, x, y, static_cast<void*>(under), underClass, static_cast<unsigned long>(underProcess),
                 static_cast<unsigned long>(GetCurrentProcessId()));
  }
  movePointer(0, 0);
  pumpPending();
  return shown;
}

// Counts the publishes of an event.
struct Counter {
  int count = 0;
  std::function<void()> handler() {
    return [this] { ++count; };
  }
};

// Ends a form's message loop with WM_QUIT (wParam 0xDEAD) if it runs longer
// than allowed, so that a broken loop fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds limit = std::chrono::seconds(5))
      : thread_(GetCurrentThreadId()), worker_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!stop_.wait_for(lock, limit, [this] { return stopped_; })) {
            fired = true;
            PostThreadMessageW(thread_, WM_QUIT, 0xDEAD, 0);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_one();
    worker_.join();
    // A quit message the loop did not see must not end the next test's loop.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  std::atomic<bool> fired{false};

 private:
  DWORD thread_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread worker_;
};

// Runs the form's Run under a watchdog; a fired watchdog fails the test.
inline int runGuarded(tessel::Form& form) {
  Watchdog watchdog;
  const int result = form.Run();
  EXPECT_FALSE(watchdog.fired) << "the message loop did not end by itself";
  return result;
}

// Calls `seen` with every message sent to one window of this thread, before
// its window procedure runs, for as long as it lives.
class SentMessageWatch {
 public:
  SentMessageWatch(HWND window, std::function<void(const CWPSTRUCT&)> seen)
      : window(window), seen(std::move(seen)) {
    current = this;
    hook = SetWindowsHookExW(WH_CALLWNDPROC, &SentMessageWatch::proc, nullptr, GetCurrentThreadId());
  }
  ~SentMessageWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    current = nullptr;
  }
  bool installed() const { return hook != nullptr; }

 private:
  static LRESULT CALLBACK proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current && message->hwnd == current->window) current->seen(*message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline thread_local SentMessageWatch* current = nullptr;
  HWND window;
  std::function<void(const CWPSTRUCT&)> seen;
  HHOOK hook = nullptr;
};

// The messages that make a window visible (WM_SHOWWINDOW showing it, and
// WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW), by name, each with " placed" or
// " unplaced" as `placed` answers when it arrives, before the window procedure.
class ShowingWatch {
 public:
  ShowingWatch(HWND window, std::function<bool()> placed)
      : watch(window, [this, placed = std::move(placed)](const CWPSTRUCT& m) {
          const bool shows = (m.message == WM_SHOWWINDOW && m.wParam) ||
                             (m.message == WM_WINDOWPOSCHANGED &&
                              (reinterpret_cast<const WINDOWPOS*>(m.lParam)->flags & SWP_SHOWWINDOW));
          if (!shows) return;
          seen.push_back(std::string(m.message == WM_SHOWWINDOW ? "WM_SHOWWINDOW" : "WM_WINDOWPOSCHANGED") +
                         (placed() ? " placed" : " unplaced"));
        }) {}
  bool installed() const { return watch.installed(); }

  std::vector<std::string> seen;

 private:
  SentMessageWatch watch;
};

}  // namespace testing_support
