#include "tessel/cursor.h"

#include "sysbind/user32.h"
#include "tessel/lasterror.h"

namespace tessel {

Result<SystemCursor> NewSystemCursor(LPCWSTR id) {
  HCURSOR cursor = sysbind::LoadCursor(nullptr, id);
  if (!cursor) return lastError("LoadCursor");
  return SystemCursor(cursor);
}

}  // namespace tessel
