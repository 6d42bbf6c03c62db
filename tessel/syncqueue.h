// The queue through which other threads hand work to a user-interface
// thread: calls in the order they were queued, and the latest finished layout
// of each form. Platform-neutral; each window group owns one (windowgroup.h).
//
// Owners. A call may belong to a window (its handle) or to the queue's group
// (owner 0). A window's calls are accepted while the window is open (from its
// binding to its disposal); closing it drops its queued calls and its pending
// layout, and refuses later ones, so nothing runs against a window that is
// gone. Closing the whole queue (the group is gone) drops and refuses
// everything. A dropped or refused call's closure is destroyed at once, never
// under the lock, so whatever it captured (a promise a worker waits on) goes.
//
// Order. RunSynchronized takes calls one at a time from the queue's front, up
// to the last one queued when it began. A run started inside a call (a modal
// loop that dispatches the wake-up message) goes on from the same front, so
// calls always start in queue order, also across nested runs.
//
// Threads: Synchronize and synchronizeLayout may be called from any thread.
// Open, Close, CloseAll and RunSynchronized are called only by the owning
// user-interface thread. The lock is held only while appending or taking,
// never while a call or a layout application runs, so those may queue more
// work (it waits for the next RunSynchronized).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tessel/layoutperformer.h"

namespace tessel {

class SyncQueue {
 public:
  using Call = std::function<void()>;
  // Applies one form's finished layout on the user-interface thread.
  using LayoutApplier = std::function<void(formLayoutResult&)>;

  // Lets window queue calls and layouts (it was bound).
  void Open(WindowHandle window);
  // Drops window's queued calls and pending layout and refuses later ones.
  void Close(WindowHandle window);
  // Drops everything queued and refuses every later call (the group is gone).
  void CloseAll();

  // Appends a call for owner (0: the group itself); it runs after every call
  // queued before it. False when owner is closed: the call is destroyed.
  bool Synchronize(Call call, WindowHandle owner = 0);
  // Keeps result as its form's pending layout, replacing one not yet applied.
  // False when the form is closed: the result is dropped.
  bool synchronizeLayout(formLayoutResult result);

  // Applies the layouts pending now (in no particular order among forms),
  // then runs, in order, the calls queued before it began. When a call
  // raises, the calls after it stay queued and the raised value continues.
  void RunSynchronized(const LayoutApplier& applyLayout);

  // Whether nothing is queued (a snapshot; other threads may queue at once).
  bool Empty() const;
  // An open window to wake the thread through, or 0 when none is open.
  WindowHandle AnyOpenWindow() const;

 private:
  struct Entry {
    std::uint64_t sequence;  // order of queuing
    WindowHandle owner;
    Call call;
  };
  // Whether owner may queue. Under mutex_.
  bool acceptsLocked(WindowHandle owner) const;

  mutable std::mutex mutex_;
  std::deque<Entry> calls_;                                           // under mutex_
  std::unordered_map<WindowHandle, formLayoutResult> layoutsByForm_;  // under mutex_
  std::unordered_set<WindowHandle> open_;                             // under mutex_
  std::uint64_t nextSequence_ = 0;                                    // under mutex_
  bool closed_ = false;                                               // under mutex_
};

}  // namespace tessel
