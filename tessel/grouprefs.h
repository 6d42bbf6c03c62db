// The reference counts of a window group: one reference per bound window of
// the thread, and the references that do not keep the group alive (the
// group's own tool-tip window). When the two become equal the group is done.
// Platform-neutral; the window group (windowgroup.h) owns one.
//
// Not thread-safe: touched only on the group's own thread.
#pragma once

namespace tessel {

class GroupRefs {
 public:
  // Adds delta references. Returns true when the group is now done (refs
  // equal the ignored count). Faults once removed, or when refs go negative.
  bool Add(int delta);
  // Adds delta ignored references; returns true when the group is now done.
  // Faults once removed, or when the ignored count goes negative.
  bool Ignore(int delta);
  // Marks the group as gone: every later Add or Ignore is a programming error.
  void MarkRemoved() noexcept { removed_ = true; }

  int Refs() const noexcept { return refs_; }
  int Ignored() const noexcept { return ignored_; }
  bool Removed() const noexcept { return removed_; }

 private:
  int refs_ = 0;
  int ignored_ = 0;
  bool removed_ = false;
};

}  // namespace tessel
