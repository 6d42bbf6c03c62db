/*
 * Turns the thread's last system error code into an Error.
 */
#include "tessel/lasterror.h"

#include "sysbind/kernel32.h"

namespace tessel {

Error lastError(std::string_view function) {
  return errorFromCode(function, sysbind::GetLastError());
}

}  // namespace tessel
