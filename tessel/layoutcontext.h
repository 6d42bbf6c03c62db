// The facts one layout pass shares among all its items: the DPI the item tree
// was built for, and the cache of effective minimum sizes.
//
// Every context's cache is guarded by one process-wide lock, taken only
// around a lookup or a store and never while a size is computed, so any
// layout task may consult any context without lock-ordering concerns. The
// lock spins (tessel/spinlock.h): with a sleeping lock, two workers of one
// pass made it slower than one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tessel/geometry.h"
#include "tessel/itemmap.h"

namespace tessel {

class LayoutItem;

class LayoutContext {
 public:
  explicit LayoutContext(int dpi) : dpi(dpi) {}
  LayoutContext(const LayoutContext&) = delete;
  LayoutContext& operator=(const LayoutContext&) = delete;

  // The DPI of the window the item tree was built for.
  int DPI() const noexcept { return dpi; }

  // The cached effective minimum of item, if there is one.
  std::optional<Size> cachedMinSizeEffective(const LayoutItem* item) const;
  // Makes room for the minimums of `items` items, so that stores made while
  // other workers wait for the lock never rehash the whole cache.
  void reserveMinSizesEffective(std::size_t items);
  // Caches item's effective minimum, replacing an older value.
  void storeMinSizeEffective(const LayoutItem* item, Size size);
  // cachedMinSizeEffective of several items under one acquisition of the
  // lock: sizes[i] for items[i], and the positions not cached in `misses`.
  void cachedMinSizesEffective(std::span<LayoutItem* const> items, std::span<Size> sizes,
                               std::vector<std::size_t>& misses) const;
  // storeMinSizeEffective of several items under one acquisition of the lock.
  void storeMinSizesEffective(std::span<const std::pair<const LayoutItem*, Size>> sizes);

 private:
  const int dpi;
  ItemSizeMap layoutItem2MinSizeEffective;  // under the process-wide lock
};

}  // namespace tessel
