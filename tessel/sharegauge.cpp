/*
 * Adjusts the share size under one mutex, with minItems atomic so it can be read without the lock.
 * A share that did not pay doubles minItems up to the ceiling, one that paid takes a quarter off
 * down to the floor, and enough declined containers ease a raised value back toward the start.
 */
#include "tessel/sharegauge.h"

#include <algorithm>

namespace tessel {

// The start value is clamped into floor through max(floor, ceiling): with floor 256 and start 100,
// the gauge starts at 256.
ShareGauge::ShareGauge(std::size_t floorItems, std::size_t startItems, std::size_t ceilingItems)
    : floorItems(floorItems),
      startItems(std::clamp(startItems, floorItems, std::max(floorItems, ceilingItems))),
      ceilingItems(std::max(floorItems, ceilingItems)),
      minItems(this->startItems) {}

void ShareGauge::Declined() {
  std::lock_guard lock(mutex);
  const std::size_t current = minItems.load(std::memory_order_relaxed);
  if (current <= startItems) return;  // below the start value only shares that paid lower it
  // With three losses in a row, easing takes 64 << 2 = 256 declines.
  if (++declines < (declinesBeforeEasing << std::max(0, lossesInARow - 1))) return;
  declines = 0;
  minItems.store(std::max(startItems, current / 4 * 3), std::memory_order_relaxed);
}

void ShareGauge::Record(bool paid) {
  std::lock_guard lock(mutex);
  const std::size_t current = minItems.load(std::memory_order_relaxed);
  declines = 0;
  if (paid) {
    lossesInARow = 0;
    minItems.store(std::max(floorItems, current / 4 * 3), std::memory_order_relaxed);
  } else {
    lossesInARow = std::min(lossesInARow + 1, mostLossesCounted);
    minItems.store(std::min(ceilingItems, current * 2), std::memory_order_relaxed);
  }
}

}  // namespace tessel
