#include "tessel/cursor.h"

#include "sysbind/user32.h"
#include "tessel/lasterror.h"

namespace tessel {

Result<std::shared_ptr<Cursor>> NewStockCursor(LPCWSTR id) {
  HCURSOR handle = sysbind::LoadCursor(nullptr, id);
  if (!handle) return lastError("LoadCursor");
  return std::shared_ptr<Cursor>(std::make_shared<stockCursor>(handle));
}

}  // namespace tessel
