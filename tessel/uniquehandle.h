// UniqueHandle: sole ownership of a system handle, closed once when the
// owner goes. Traits give the handle type, the value that means "none" and
// how to close it, so one template serves files, processes, HTTP handles...
//
//   struct FileTraits {
//     using Handle = HANDLE;
//     static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
//     static void close(Handle h) noexcept { CloseHandle(h); }
//   };
#pragma once

#include <utility>

namespace tessel {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept : handle_(Traits::invalid()) {}
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::invalid(); }
  // Gives up ownership without closing.
  Handle release() noexcept { return std::exchange(handle_, Traits::invalid()); }
  // Closes the handle held, if any, and holds another.
  void reset(Handle handle = Traits::invalid()) noexcept {
    if (handle_ != Traits::invalid()) Traits::close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_;
};

}  // namespace tessel
