// Real forms for the tests that run them: the smallest form, made as a pop-up,
// and a watchdog that ends a message loop which does not end by itself.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tessel/formbase.h"
#include "window_fixtures.h"

namespace testing_support {

// The smallest real form.
class PlainForm : public tessel::FormBase {};

// A pop-up by default: with a caption or a sizing border Wine hands the window
// to the (absent) window manager, and every destruction waits for it.
inline tessel::Owned<PlainForm> makeRealForm(DWORD style = WS_POPUP, int width = 400, int height = 300) {
  tessel::Owned<PlainForm> form(new PlainForm());
  initTopLevelWindow(form.get(), style, {40, 40, width, height});
  return form;
}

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

}  // namespace testing_support
