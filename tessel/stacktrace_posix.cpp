/*
 * Lists the calling thread's frames, at most 64, as backtrace_symbols text, numbered from 0 after
 * the skipped ones.
 */
#include "tessel/stacktrace.h"

#include <execinfo.h>

#include <cstdlib>

namespace tessel {

std::string CaptureStackText(int skip) {
  void* frames[64];
  int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  std::string text;
  // Starting at skip + 1 also drops this function's own frame, so with skip 0 line #0 is the
  // caller.
  for (int i = skip + 1; i < count; ++i) {
    text += "#" + std::to_string(i - skip - 1) + " ";
    text += symbols ? symbols[i] : "?";
    text += '\n';
  }
  std::free(symbols);
  return text;
}

}  // namespace tessel
