// Owned system handles of the downloader: files, processes and threads, and
// WinHTTP handles, each closed once when its owner goes.
#pragma once

#include "sysbind/kernel32.h"
#include "sysbind/winhttp.h"
#include "sysbind/undef_macros.h"
#include "tessel/result.h"
#include "tessel/uniquehandle.h"

namespace app {

struct FileTraits {
  using Handle = HANDLE;
  static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) noexcept { (void)sysbind::CloseHandle(h); }
};
struct KernelObjectTraits {  // processes and threads: null when absent
  using Handle = HANDLE;
  static Handle invalid() noexcept { return nullptr; }
  static void close(Handle h) noexcept { (void)sysbind::CloseHandle(h); }
};
struct InternetTraits {
  using Handle = HINTERNET;
  static Handle invalid() noexcept { return nullptr; }
  static void close(Handle h) noexcept { (void)sysbind::WinHttpCloseHandle(h); }
};
using File = tessel::UniqueHandle<FileTraits>;
using KernelObject = tessel::UniqueHandle<KernelObjectTraits>;
using Internet = tessel::UniqueHandle<InternetTraits>;

// Writes all of data to file. Error: "WriteFile".
tessel::Result<void> writeAll(HANDLE file, const unsigned char* data, std::size_t size);

}  // namespace app
