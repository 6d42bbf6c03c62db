// The facts one layout pass shares among all its items: the DPI the item tree
// was built for, and the cache of effective minimum sizes.
//
// The cache's entries live in the items themselves (each item's
// CachedMinSize, tessel/cachedminsize.h), so looking one up costs no lock
// and no search, and tasks of a pass that ask about different items never
// meet. An entry counts only for the context the item belongs to, so each
// pass still has its own cache.
#pragma once

#include <optional>

#include "tessel/geometry.h"

namespace tessel {

class LayoutItem;

class LayoutContext {
 public:
  explicit LayoutContext(int dpi) : dpi(dpi) {}
  LayoutContext(const LayoutContext&) = delete;
  LayoutContext& operator=(const LayoutContext&) = delete;

  // The DPI of the window the item tree was built for.
  int DPI() const noexcept { return dpi; }

  // The cached effective minimum of item, if there is one in this context.
  std::optional<Size> cachedMinSizeEffective(const LayoutItem* item) const;
  // Caches the effective minimum of an item of this context, replacing an
  // older value; an item of another context is left as it is.
  void storeMinSizeEffective(const LayoutItem* item, Size size) const;

 private:
  const int dpi;
};

}  // namespace tessel
