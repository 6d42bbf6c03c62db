// A lock for critical sections of a few memory operations, taken by several
// threads at once. A std::mutex puts a thread that finds it held to sleep in
// the kernel; waking it again costs tens of microseconds on a virtual
// machine, far more than such a section, so a waiter here spins briefly and
// then only yields its time slice. Never hold it while computing or waiting.
#pragma once

#include <atomic>
#include <thread>

namespace tessel {

class SpinLock {
 public:
  void lock() noexcept {
    for (int spins = 0;; ++spins) {
      // Test before exchanging: a waiter then reads a shared cache line instead of taking it over.
      if (!held.load(std::memory_order_relaxed) && !held.exchange(true, std::memory_order_acquire)) return;
      if (spins < spinsBeforeYield)
        relax();
      else
        std::this_thread::yield();
    }
  }
  bool try_lock() noexcept {
    return !held.load(std::memory_order_relaxed) && !held.exchange(true, std::memory_order_acquire);
  }
  void unlock() noexcept { held.store(false, std::memory_order_release); }

 private:
  static constexpr int spinsBeforeYield = 64;

  static void relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::atomic<bool> held{false};
};

}  // namespace tessel
