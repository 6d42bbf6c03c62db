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
  auto it = layoutItem2MinSizeEffective.find(item);
  if (it == layoutItem2MinSizeEffective.end()) return std::nullopt;
  return it->second;
}

void LayoutContext::reserveMinSizesEffective(std::size_t items) {
  std::lock_guard lock(minSizeCacheLock);
  layoutItem2MinSizeEffective.reserve(items);
}

void LayoutContext::storeMinSizeEffective(const LayoutItem* item, Size size) {
  std::lock_guard lock(minSizeCacheLock);
  layoutItem2MinSizeEffective.insert_or_assign(item, size);
}

void LayoutContext::cachedMinSizesEffective(std::span<LayoutItem* const> items,
                                            std::span<std::optional<Size>> sizes) const {
  std::lock_guard lock(minSizeCacheLock);
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto it = layoutItem2MinSizeEffective.find(items[i]);
    sizes[i] = it == layoutItem2MinSizeEffective.end() ? std::nullopt : std::optional<Size>(it->second);
  }
}

void LayoutContext::storeMinSizesEffective(std::span<const std::pair<const LayoutItem*, Size>> sizes) {
  std::lock_guard lock(minSizeCacheLock);
  for (const auto& [item, size] : sizes) layoutItem2MinSizeEffective.insert_or_assign(item, size);
}

}  // namespace tessel
