// One layout pass over a snapshot tree (layoutTree).
//
// Phases: first the effective minimum of every item is computed into the
// context's cache, children before their container; then every container is
// laid out, giving each child its new size before the child's own subtree is
// laid out. A container's result is recorded before any of its children's
// subtrees start, hence always before its descendants' results.
//
// Threads: Run computes the pass on the calling thread (the form's performer
// thread), so a pass on one worker costs no hand-over between threads. With
// a pool of helpers, a container with enough items below it (the gauge's
// MinItems, tessel/sharegauge.h) offers its children to one helper when a
// helper is idle: both claim the children a few at a time (with their
// subtrees) until none are left, and the container waits only for a helper
// that has started; a helper no worker has started by then is taken back
// and never runs. Every share is measured (the work both did in their
// claims against the time the container took) and its outcome reported to
// the gauge, so sharing stops where it does not pay on this machine and
// load. The order guarantees above hold either way.
//
// Cancelling is cooperative: Cancel may be called from any thread, and the
// pass checks it at every container boundary (before and after laying a
// container out, and before each child), so a superseded pass stops within
// one container's PerformLayout and returns nothing.
//
// Ownership: the caller keeps the pass and the item tree alive while Run
// runs; the items are touched only by Run and its helpers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tessel/layoutitem.h"
#include "tessel/layoutresult.h"
#include "tessel/sharegauge.h"
#include "tessel/spinlock.h"
#include "tessel/stopwatch.h"
#include "tessel/workerpool.h"

namespace tessel {

using LayoutPassDone = std::function<void(std::vector<LayoutResult>)>;

class LayoutPass {
 public:
  // helpers may be null: the pass then runs on the calling thread alone. watch may be null.
  // gauge decides which containers are shared and learns from them; null: a gauge of the
  // pass's own with the default sizes (nothing learnt carries over to the next pass).
  LayoutPass(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool* helpers,
             std::shared_ptr<tessel::stopwatch> watch, ShareGauge* gauge = nullptr);
  LayoutPass(const LayoutPass&) = delete;
  LayoutPass& operator=(const LayoutPass&) = delete;

  // Computes the pass on the calling thread: the results, or nothing when it was cancelled.
  std::optional<std::vector<LayoutResult>> Run();

  // Closes the cancel signal: the pass stops at its next container boundary.
  void Cancel() noexcept { cancelled.store(true, std::memory_order_relaxed); }
  bool Cancelled() const noexcept { return cancelled.load(std::memory_order_relaxed); }

 private:
  // mayShare: false when an ancestor was too small to share, and so is everything below it.
  void populate(ContainerLayoutItem& container, bool mayShare);
  void populateChildren(ContainerLayoutItem& container, std::size_t begin, std::size_t end, bool mayShare);
  void layOut(ContainerLayoutItem& container, Size clientSize, bool mayShare);
  void layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end, bool mayShare);
  // Whether the container's children, with everything below them, are to be
  // offered to an idle helper now; mayShareBelow becomes false when the
  // container has too few items below it for any container below to be shared.
  bool worthSharing(const ContainerLayoutItem& container, bool& mayShareBelow) const;
  // Calls work(first, last) for claims covering [0, n), on this thread and on a helper,
  // and tells the gauge whether that paid.
  void shareClaims(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work);

  const std::shared_ptr<ContainerLayoutItem> root;
  const Size size;
  WorkerPool* const helpers;
  const std::shared_ptr<tessel::stopwatch> watch;
  std::unique_ptr<ShareGauge> ownGauge;  // when the caller gave none
  ShareGauge* const gauge;
  std::atomic<bool> cancelled{false};
  SpinLock resultsLock;               // held to append one result
  std::vector<LayoutResult> results;  // under resultsLock
};

// Starts a pass over root with the client size `size` on a worker of pool
// (the pool's other workers help, as gauge decides); `done` receives the
// results on that worker unless the pass is cancelled first. watch and gauge
// may be null; a gauge must outlive the pass.
std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done,
                                       ShareGauge* gauge = nullptr);

}  // namespace tessel
