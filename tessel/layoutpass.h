// One layout pass over a snapshot tree (layoutTree), run on a worker pool.
//
// Phases: first the effective minimum of every item is computed bottom-up
// into the context's cache (one task), then every container is laid out by a
// task of its own, which gives each child its new size and starts the tasks
// of the child containers, so sibling subtrees run concurrently. A
// container's result is recorded before its children's tasks start, hence
// always before its descendants' results. When the last task ends the pass
// hands the results to `done`, on that task's worker.
//
// Cancelling is cooperative: every task checks the pass's cancel flag at
// each container boundary (before and after laying a container out, and
// before each child), so a superseded pass stops within one container's
// PerformLayout and never calls `done`.
//
// Ownership: the pass keeps the item tree alive until its last task ends,
// also after it was cancelled. Items are touched only by the pass's tasks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tessel/layoutitem.h"
#include "tessel/layoutresult.h"
#include "tessel/stopwatch.h"
#include "tessel/workerpool.h"

namespace tessel {

using LayoutPassDone = std::function<void(std::vector<LayoutResult>)>;

class LayoutPass : public std::enable_shared_from_this<LayoutPass> {
 public:
  LayoutPass(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
             std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done);

  // Closes the cancel signal: remaining tasks return at their next container boundary.
  void Cancel() noexcept { cancelled.store(true, std::memory_order_relaxed); }
  bool Cancelled() const noexcept { return cancelled.load(std::memory_order_relaxed); }

 private:
  friend std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem>, Size, WorkerPool&,
                                                std::shared_ptr<tessel::stopwatch>, LayoutPassDone);
  void run();
  bool populateMinSizeCache(LayoutItem& item);
  void layoutSubtree(ContainerLayoutItem& container, Size size);
  void runSubtree(ContainerLayoutItem& container, Size size);
  void subtreeFinished();

  const std::shared_ptr<ContainerLayoutItem> root;
  const Size size;
  WorkerPool& pool;
  const std::shared_ptr<tessel::stopwatch> watch;
  const LayoutPassDone done;
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> outstanding{0};  // subtree tasks started and not finished
  std::mutex resultsMutex;
  std::vector<LayoutResult> results;  // under resultsMutex
};

// Starts a pass over root with the client size `size` on pool; `done`
// receives the results unless the pass is cancelled first. watch may be null.
std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done);

}  // namespace tessel
