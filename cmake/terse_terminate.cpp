// The terminate handler of the programs users get. It says what the C++
// library's verbose handler says when an exception escapes (the exception's
// type and its what()), but names the type as the compiler spells it
// ("St13runtime_error") instead of demangling it: the library's demangler is
// 45 KB in each of the downloader and the archiver it carries. The release
// link puts it in place of the library's handler (terse_terminate.cmake).
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

extern "C" [[noreturn]] void tessel_terse_terminate() {
  // A throw from what() below ends up here again: say so and stop.
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
  try {
    throw;
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "  what():  %s\n", exception.what());
  } catch (...) {
  }
  std::abort();
}
