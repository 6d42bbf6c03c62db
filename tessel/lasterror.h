// The error value for a failed system call, from the thread's last-error code.
#pragma once

#include <string_view>

#include "tessel/error.h"

namespace tessel {

// "function" when the last error is 0, else "function: Error <code>".
// Call it right after the failing call, before anything else can reset the code.
Error lastError(std::string_view function);

}  // namespace tessel
