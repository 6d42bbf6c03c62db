/*
 * Keeps the splitter's per-widget records and runs its layout passes. splitterRecords maps window
 * handles to shared records under one mutex. Each container layout item copies that map when it is
 * built. The records themselves stay shared, but entries the pass adds exist only in its copy. A
 * pass first asks the children for their facts without the lock. Then, under the lock, it may
 * reset sizes, collects each child's size within its flags' limits and hands the difference to
 * distributeRemaining. Last, it places the children end to end. Handles ask for a fixed width
 * scaled to the DPI.
 */
#include "tessel/splitterlayout.h"

#include <algorithm>
#include <cmath>

#include "tessel/boxlayout.h"
#include "tessel/dpi.h"
#include "tessel/splitterdistribution.h"
#include "tessel/windowstate.h"

namespace tessel {

// ---- splitterRecords ----

void splitterRecords::insert(WindowHandle widget) {
  std::lock_guard lock(mutex);
  // try_emplace leaves an existing record alone, so inserting a widget twice keeps its sizes.
  hwnd2Item.try_emplace(widget, std::make_shared<splitterLayoutItem>());
}

// Returns a copy, which the caller can read after the lock is released.
std::optional<splitterLayoutItem> splitterRecords::record(WindowHandle widget) const {
  std::lock_guard lock(mutex);
  auto it = hwnd2Item.find(widget);
  if (it == hwnd2Item.end()) return std::nullopt;
  return *it->second;
}

bool splitterRecords::wasVisible(WindowHandle widget) const {
  std::lock_guard lock(mutex);
  auto it = hwnd2Item.find(widget);
  // A widget without a record counts as visible.
  return it == hwnd2Item.end() || it->second->wasVisible;
}

void splitterRecords::setExplicitSize(WindowHandle widget, std::int64_t size) {
  std::lock_guard lock(mutex);
  // Kept to what a window can be, so that no sum of sizes in a pass overflows.
  size = std::clamp<std::int64_t>(size, 0, largestWindowExtentPixels);
  auto [it, inserted] = hwnd2Item.try_emplace(widget, std::make_shared<splitterLayoutItem>());
  it->second->size = size;
  // The next reset takes oldExplicitSize over the stretch share, limited to the space then
  // available.
  it->second->oldExplicitSize = size;
}

void splitterRecords::setVisibleChangedHandle(WindowHandle widget, int handle) {
  std::lock_guard lock(mutex);
  auto [it, inserted] = hwnd2Item.try_emplace(widget, std::make_shared<splitterLayoutItem>());
  it->second->visibleChangedHandle = handle;
}

void splitterRecords::forgetExplicitSizes() {
  std::lock_guard lock(mutex);
  // The next reset then falls back to the stretch shares.
  for (auto& [handle, rec] : hwnd2Item) rec->oldExplicitSize = 0;
}

void splitterRecords::forgetExplicitAndKeptSizes() {
  std::lock_guard lock(mutex);
  for (auto& [handle, rec] : hwnd2Item) {
    rec->oldExplicitSize = 0;
    // Clearing keepSize lets the distribution move widgets again that the last reset pinned to
    // their minimum.
    rec->keepSize = false;
  }
}

splitterRecordMap splitterRecords::snapshot() const {
  std::lock_guard lock(mutex);
  // Copies the map of shared pointers: the copy and the records share the same record objects.
  return hwnd2Item;
}

// ---- splitterContainerLayoutItem ----

namespace {

// Handles sit at the odd child positions.
constexpr bool isHandlePosition(std::size_t index) noexcept { return index % 2 == 1; }

// One widget's working record for a pass's distribution; min and max along
// the main axis, max 0 meaning no limit.
struct WidgetItem {
  // Points into the pass's map; it is written back after the distribution.
  splitterLayoutItem* item = nullptr;
  std::size_t index = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  bool shrinkable = false;
  bool growable = false;
};

}  // namespace

splitterContainerLayoutItem::splitterContainerLayoutItem(std::shared_ptr<LayoutContext> ctx,
                                                         tessel::Orientation orientation,
                                                         std::shared_ptr<splitterRecords> records)
    : ContainerLayoutItemBase(std::move(ctx)), orientation(orientation), records(std::move(records)) {
  // Entries that recordForWidget adds later go only into this copy, not into the shared records.
  hwnd2Item = this->records->snapshot();
}

int splitterContainerLayoutItem::StretchFactor(const LayoutItem& item) const {
  std::lock_guard lock(records->mutex);
  return stretchFactorLocked(item);
}

int splitterContainerLayoutItem::stretchFactorLocked(const LayoutItem& item) const {
  auto it = hwnd2Item.find(item.Handle());
  // A missing record or a stretch factor of 0 counts as 1.
  if (it == hwnd2Item.end() || it->second->stretchFactor == 0) return 1;
  return it->second->stretchFactor;
}

splitterLayoutItem& splitterContainerLayoutItem::recordForWidget(const LayoutItem& child) {
  // Inserting a null first and filling it only when the entry is new means an existing record is
  // never replaced.
  auto [it, inserted] = hwnd2Item.try_emplace(child.Handle(), nullptr);
  if (inserted) it->second = std::make_shared<splitterLayoutItem>();
  return *it->second;
}

LayoutFlags splitterContainerLayoutItem::LayoutFlags() const { return boxLayoutFlags(orientation, children); }

Size splitterContainerLayoutItem::MinSize() const { return MinSizeForSize(geometry.ClientSize); }

std::int64_t splitterContainerLayoutItem::HeightForWidth(std::int64_t width) const {
  return MinSizeForSize({width, geometry.ClientSize.Height}).Height;
}

Size splitterContainerLayoutItem::MinSizeForSize(Size) const {
  const std::size_t n = children.size();
  // Fixed widgets count with their current size only while some widget is not fixed; when every
  // widget is fixed, all count with their minimum.
  std::vector<bool> measuredBySize(n, false);  // fixed widgets count with their current size
  {
    std::lock_guard lock(records->mutex);
    for (std::size_t i = 0; i < n; ++i) {
      auto it = hwnd2Item.find(children[i]->Handle());
      measuredBySize[i] = it != hwnd2Item.end() && anyNonFixed && it->second->fixed;
    }
  }

  const Margins margins = MarginsFrom96DPI(margins96dpi, ctx->DPI());
  const std::int64_t crossMargins = crossNear(margins, orientation) + crossFar(margins, orientation);
  std::int64_t main = mainNear(margins, orientation) + mainFar(margins, orientation);
  std::int64_t cross = crossMargins;
  for (std::size_t i = 0; i < n; ++i) {
    const LayoutItem& child = *children[i];
    // Hidden children, hidden handles included, add nothing to either extent.
    if (!anyVisibleItemInHierarchy(&child)) continue;
    // Cross extent 0: a fixed widget never widens the cross minimum.
    const Size size = measuredBySize[i] ? sizeAlong(orientation, mainExtent(child.Geometry().Size, orientation), 0)
                                        : MinSizeEffectiveForChild(child);
    main += mainExtent(size, orientation);
    // The cross minimum is the largest child's cross extent plus the cross margins, not a sum.
    cross = std::max(cross, crossMargins + crossExtent(size, orientation));
  }
  return sizeAlong(orientation, main, cross);
}

std::int64_t splitterContainerLayoutItem::crossSpace() const {
  const Margins margins = MarginsFrom96DPI(margins96dpi, ctx->DPI());
  return crossExtent(geometry.ClientSize, orientation) - crossNear(margins, orientation) -
         crossFar(margins, orientation);
}

std::vector<splitterContainerLayoutItem::childFacts> splitterContainerLayoutItem::askChildren(
    std::int64_t space2) const {
  const Orientation o = orientation;
  std::vector<childFacts> facts(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const LayoutItem& child = *children[i];
    childFacts& fact = facts[i];
    fact.visible = anyVisibleItemInHierarchy(&child);
    if (isHandlePosition(i) || !fact.visible) continue;
    fact.flags = child.LayoutFlags();
    fact.min = mainExtent(MinSizeEffectiveForChild(child), o);
    // A negative maximum becomes 0, which means no limit.
    fact.max = std::max<std::int64_t>(mainExtent(child.Geometry().MaxSize, o), 0);
    // The preferred size is, in order: height for width (vertical splitters only, at the cross
    // space), ideal size, minimum size; otherwise it stays 0.
    if (o == Orientation::Vertical && hasHeightForWidth(child))
      fact.pref = child.AsHeightForWidther()->HeightForWidth(space2);
    else if (const IdealSizer* ideal = child.AsIdealSizer())
      fact.pref = mainExtent(ideal->IdealSize(), o);
    else if (const MinSizer* minSizer = child.AsMinSizer())
      fact.pref = mainExtent(minSizer->MinSize(), o);
  }
  return facts;
}

void splitterContainerLayoutItem::reset() {
  // The children are asked before the lock is taken, as PerformLayout also does.
  const std::vector<childFacts> facts = askChildren(crossSpace());
  std::lock_guard lock(records->mutex);
  resetLocked(facts);
}

void splitterContainerLayoutItem::resetLocked(const std::vector<childFacts>& facts) {
  const std::size_t n = children.size();
  auto isVisibleWidget = [&](std::size_t i) { return facts[i].visible && !isHandlePosition(i); };

  // Visibility: note what each widget shows now; a widget's change shows or hides its handle.
  bool anyVisible = false;
  for (std::size_t i = 0; i < n; ++i) {
    const bool v = facts[i].visible;
    anyVisible = anyVisible || v;
    auto it = hwnd2Item.find(children[i]->Handle());
    if (it == hwnd2Item.end() || it->second->wasVisible == v) continue;
    it->second->wasVisible = v;
    if (isHandlePosition(i)) continue;
    // A widget's visibility change sets the handle before it, or the handle at index 1 for the
    // first widget. Example: widgets at 0, 2 and 4. Hiding 2 hides handle 1; hiding 0 also hides
    // handle 1.
    if (i > 0)
      children[i - 1]->AsLayoutItemBase()->visible = v;
    else if (n >= 2)
      children[1]->AsLayoutItemBase()->visible = v;
  }
  visible = anyVisible;

  // Space: the main client extent less the handles, and the visible widgets' minimums.
  const std::int64_t space = mainExtent(geometry.ClientSize, orientation) - spaceUnavailableToRegularItems;
  std::int64_t minTotal = 0;
  std::int64_t stretchTotal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!isVisibleWidget(i)) continue;
    minTotal += facts[i].min;
    // Creates missing records before the size loop and before the stretch factors are summed.
    recordForWidget(*children[i]);
    stretchTotal += stretchFactorLocked(*children[i]);
  }

  // Sizes: explicit sizes, else the stretch share; raised to the minimum when
  // all minimums fit; widgets that may not grow keep exactly their minimum.
  for (std::size_t i = 0; i < n; ++i) {
    if (!isVisibleWidget(i)) continue;
    const LayoutItem& child = *children[i];
    splitterLayoutItem& rec = recordForWidget(child);
    // Growth starts again at 0, so the distribution's least-grown order begins afresh.
    rec.growth = 0;
    rec.keepSize = false;
    if (rec.oldExplicitSize > 0)
      rec.size = std::min(rec.oldExplicitSize, std::max<std::int64_t>(space, 0));  // a restored size may be any number
    else
      rec.size = static_cast<std::int64_t>(static_cast<double>(stretchFactorLocked(child)) /
                                           static_cast<double>(stretchTotal) * static_cast<double>(space));
    const std::int64_t min = facts[i].min;
    // Raised to the minimum only when all the visible minimums fit into the space together.
    if (space >= minTotal && rec.size < min) rec.size = min;
    // Example: minimum 40, not growable, share 120. The widget gets 40 and keepSize, so the
    // distribution never moves it.
    if (rec.size >= min && !(facts[i].flags & growableAlong(orientation))) {
      rec.size = min;
      rec.keepSize = true;
    }
  }
}

std::vector<LayoutResultItem> splitterContainerLayoutItem::PerformLayout() {
  const int dpi = ctx->DPI();
  const Margins margins = MarginsFrom96DPI(margins96dpi, dpi);
  const std::int64_t handleWidth = IntFrom96DPI(handleWidth96dpi, dpi);
  const Orientation o = orientation;
  const std::int64_t space1 =
      mainExtent(geometry.ClientSize, o) - mainNear(margins, o) - mainFar(margins, o) - spaceUnavailableToRegularItems;
  const std::int64_t space2 = crossSpace();

  // Ask: everything the children can tell, before taking the records' lock.
  const std::vector<childFacts> facts = askChildren(space2);
  const std::size_t n = children.size();
  std::vector<std::int64_t> sizes(n, 0);
  std::vector<bool> placed(n, false);
  {
    std::lock_guard lock(records->mutex);
    // The reset runs under the lock with the facts already asked, so it cannot go to the children
    // again.
    if (resetNeeded) resetLocked(facts);

    // Collect: each visible child's size in this pass, limited by what its
    // flags allow, and the widgets the distribution may move.
    std::vector<WidgetItem> widgets;
    widgets.reserve(n / 2 + 1);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (isHandlePosition(i)) {
        // The reset may just have hidden this handle.
        placed[i] = anyVisibleItemInHierarchy(children[i].get());
        sizes[i] = handleWidth;
        continue;
      }
      const childFacts& fact = facts[i];
      if (!fact.visible) continue;
      placed[i] = true;
      splitterLayoutItem& rec = recordForWidget(*children[i]);
      WidgetItem widget{&rec, i, fact.min, fact.max};
      std::int64_t size = rec.size;
      // A widget that cannot shrink gets at least its preferred size, and its minimum rises to
      // that size, so the distribution cannot take the size away.
      if (!(fact.flags & shrinkableAlong(o))) {
        size = std::max(size, fact.pref);
        widget.min = std::max(widget.min, size);
      } else {
        widget.shrinkable = true;
      }
      // A widget that cannot grow gets at most its preferred size, and its maximum falls to that
      // size.
      if (!(fact.flags & growableAlong(o))) {
        size = std::min(size, fact.pref);
        widget.max = std::min(widget.max, size);
      } else {
        widget.growable = true;
      }
      sizes[i] = size;
      total += size;
      // While some widget is not fixed, fixed widgets keep their size and take no part in the
      // distribution.
      if (!(anyNonFixed && rec.fixed)) widgets.push_back(widget);
    }

    // Distribute: the difference to the space, to (or from) the widgets that
    // have grown least (most) for their stretch factors.
    const std::int64_t remaining = space1 - total;
    if (remaining != 0 && n >= 2) {
      std::vector<DistributionWidget> moved;
      moved.reserve(widgets.size());
      for (const WidgetItem& widget : widgets)
        moved.push_back({widget.item->size, widget.item->growth, widget.item->stretchFactor, widget.min, widget.max,
                         widget.item->keepSize});
      (void)distributeRemaining(moved, remaining);
      for (std::size_t k = 0; k < widgets.size(); ++k) {
        // Adds the distribution's change to the limited size rather than copying the record.
        // Example: record 80 and a non-shrinkable preferred size of 100 give 100. If the
        // distribution moves the record to 90, the child gets 110.
        sizes[widgets[k].index] += moved[k].size - widgets[k].item->size;
        widgets[k].item->size = moved[k].size;
        widgets[k].item->growth = moved[k].growth;
      }
    }
  }

  // Place: the visible children end to end from the near margin, filling the cross extent.
  std::vector<LayoutResultItem> results;
  results.reserve(n);
  // Handles take part in the running position like widgets, so each widget starts after the handle
  // before it.
  std::int64_t p = mainNear(margins, o);
  for (std::size_t i = 0; i < n; ++i) {
    if (!placed[i]) continue;
    // Every child gets the whole cross space, starting at the near cross margin.
    results.push_back({children[i].get(), rectangleAlong(o, p, crossNear(margins, o), sizes[i], space2)});
    p += sizes[i];
  }
  return results;
}

// ---- splitterHandleLayoutItem ----

LayoutFlags splitterHandleLayoutItem::LayoutFlags() const {
  // Along the cross axis the handle shrinks, grows and is greedy; along the main axis it keeps its
  // ideal width.
  return orientation == Orientation::Horizontal ? VShrinkable | VGrowable | VGreedy : HShrinkable | HGrowable | HGreedy;
}

Size splitterHandleLayoutItem::IdealSize() const {
  // The width is given at 96 dpi and scaled to the context's DPI; the cross extent is 0.
  const std::int64_t width = IntFrom96DPI(handleWidth, Context()->DPI());
  return orientation == Orientation::Horizontal ? Size{width, 0} : Size{0, width};
}

}  // namespace tessel
