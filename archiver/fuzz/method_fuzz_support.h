// What the method decoders' fuzz targets share: a failed comparison ends the
// run with a message, as libFuzzer expects of a found fault.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace archiver {

[[noreturn]] inline void FuzzFault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

}  // namespace archiver
