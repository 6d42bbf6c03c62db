#include "tessel/radiorange.h"

namespace tessel {

PositionRange radioRange(const ActionList& actions, int index) {
  PositionRange range{index, index};
  while (range.first > 0 && actions.At(range.first)->Exclusive()) --range.first;
  while (range.last < actions.Len() - 1 && actions.At(range.last)->Exclusive()) ++range.last;
  return range;
}

PositionRange itemRange(const ActionList& actions, PositionRange listRange) {
  // A hidden first bound's count of visible actions before it is already the
  // position of the next item; a hidden last bound steps back to the item before it.
  const int first = actions.indexInObserver(*actions.At(listRange.first));
  int last = actions.indexInObserver(*actions.At(listRange.last));
  if (!actions.At(listRange.last)->Visible()) --last;
  return {first, last};
}

}  // namespace tessel
