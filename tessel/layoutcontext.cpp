#include "tessel/layoutcontext.h"

#include <mutex>

namespace tessel {

namespace {
// The one lock around the effective-minimum caches of all contexts.
std::mutex minSizeCacheLock;
}  // namespace

std::optional<Size> LayoutContext::cachedMinSizeEffective(const LayoutItem* item) const {
  std::lock_guard lock(minSizeCacheLock);
  auto it = layoutItem2MinSizeEffective.find(item);
  if (it == layoutItem2MinSizeEffective.end()) return std::nullopt;
  return it->second;
}

void LayoutContext::storeMinSizeEffective(const LayoutItem* item, Size size) {
  std::lock_guard lock(minSizeCacheLock);
  layoutItem2MinSizeEffective.insert_or_assign(item, size);
}

}  // namespace tessel
