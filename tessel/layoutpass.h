// One layout pass over a snapshot tree (layoutTree), run on a worker pool.
//
// Phases: first the effective minimum of every item is computed into the
// context's cache, children before their container; then every container is
// laid out, giving each child its new size before the child's own subtree is
// laid out. A container's result is recorded before any of its children's
// subtrees start, hence always before its descendants' results. When the
// last subtree ends, the pass hands the results to `done`, on that worker.
//
// Scheduling: a task works through a container's children itself. When the
// pool has more than one worker and the container has at least 128 items
// below it, the task hands one helper to the pool and both claim the
// children a few at a time (with their subtrees) until none are left; a
// helper no worker has started by the time the task is done is run by the
// task itself and finds nothing to do. So sibling subtrees run concurrently
// when there are cores for them, a pass makes few tasks however many
// containers it has, a single worker pays no task overhead, a late helper
// holds a container up by its last claim at most, and a machine too busy to
// run the other workers makes a pass no slower than one worker would. The
// order guarantees above hold either way.
//
// Cancelling is cooperative: tasks check the pass's cancel flag at every
// container boundary (before and after laying a container out, and before
// each child), so a superseded pass stops within one container's
// PerformLayout and never calls `done`.
//
// Ownership: the pass keeps the item tree alive until its last task ends,
// also after it was cancelled. Items are touched only by the pass's tasks.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tessel/itemmap.h"
#include "tessel/layoutitem.h"
#include "tessel/layoutresult.h"
#include "tessel/spinlock.h"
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
  struct ContainerState;
  class ChildClaims;

  void run();
  std::size_t makeStates(ContainerLayoutItem& container, ContainerState* parent);
  ContainerState& stateOf(const ContainerLayoutItem& container) const;
  void populateSubtree(ContainerState& state);
  void populateChildren(ContainerState& state, std::size_t begin, std::size_t end);
  void populateJoined(ContainerState* state);
  void storeMinSize(const LayoutItem& item);
  // Whether the container's children, with everything below them, are
  // enough work to share with a helper.
  bool worthSharing(const ContainerState& state) const;
  void startComputing();
  void runSubtree(ContainerLayoutItem& container, Size size);
  void layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end);
  void subtreeFinished();

  const std::shared_ptr<ContainerLayoutItem> root;
  const Size size;
  WorkerPool& pool;
  const std::shared_ptr<tessel::stopwatch> watch;
  const LayoutPassDone done;
  // Made before any task starts, then only read (the states' join counts excepted).
  std::deque<ContainerState> states;
  ItemMap<ContainerState*> containerStates;
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> outstanding{0};  // tasks of the computing phase not finished
  SpinLock resultsLock;                     // held to append one result
  std::vector<LayoutResult> results;        // under resultsLock
};

// Starts a pass over root with the client size `size` on pool; `done`
// receives the results unless the pass is cancelled first. watch may be null.
std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done);

}  // namespace tessel
