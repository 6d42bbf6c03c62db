// One item's cached effective minimum for its pass.
//
// Several layout tasks may read and store it at once. A store is rare (once
// per item and pass) and a read is frequent, so instead of a lock the value
// carries a sequence number that is odd while a store is under way: a reader
// copies the value and keeps it only when the number did not change, and
// retries otherwise. Reads from different threads never write, so they do
// not contend; stores of different items never meet.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "tessel/geometry.h"

namespace tessel {

class CachedMinSize {
 public:
  // The stored size, or nothing before the first store.
  std::optional<Size> load() const noexcept {
    for (;;) {
      const std::uint32_t before = sequence.load(std::memory_order_acquire);
      if (before == 0) return std::nullopt;
      if (before & 1u) continue;  // a store is under way
      const Size size{width.load(std::memory_order_relaxed), height.load(std::memory_order_relaxed)};
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence.load(std::memory_order_relaxed) == before) return size;
    }
  }

  // Stores size, replacing an older one.
  void store(Size size) noexcept {
    std::uint32_t current = sequence.load(std::memory_order_relaxed);
    for (;;) {
      if (current & 1u)
        current = sequence.load(std::memory_order_relaxed);  // another store is under way
      else if (sequence.compare_exchange_weak(current, current + 1, std::memory_order_acquire))
        break;
    }
    std::atomic_thread_fence(std::memory_order_release);
    width.store(size.Width, std::memory_order_relaxed);
    height.store(size.Height, std::memory_order_relaxed);
    sequence.store(current + 2, std::memory_order_release);
  }

 private:
  std::atomic<std::uint32_t> sequence{0};  // 0: never stored; odd: a store is under way
  std::atomic<std::int64_t> width{0};
  std::atomic<std::int64_t> height{0};
};

}  // namespace tessel
