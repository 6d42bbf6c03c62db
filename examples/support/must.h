// must(): the examples' one rule for errors. Toolkit operations that can fail
// return a tessel::Result; a step that failed is shown in a message box and
// ends the program with status 1, so the examples read as the window they build.
#pragma once

#include <cstdlib>
#include <utility>

#include "tessel/msgbox.h"
#include "tessel/result.h"

namespace example {

// [must]
// Shows the error and ends the program.
[[noreturn]] inline void fail(const tessel::Error& error) {
  (void)tessel::MsgBox(nullptr, "Tessel example", error.Message(), MB_OK | MB_ICONERROR);
  std::exit(1);
}

// The value of a step that succeeded.
template <typename T>
T must(tessel::Result<T> result) {
  if (!result) fail(result.error());
  return std::move(*result);
}

inline void must(tessel::Result<void> result) {
  if (!result) fail(result.error());
}
// [must]

}  // namespace example
