/*
 * Loads the system's predefined cursors by identifier and wraps each handle in a stockCursor, so
 * callers hold them through the Cursor interface. A failed load comes back as the Result's error
 * instead of a cursor.
 */
#include "tessel/cursor.h"

#include "sysbind/user32.h"
#include "tessel/lasterror.h"

namespace tessel {

Result<std::shared_ptr<Cursor>> NewStockCursor(LPCWSTR id) {
  HCURSOR handle = sysbind::LoadCursor(nullptr, id);
  // A null handle means the load failed; lastError builds the error from the thread's last-error
  // code.
  if (!handle) return lastError("LoadCursor");
  // The explicit shared_ptr<Cursor> converts the derived pointer to the Result's value type.
  return std::shared_ptr<Cursor>(std::make_shared<stockCursor>(handle));
}

// Each call loads the handle anew; nothing here caches a cursor between calls.
Result<std::shared_ptr<Cursor>> CursorAppStarting() { return NewStockCursor(IDC_APPSTARTING); }
Result<std::shared_ptr<Cursor>> CursorArrow() { return NewStockCursor(IDC_ARROW); }
Result<std::shared_ptr<Cursor>> CursorCross() { return NewStockCursor(IDC_CROSS); }
Result<std::shared_ptr<Cursor>> CursorHand() { return NewStockCursor(IDC_HAND); }
Result<std::shared_ptr<Cursor>> CursorHelp() { return NewStockCursor(IDC_HELP); }
Result<std::shared_ptr<Cursor>> CursorIBeam() { return NewStockCursor(IDC_IBEAM); }
Result<std::shared_ptr<Cursor>> CursorNo() { return NewStockCursor(IDC_NO); }
Result<std::shared_ptr<Cursor>> CursorSizeAll() { return NewStockCursor(IDC_SIZEALL); }
Result<std::shared_ptr<Cursor>> CursorSizeNESW() { return NewStockCursor(IDC_SIZENESW); }
Result<std::shared_ptr<Cursor>> CursorSizeNS() { return NewStockCursor(IDC_SIZENS); }
Result<std::shared_ptr<Cursor>> CursorSizeNWSE() { return NewStockCursor(IDC_SIZENWSE); }
Result<std::shared_ptr<Cursor>> CursorSizeWE() { return NewStockCursor(IDC_SIZEWE); }
Result<std::shared_ptr<Cursor>> CursorUpArrow() { return NewStockCursor(IDC_UPARROW); }
Result<std::shared_ptr<Cursor>> CursorWait() { return NewStockCursor(IDC_WAIT); }

}  // namespace tessel
