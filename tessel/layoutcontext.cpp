#include "tessel/layoutcontext.h"

#include <mutex>

#include "tessel/spinlock.h"

namespace tessel {

namespace {
// The one lock around the effective-minimum caches of all contexts. Its
// sections are a few map operations, taken by every worker of a pass.
SpinLock minSizeCacheLock;
}  // namespace

std::optional<Size> LayoutContext::cachedMinSizeEffective(const LayoutItem* item) const {
  std::lock_guard lock(minSizeCacheLock);
  if (const Size* size = layoutItem2MinSizeEffective.find(item)) return *size;
  return std::nullopt;
}

void LayoutContext::reserveMinSizesEffective(std::size_t items) {
  std::lock_guard lock(minSizeCacheLock);
  layoutItem2MinSizeEffective.reserve(items);
}

void LayoutContext::storeMinSizeEffective(const LayoutItem* item, Size size) {
  std::lock_guard lock(minSizeCacheLock);
  layoutItem2MinSizeEffective.insert_or_assign(item, size);
}

void LayoutContext::cachedMinSizesEffective(std::span<LayoutItem* const> items, std::span<Size> sizes,
                                            std::vector<std::size_t>& misses) const {
  std::lock_guard lock(minSizeCacheLock);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (const Size* size = layoutItem2MinSizeEffective.find(items[i]))
      sizes[i] = *size;
    else
      misses.push_back(i);
  }
}

void LayoutContext::storeMinSizesEffective(std::span<const std::pair<const LayoutItem*, Size>> sizes) {
  std::lock_guard lock(minSizeCacheLock);
  for (const auto& [item, size] : sizes) layoutItem2MinSizeEffective.insert_or_assign(item, size);
}

}  // namespace tessel
