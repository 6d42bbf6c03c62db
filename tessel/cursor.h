// Cursors: what a window shows under the mouse (the window base keeps one and
// sets it on WM_SETCURSOR). Stock cursors belong to the system.
//
// Threads: the user-interface thread only.
#pragma once

#include <memory>

#include "sysbind/win32.h"
#include "tessel/result.h"

namespace tessel {

class Cursor {
 public:
  virtual ~Cursor() = default;
  // Releases the native cursor, if the cursor owns one.
  virtual void Dispose() = 0;
  virtual HCURSOR handle() const = 0;
};

// One of the system's cursors; disposing of it releases nothing.
class stockCursor final : public Cursor {
 public:
  explicit stockCursor(HCURSOR handle) : hCursor_(handle) {}
  void Dispose() override {}
  HCURSOR handle() const override { return hCursor_; }

 private:
  HCURSOR hCursor_;
};

// The system cursor with that identifier (IDC_ARROW, IDC_WAIT, ...); fails
// as lastError("LoadCursor") when the system has none.
Result<std::shared_ptr<Cursor>> NewStockCursor(LPCWSTR id);

// The system's cursors by name.
Result<std::shared_ptr<Cursor>> CursorAppStarting();
Result<std::shared_ptr<Cursor>> CursorArrow();
Result<std::shared_ptr<Cursor>> CursorCross();
Result<std::shared_ptr<Cursor>> CursorHand();
Result<std::shared_ptr<Cursor>> CursorHelp();
Result<std::shared_ptr<Cursor>> CursorIBeam();
Result<std::shared_ptr<Cursor>> CursorNo();
Result<std::shared_ptr<Cursor>> CursorSizeAll();
Result<std::shared_ptr<Cursor>> CursorSizeNESW();
Result<std::shared_ptr<Cursor>> CursorSizeNS();
Result<std::shared_ptr<Cursor>> CursorSizeNWSE();
Result<std::shared_ptr<Cursor>> CursorSizeWE();
Result<std::shared_ptr<Cursor>> CursorUpArrow();
Result<std::shared_ptr<Cursor>> CursorWait();

}  // namespace tessel
