/*
 * Implements the shared mechanics of layout items. Container items adopt children, count
 * everything below them and remember answers that depend only on their children. The free helpers
 * compute effective minimum sizes and ideal sizes, and choose which children a layout places.
 * Child minimums go through the pass's LayoutContext cache, so each is computed once per context
 * unless tasks race. AddChild clears the container's remembered answers, so answers given before a
 * child is added are recomputed afterwards.
 */
#include "tessel/layoutitem.h"

#include <algorithm>

#include "tessel/fault.h"
#include "tessel/spaceritem.h"

namespace tessel {

LayoutItemBase::LayoutItemBase(std::shared_ptr<LayoutContext> ctx) : ctx(std::move(ctx)) {
  // A null context panics at construction, so every later use of ctx can rely on it.
  if (!this->ctx) Panic("layout item needs a context");
}

Size ContainerLayoutItemBase::MinSizeEffectiveForChild(const LayoutItem& child) const {
  if (std::optional<Size> cached = ctx->cachedMinSizeEffective(&child)) return *cached;
  // Several tasks may compute the same minimum at once; they store the same value.
  Size size = minSizeEffective(child);
  ctx->storeMinSizeEffective(&child, size);
  return size;
}

void ContainerLayoutItemBase::MinSizesEffectiveForChildren(std::span<LayoutItem* const> items,
                                                           std::span<Size> sizes) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The cached entry read directly: layouts ask this for every child of every distribution.
    const LayoutItemBase* child = items[i]->AsLayoutItemBase();
    std::optional<Size> cached;
    // Comparing the shared pointers makes the same test as cachedMinSizeEffective without the
    // call. A child of another context falls through to MinSizeEffectiveForChild, which neither
    // finds nor stores an entry for it, so such a child is recomputed on every call.
    if (child->ctx == ctx) cached = child->minSizeEffectiveCache.load();
    sizes[i] = cached ? *cached : MinSizeEffectiveForChild(*items[i]);
  }
}

bool ContainerLayoutItemBase::HasHeightForWidth() const {
  // The bool is kept as 0 or 1 in the memo, where -1 means not yet computed.
  return remembered(hasHeightForWidthMemo, [this] {
    return std::any_of(children.begin(), children.end(),
                       [](const std::unique_ptr<LayoutItem>& child) { return hasHeightForWidth(*child); });
  });
}

void ContainerLayoutItemBase::forgetRemembered() noexcept {
  // Resetting both memos to -1 makes the next question compute them again from the current
  // children.
  hasHeightForWidthMemo.store(-1, std::memory_order_relaxed);
  layoutFlagsMemo.store(-1, std::memory_order_relaxed);
}

bool ContainerLayoutItemBase::containsHandle(WindowHandle h) const {
  // Items without a window carry handle zero, so asking for zero matches any such item.
  if (handle == h) return true;
  for (const std::unique_ptr<LayoutItem>& child : children) {
    // A child container is searched recursively, and that search tests its own handle first.
    if (const ContainerLayoutItem* container = child->AsContainer()) {
      if (container->containsHandle(h)) return true;
    } else if (child->Handle() == h) {
      return true;
    }
  }
  return false;
}

LayoutItem& ContainerLayoutItemBase::AddChild(std::unique_ptr<LayoutItem> child) {
  LayoutItemBase* base = child->AsLayoutItemBase();
  // The child joins this pass's context, replacing whatever context it was built with.
  base->ctx = ctx;
  base->parent = this;
  const ContainerLayoutItem* childContainer = child->AsContainer();
  // Example: a child container with 3 items below it adds 4, itself plus those 3.
  const std::size_t added = 1 + (childContainer ? childContainer->ItemsBelow() : 0);
  // The count climbs through every ancestor up to the root, so each container's ItemsBelow stays
  // current without a walk.
  for (ContainerLayoutItemBase* at = this; at;
       at = at->parent ? at->parent->AsContainerLayoutItemBase() : nullptr)
    at->itemsBelow += added;
  children.push_back(std::move(child));
  forgetRemembered();
  return *children.back();
}

Size minSizeEffective(const LayoutItem& item) {
  Size own;
  // The item's own minimum comes from MinSize, else IdealSize, else stays 0 × 0.
  if (const MinSizer* m = item.AsMinSizer())
    own = m->MinSize();
  else if (const IdealSizer* i = item.AsIdealSizer())
    own = i->IdealSize();

  const Geometry& g = item.Geometry();
  // raise to the geometry's minimum, then cap at its maximum (which wins)
  auto effective = [](std::int64_t ownMin, std::int64_t geometryMin, std::int64_t geometryMax) {
    std::int64_t value = std::max(ownMin, geometryMin);
    // Example: own 50, geometry minimum 80, maximum 60 gives max(50, 80) = 80, capped to 60. A
    // maximum below 1 leaves 80.
    if (geometryMax >= 1 && geometryMax < value) value = geometryMax;
    return value;
  };
  return {effective(own.Width, g.MinSize.Width, g.MaxSize.Width),
          effective(own.Height, g.MinSize.Height, g.MaxSize.Height)};
}

bool hasHeightForWidth(const LayoutItem& item) {
  const HeightForWidther* hfw = item.AsHeightForWidther();
  return hfw && hfw->HasHeightForWidth();
}

Size idealSizeForLayout(const LayoutItem& item) { return idealSizeForLayout(item, hasHeightForWidth(item)); }

Size idealSizeForLayout(const LayoutItem& item, bool heightForWidth) {
  const IdealSizer* sizer = item.AsIdealSizer();
  // Height-for-width items and items without an ideal size both give 0 × 0.
  if (!sizer || heightForWidth) return {};
  return sizer->IdealSize();
}

bool shouldLayoutItem(const LayoutItem* item) {
  if (!item) return false;
  // Spacers are placed even when invisible.
  if (item->AsSpacer()) return true;
  return item->Visible() || item->Geometry().ConsumingSpaceWhenInvisible;
}

std::vector<LayoutItem*> itemsToLayout(const std::vector<std::unique_ptr<LayoutItem>>& items) {
  std::vector<LayoutItem*> chosen;
  itemsToLayout(items, chosen);
  return chosen;
}

void itemsToLayout(const std::vector<std::unique_ptr<LayoutItem>>& items, std::vector<LayoutItem*>& chosen) {
  chosen.clear();
  chosen.reserve(items.size());
  for (const std::unique_ptr<LayoutItem>& item : items) {
    if (!shouldLayoutItem(item.get())) continue;
    // the flags first: cheaper to ask than an ideal size
    if (item->LayoutFlags() == 0 && idealSizeForLayout(*item) == Size{}) continue;
    chosen.push_back(item.get());
  }
}

bool anyVisibleItemInHierarchy(const LayoutItem* item) {
  // An invisible container hides its whole subtree, whatever its children's own flags.
  if (!item || !item->Visible()) return false;
  const ContainerLayoutItem* container = item->AsContainer();
  // A leaf counts unless it is a spacer. An empty visible container yields false.
  if (!container) return !item->AsSpacer();
  const auto& children = container->Children();
  return std::any_of(children.begin(), children.end(),
                     [](const std::unique_ptr<LayoutItem>& child) { return anyVisibleItemInHierarchy(child.get()); });
}

}  // namespace tessel
