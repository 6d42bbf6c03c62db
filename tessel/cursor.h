// Mouse cursors. A window shows its cursor on WM_SETCURSOR; the window does
// not own it (system cursors are shared and never destroyed).
#pragma once

#include "sysbind/win32.h"
#include "tessel/result.h"

namespace tessel {

class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual HCURSOR handle() const = 0;
};

// One of the system's shared cursors (IDC_ARROW, IDC_IBEAM, IDC_WAIT, ...).
class SystemCursor final : public Cursor {
 public:
  HCURSOR handle() const override { return hCursor_; }

 private:
  friend Result<SystemCursor> NewSystemCursor(LPCWSTR id);
  explicit SystemCursor(HCURSOR hCursor) : hCursor_(hCursor) {}
  HCURSOR hCursor_;
};

// The system cursor with that identifier; error "LoadCursor" when it is unknown.
Result<SystemCursor> NewSystemCursor(LPCWSTR id);

}  // namespace tessel
