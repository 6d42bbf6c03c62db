// The radio group around an exclusive action: the run of exclusive actions in
// a list, bounded by the nearest non-exclusive action on each side. Menus
// check one item of the group and clear the others.
//
// Threads: user-interface thread only, like the list.
#pragma once

#include "tessel/actionlist.h"

namespace tessel {

// An inclusive range of positions.
struct PositionRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const PositionRange&, const PositionRange&) = default;
};

// The group around the exclusive action at `index`, in list positions (hidden
// actions included): from the nearest non-exclusive action before it, or the
// list's start, to the nearest non-exclusive action after it, or the list's end.
PositionRange radioRange(const ActionList& actions, int index);

// The item positions (visible actions only) that a list range covers. A hidden
// bound has no item, so the range narrows to the nearest items inside it; the
// result is empty (last < first) when no action of the range is visible.
PositionRange itemRange(const ActionList& actions, PositionRange listRange);

}  // namespace tessel
