// The queue through which other threads hand work to a user-interface
// thread: calls in the order they were queued, and the latest finished layout
// of each form. Platform-neutral; each window group owns one (windowgroup.h).
//
// Threads: Synchronize and synchronizeLayout may be called from any thread.
// RunSynchronized is called only by the owning user-interface thread. The
// lock is held only while appending or taking, never while a call or a
// layout application runs, so those may queue more work (it waits for the
// next RunSynchronized).
#pragma once

#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "tessel/layoutperformer.h"

namespace tessel {

class SyncQueue {
 public:
  using Call = std::function<void()>;
  // Applies one form's finished layout on the user-interface thread.
  using LayoutApplier = std::function<void(formLayoutResult&)>;

  // Appends a call; it runs after every call queued before it.
  void Synchronize(Call call);
  // Keeps result as its form's pending layout, replacing one not yet applied.
  void synchronizeLayout(formLayoutResult result);

  // Takes everything queued so far, applies the taken layouts (in no
  // particular order among forms), then runs the taken calls in order. When a
  // call raises, the calls after it go back to the front of the queue, in
  // order, and the raised value continues: nothing queued is lost.
  void RunSynchronized(const LayoutApplier& applyLayout);

  // Whether nothing is queued (a snapshot; other threads may queue at once).
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;                                           // under mutex_
  std::unordered_map<WindowHandle, formLayoutResult> layoutsByForm_;  // under mutex_
};

}  // namespace tessel
