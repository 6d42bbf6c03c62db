/*
 * Reads and writes the per-item minimum-size cache, honouring an entry only when the item belongs
 * to this context.
 */
#include "tessel/layoutcontext.h"

#include "tessel/layoutitem.h"

namespace tessel {

std::optional<Size> LayoutContext::cachedMinSizeEffective(const LayoutItem* item) const {
  // An item of another pass yields no entry, even when its cache holds a value.
  if (item->Context() != this) return std::nullopt;
  return item->AsLayoutItemBase()->minSizeEffectiveCache.load();
}

void LayoutContext::storeMinSizeEffective(const LayoutItem* item, Size size) const {
  if (item->Context() == this) item->AsLayoutItemBase()->minSizeEffectiveCache.store(size);
}

}  // namespace tessel
