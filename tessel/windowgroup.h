// Window groups: what all windows of one thread share. A group counts the
// thread's bound windows, owns the thread's tool-tip control and its OLE
// initialisation, remembers the thread's active form, and holds the queue
// through which other threads hand work to the thread (Synchronize). OLE is
// initialised when the thread's first user needs it (the taskbar progress
// indicator, the folder dialog, a window that accepts dropped files), not
// with the group: loading it would delay every program's first window.
//
// Lifetime. The first window bound on a thread creates the group; each bound
// window holds one reference. When only ignored references are left (the
// group's own tool tip), the group disposes of its tool tip and OLE and
// leaves the manager; a later window on the thread makes a new group. Groups
// are shared (std::shared_ptr): the manager and every window of the thread
// hold one, so a group stays a valid object while a window still points to it.
//
// Queue. Calls and layouts queued for a window are dropped when the window
// is disposed of, and everything queued is dropped with the group; later ones
// are refused. The wake-up message goes to a window of the group, whose
// procedure runs the queue: so queued work also runs inside loops the program
// did not write (message boxes, menus, moving and sizing the window).
//
// Threads. The manager's map is guarded by a reader-writer lock. Reference
// counts, the tool tip, the active form and OLE are touched on the group's
// thread only. Synchronize and synchronizeLayout may be called from any
// thread; RunSynchronized only by the group's thread (its message loop and
// the window procedure).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "tessel/grouprefs.h"
#include "tessel/result.h"
#include "tessel/syncqueue.h"
#include "tessel/window.h"

namespace tessel {

class Form;
class ToolTip;

class WindowGroup {
 public:
  // Called once when the group is disposed of, with the thread identifier.
  using Completion = std::function<void(std::uint32_t threadID)>;

  // A new group for the calling thread (threadID). Counters start at 0.
  // Use WindowGroupManager::CreateGroup.
  WindowGroup(std::uint32_t threadID, Completion completion);
  ~WindowGroup();
  WindowGroup(const WindowGroup&) = delete;
  WindowGroup& operator=(const WindowGroup&) = delete;

  std::uint32_t ThreadID() const noexcept { return threadID_; }

  // Adds delta references; at refs == ignored the group disposes of itself.
  // Faults: "tessel: add() called on a WindowGroup that has been removed from
  // its manager", "tessel: negative WindowGroup refs counter".
  void Add(int delta);
  // Add(-1).
  void Done() { Add(-1); }
  int Refs() const noexcept { return refs_.Refs(); }
  int Ignored() const noexcept { return refs_.Ignored(); }
  // Whether the group has been disposed of and left its manager.
  bool Removed() const noexcept { return refs_.Removed(); }
  // Initialises OLE (a single-threaded apartment) for the group's thread on
  // the first call; the group's disposal uninitialises it. A failure is not
  // reported: the group then has nothing to uninitialise. The group's thread only.
  void InitializeOle();
  // Whether this group initialised OLE for its thread (and will uninitialise it).
  bool OleInitialized() const noexcept { return oleInit_; }

  // The group's tool tip, made on first use; it does not keep the group alive.
  Result<tessel::ToolTip*> CreateToolTip();
  // The tool tip if it has been made, else null.
  tessel::ToolTip* ToolTip() const noexcept;

  // The form last activated on this thread, or null (the form module sets it).
  tessel::Form* ActiveForm() const noexcept { return activeForm_; }
  void SetActiveForm(tessel::Form* form) noexcept { activeForm_ = form; }

  // Queues f for the window `owner` (0: for the group itself) and wakes the
  // group's thread; f runs there in RunSynchronized. Refused, and f destroyed
  // at once, when the window was disposed of or the group is gone. Any thread.
  bool Synchronize(std::function<void()> f, WindowHandle owner = 0);
  // Keeps result as its form's pending layout, replacing an unapplied one,
  // and wakes the group's thread; refused when the form or the group is gone. Any thread.
  bool synchronizeLayout(formLayoutResult result);
  // Applies the pending layouts, then runs the queued calls in order; what is
  // queued meanwhile waits for the next run. A run inside a queued call (a
  // modal loop it opened) goes on with the next calls in order. The group's thread only.
  void RunSynchronized();
  // Whether no call and no layout is queued (a snapshot).
  bool QueueEmpty() const { return queue_.Empty(); }

  // Lets a window bound on this thread queue calls and layouts.
  void openWindow(WindowHandle window) { queue_.Open(window); }
  // Drops the window's queued calls and layout and refuses later ones (it is being disposed of).
  void closeWindow(WindowHandle window) { queue_.Close(window); }

  // How RunSynchronized applies a form's layout results; the layout
  // application module installs it (until then layouts are dropped).
  static void SetLayoutResultsApplier(SyncQueue::LayoutApplier applier);

 private:
  // Adds delta ignored references (the tool tip's own); may dispose of the group.
  void ignore(int delta);
  // Releases the tool tip and OLE, drops the queue, and leaves the manager.
  void dispose();
  // Posts the wake-up message to the window, or when it is gone to another
  // window of the group; never to the calling thread. Any thread.
  void wake(WindowHandle window);

  GroupRefs refs_;
  const std::uint32_t threadID_;
  Completion completion_;
  Owned<tessel::ToolTip> toolTip_;
  tessel::Form* activeForm_ = nullptr;
  bool oleTried_ = false;  // InitializeOle has run
  bool oleInit_ = false;
  SyncQueue queue_;
};

// The process-wide map from thread to window group.
class WindowGroupManager {
 public:
  // The group of the thread, or null.
  std::shared_ptr<WindowGroup> Group(std::uint32_t threadID) const;
  // The group of the thread (made now if there is none) with one more reference.
  std::shared_ptr<WindowGroup> CreateGroup(std::uint32_t threadID);

 private:
  // The completion of every group: forgets the thread's entry.
  void removeGroup(std::uint32_t threadID);

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::uint32_t, std::shared_ptr<WindowGroup>> groups_;  // under mutex_
};

WindowGroupManager& windowGroupManager();

// Initialises OLE for the calling thread through its window group, which
// uninitialises it with its last window; a thread without windows is left alone.
void initializeOleForCallingThread();

// The active form of the calling thread's group, or null when the thread has none.
Form* activeFormOfCallingThread();

// Lets every untyped event publish tell the calling thread's active form
// (SetActiveFormLookup, event.h), so that layout requests made while events
// are handled gather into one layout. A start-up step installs it; it has an
// effect once forms make themselves active (WindowGroup::SetActiveForm).
void installActiveFormLookup();

}  // namespace tessel
