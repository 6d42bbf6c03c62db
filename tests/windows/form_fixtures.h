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

}  // namespace testing_support
