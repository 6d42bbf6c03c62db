/*
 * Add and Ignore each move one counter of a window group, fault after removal or below zero, and
 * return true once refs equal ignored.
 */
#include "tessel/grouprefs.h"

#include "tessel/fault.h"

namespace tessel {

bool GroupRefs::Add(int delta) {
  if (removed_) Panic("tessel: add() called on a WindowGroup that has been removed from its manager");
  refs_ += delta;
  if (refs_ < 0) Panic("tessel: negative WindowGroup refs counter");
  // Example: with refs 2 and ignored 1, Add(-1) leaves 1 == 1 and returns true.
  return refs_ == ignored_;
}

bool GroupRefs::Ignore(int delta) {
  if (removed_) Panic("tessel: ignore() called on a WindowGroup that has been removed from its manager");
  ignored_ += delta;
  if (ignored_ < 0) Panic("tessel: negative WindowGroup ignored counter");
  return ignored_ == refs_;
}

}  // namespace tessel
