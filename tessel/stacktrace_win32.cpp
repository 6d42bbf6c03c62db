/*
 * Lists the calling thread's frames, at most 62, one numbered line each, naming the module file
 * that holds each return address and the offset into it.
 */
#include "tessel/stacktrace.h"

#include <cstdio>

#include "sysbind/win32.h"

namespace tessel {

// Frames as module-relative addresses ("downloader.exe+0x1a2b"), which
// addr2line turns into source lines; the program carries no symbol reader.
std::string CaptureStackText(int skip) {
  void* frames[62];
  // Skipping skip + 1 frames also drops this function's own, so with skip 0 line #0 is the caller.
  USHORT count = RtlCaptureStackBackTrace(static_cast<DWORD>(skip + 1), 62, frames, nullptr);
  std::string text;
  for (USHORT i = 0; i < count; ++i) {
    HMODULE module = nullptr;
    char line[400];
    // FROM_ADDRESS makes the frame address the lookup key; the module's reference count is left as
    // it is.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module) &&
        module) {
      char path[MAX_PATH] = "?";
      GetModuleFileNameA(module, path, MAX_PATH);
      const char* name = path;
      // Only the file name after the last slash or backslash is kept.
      for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
      std::snprintf(line, sizeof line, "#%u %s+0x%llx\n", i, name,
                    static_cast<unsigned long long>(static_cast<char*>(frames[i]) - reinterpret_cast<char*>(module)));
    } else {
      // An address in no module is printed bare.
      std::snprintf(line, sizeof line, "#%u %p\n", i, frames[i]);
    }
    text += line;
  }
  return text;
}

}  // namespace tessel
