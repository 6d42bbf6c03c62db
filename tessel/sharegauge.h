// How many items a container must have below it before a layout pass offers
// its children to a helper, learnt from the shares of earlier passes.
//
// A share pays only when the helper runs beside the pass's own thread soon
// enough: on a two-core virtual machine a woken helper often lands on the
// pass's own core and runs instead of it, or starts late on the other core,
// or is descheduled in its last claim while the pass waits. Which of these
// happens depends on the machine and its load, so the pass measures every
// share (tessel/layoutpass.cpp) and reports whether it paid; a share that
// did not doubles the size asked for, one that did lowers it. After losses
// the size comes back to the start value only slowly (the more losses in a
// row, the more declined containers it takes), so a busy machine costs
// few trial shares.
//
// Thread-safe: any task of a pass may ask and report.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

namespace tessel {

class ShareGauge {
 public:
  // floorItems: the fewest items ever shared; startItems: the size asked for
  // until shares tell otherwise; ceilingItems: the most asked after losses.
  // The defaults are measured on the two-core machine of
  // docs/benchmarks/layout.md: a helper on the other core starts about 50 µs
  // after it is woken, so a share pays only for a phase of more than about
  // 110 µs on one worker, which the cheapest per-item phase (the minimums of
  // a form, about 0.06 µs an item) reaches at about 2,000 items.
  explicit ShareGauge(std::size_t floorItems = 256, std::size_t startItems = 2048,
                      std::size_t ceilingItems = std::size_t{1} << 22);
  ShareGauge(const ShareGauge&) = delete;
  ShareGauge& operator=(const ShareGauge&) = delete;


  // The fewest items below a container for its children to be shared now.
  std::size_t MinItems() const noexcept { return minItems.load(std::memory_order_relaxed); }
  // The fewest items below a container for it to count as declined (see Declined).
  std::size_t FloorItems() const noexcept { return floorItems; }
  // A container with at least FloorItems but fewer than MinItems items below was not shared.
  void Declined();
  // A share has finished; paid: the pass was faster for it.
  void Record(bool paid);

 private:
  static constexpr std::size_t declinesBeforeEasing = 64;  // doubled for each further loss in a row
  static constexpr int mostLossesCounted = 8;

  const std::size_t floorItems;
  const std::size_t startItems;
  const std::size_t ceilingItems;
  std::atomic<std::size_t> minItems;
  std::mutex mutex;            // held to change minItems with the counts below
  int lossesInARow = 0;        // under mutex
  std::size_t declines = 0;    // under mutex: declined containers since minItems last changed
};

}  // namespace tessel
