// The handles File and Folder own: a POSIX descriptor or a Windows HANDLE,
// closed once when the owner goes (tessel::UniqueHandle).
#pragma once

#include "tessel/uniquehandle.h"

namespace archiver {

struct NativeHandleTraits {
#ifdef _WIN32
  using Handle = void*;
  static Handle invalid() noexcept { return nullptr; }
#else
  using Handle = int;
  static Handle invalid() noexcept { return -1; }
#endif
  // Closes the handle; false when the system reports a failure (for a file
  // written to, a failure to flush it). Defined in each platform file.
  static bool close(Handle handle) noexcept;
};

using NativeHandle = tessel::UniqueHandle<NativeHandleTraits>;

}  // namespace archiver
