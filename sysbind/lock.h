// A slim reader-writer lock that needs no run-time initialisation, so the
// binding descriptors it guards are ready before any constructor runs.
#pragma once

#include <windows.h>

namespace sysbind {

class SlimLock {
 public:
  constexpr SlimLock() noexcept = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

  void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
  void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace sysbind
