#include "tessel/boxlayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tessel/dpi.h"
#include "tessel/spaceritem.h"

namespace tessel {

namespace {

// An item's main extent when it has no maximum.
constexpr std::int64_t unlimitedExtent = 32768;

// One item's working record: its sortable record and what the distribution
// and the placement need besides; indexed by item position.
struct boxItemWork {
  boxLayoutItemInfo info;
  std::int64_t shrink = 0;     // how far below its ideal size an only-shrinkable item may go
  std::int64_t prefCross = 0;  // ideal extent across the main axis
  std::int64_t size = 0;       // the distribution's result along the main axis
  bool fillsCross = false;     // shrinkable or growable across the main axis
  bool heightForWidth = false;
  Alignment2D alignment = Alignment2D::AlignDefault;  // the item's own
  std::uint8_t bucket = 0;                            // its key's bucket in distributionOrder
};

// Running sums over all items, taken while collecting.
struct boxTotals {
  std::int64_t minRemaining = 0;  // minimums (ideal sizes for only-shrinkable items) not yet served
  std::int64_t shrinkTotal = 0;
  std::size_t classCount[3] = {};
  std::int64_t stretchTotal[3] = {};
};

// The distribution class: greedy widgets, greedy spacers, everything else.
int distributionClass(const boxLayoutItemInfo& info) {
  if (!info.greedy) return 2;
  return info.spacer ? 1 : 0;
}

// What boxLayoutItemInfoLess compares of a record: records with equal keys
// keep their item order among themselves.
struct orderKey {
  bool greedy = false;
  bool spacer = false;
  std::int64_t minSize = 0;
  std::int64_t maxPerStretch = 0;  // maxSize / stretch, truncated
  friend bool operator==(const orderKey&, const orderKey&) = default;
};

orderKey orderKeyOf(const boxLayoutItemInfo& info) {
  return {info.greedy, info.spacer, info.minSize, info.maxSize / info.stretch};
}

// boxLayoutItemInfoLess on keys.
bool orderKeyLess(const orderKey& a, const orderKey& b) {
  if (a.greedy != b.greedy) return a.greedy;
  if (a.spacer != b.spacer) return !a.spacer;
  if (a.minSize != b.minSize) return a.minSize > b.minSize;
  return a.maxPerStretch < b.maxPerStretch;
}

// The item positions in distribution order, i.e. sorted stably by
// boxLayoutItemInfoLess. A row holds few kinds of widgets, so the records
// fall into a handful of distinct keys: each key is a bucket filled in item
// order, and only the keys are sorted. Rows with more distinct keys than
// that are sorted record by record.
void distributionOrder(std::vector<boxItemWork>& work, std::vector<std::uint32_t>& order) {
  const std::size_t n = work.size();
  order.resize(n);
  constexpr std::size_t maxKeys = 16;
  orderKey keys[maxKeys];
  std::uint32_t bucketStart[maxKeys] = {};
  std::size_t distinct = 0, last = 0;
  for (std::size_t i = 0; i < n && distinct <= maxKeys; ++i) {
    const orderKey key = orderKeyOf(work[i].info);
    if (distinct == 0 || !(keys[last] == key)) {
      last = std::find(keys, keys + distinct, key) - keys;
      if (last == distinct) {
        if (distinct == maxKeys) {
          distinct = maxKeys + 1;  // too many: sort record by record
          break;
        }
        keys[distinct++] = key;
      }
    }
    work[i].bucket = static_cast<std::uint8_t>(last);
    ++bucketStart[last];
  }

  if (distinct > maxKeys) {
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&work](std::uint32_t a, std::uint32_t b) {
      return boxLayoutItemInfoLess(work[a].info, work[b].info);
    });
    return;
  }

  // Bucket starts in key order, then each position into its bucket.
  std::size_t rank[maxKeys];
  std::iota(rank, rank + distinct, std::size_t{0});
  std::sort(rank, rank + distinct, [&keys](std::size_t a, std::size_t b) { return orderKeyLess(keys[a], keys[b]); });
  std::uint32_t next = 0;
  for (std::size_t r = 0; r < distinct; ++r) {
    const std::uint32_t count = bucketStart[rank[r]];
    bucketStart[rank[r]] = next;
    next += count;
  }
  for (std::size_t i = 0; i < n; ++i) order[bucketStart[work[i].bucket]++] = static_cast<std::uint32_t>(i);
}

// MarginsFrom96DPI and IntFrom96DPI, without their library rounding calls
// at 96 dpi, where scaling changes nothing: every distribution scales its
// margins and spacing again.
Margins marginsFrom96DPI(const Margins& margins96dpi, int dpi) {
  return dpiOr96(dpi) == 96 ? margins96dpi : MarginsFrom96DPI(margins96dpi, dpi);
}
std::int64_t intFrom96DPI(std::int64_t value96dpi, int dpi) {
  return dpiOr96(dpi) == 96 ? value96dpi : IntFrom96DPI(value96dpi, dpi);
}

// round(x): to the nearest integer, halves away from zero. Below 2^52 the
// integral part converts exactly and x minus it is exact, so no library call is needed.
std::int64_t roundAway(double x) {
  if (!(std::fabs(x) < 0x1p52)) return std::llround(x);
  auto whole = static_cast<std::int64_t>(x);
  const double fraction = x - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

// The working lists of a distribution, including the item list of the
// container that asks for it.
struct boxScratch {
  std::vector<LayoutItem*> items;
  std::vector<boxItemWork> work;  // by item position
  std::vector<Size> minimums;     // by item position
  std::vector<std::uint32_t> order;
};

// The working lists of one distribution. Keeping them per thread
// (thread_local) for reuse made the Windows build's layout tests crash under
// Wine, so each distribution has its own.
class scratchLease {
 public:
  boxScratch* operator->() noexcept { return &scratch; }

 private:
  boxScratch scratch;
};

}  // namespace

BoxLayout::BoxLayout(tessel::Orientation orientation) : LayoutBase({9, 9, 9, 9}, 6), orientation(orientation) {}

std::unique_ptr<ContainerLayoutItem> BoxLayout::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) const {
  return std::make_unique<boxLayoutItem>(std::move(ctx), orientation, hwnd2StretchFactor);
}

Result<void> BoxLayout::SetStretchFactor(WindowHandle child, int factor) {
  if (factor < 1) return newError("stretch factor must be positive");
  if (StretchFactor(child) == factor) return Ok();
  hwnd2StretchFactor[child] = factor;
  if (LayoutContainer* owner = Container()) owner->RequestLayout();
  return Ok();
}

int BoxLayout::StretchFactor(WindowHandle child) const {
  auto it = hwnd2StretchFactor.find(child);
  return it == hwnd2StretchFactor.end() || it->second < 1 ? 1 : it->second;
}

std::unique_ptr<BoxLayout> newBoxLayout(Orientation orientation) { return std::make_unique<BoxLayout>(orientation); }
std::unique_ptr<BoxLayout> NewHBoxLayout() { return newBoxLayout(Orientation::Horizontal); }
std::unique_ptr<BoxLayout> NewVBoxLayout() { return newBoxLayout(Orientation::Vertical); }

boxLayoutItem::boxLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Orientation orientation,
                             StretchFactors hwnd2StretchFactor)
    : ContainerLayoutItemBase(std::move(ctx)),
      orientation(orientation),
      hwnd2StretchFactor(std::move(hwnd2StretchFactor)) {}

LayoutFlags boxLayoutItem::LayoutFlags() const {
  // The children's visibility and flags stay as they are during a pass (only
  // a splitter changes its own children's), so the answer is remembered.
  return static_cast<tessel::LayoutFlags>(
      remembered(layoutFlagsMemo, [this] { return static_cast<int>(boxLayoutFlags(orientation, children)); }));
}

Size boxLayoutItem::MinSize() const { return MinSizeForSize(geometry.ClientSize); }

Size boxLayoutItem::IdealSize() const { return MinSizeForSize(geometry.ClientSize); }

std::int64_t boxLayoutItem::HeightForWidth(std::int64_t width) const {
  return MinSizeForSize({width, geometry.ClientSize.Height}).Height;
}

Size boxLayoutItem::MinSizeForSize(Size size) const {
  std::lock_guard lock(mutex);
  if (auto it = size2MinSize.find(size); it != size2MinSize.end()) return it->second;

  scratchLease scratch;
  std::vector<LayoutItem*>& items = scratch->items;
  itemsToLayout(children, items);
  std::vector<Size>& minimums = scratch->minimums;
  minimums.resize(items.size());
  MinSizesEffectiveForChildren(items, minimums);
  // Only children with height-for-width depend on the width the layout gives
  // them; without any, the layout itself is not needed for the answer.
  std::vector<LayoutResultItem> results;
  if (std::any_of(items.begin(), items.end(), [](const LayoutItem* item) { return hasHeightForWidth(*item); }))
    results = boxLayoutItems(*this, items, orientation, alignment, {0, 0, size.Width, size.Height}, margins96dpi,
                             spacing96dpi, hwnd2StretchFactor);

  const int dpi = ctx->DPI();
  const Margins margins = marginsFrom96DPI(margins96dpi, dpi);
  const std::int64_t spacing = intFrom96DPI(spacing96dpi, dpi);

  // Sum the children's minimums along the main axis, keep the largest across.
  std::int64_t main = 0, cross = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Size m = minimums[i];
    if (!results.empty() && hasHeightForWidth(*items[i]))
      m.Height = items[i]->AsHeightForWidther()->HeightForWidth(results[i].Bounds.Width);
    main += mainExtent(m, orientation);
    cross = std::max(cross, crossExtent(m, orientation));
  }
  if (!items.empty()) main += spacing * static_cast<std::int64_t>(items.size() - 1);

  Size answer = sizeAlong(orientation, main, cross);
  answer.Width += margins.HNear + margins.HFar;
  answer.Height += margins.VNear + margins.VFar;
  if (answer.Width > 0 && answer.Height > 0) size2MinSize.emplace(size, answer);
  return answer;
}

std::vector<LayoutResultItem> boxLayoutItem::PerformLayout() {
  scratchLease scratch;
  itemsToLayout(children, scratch->items);
  return boxLayoutItems(*this, scratch->items, orientation, alignment,
                        {0, 0, geometry.ClientSize.Width, geometry.ClientSize.Height}, margins96dpi, spacing96dpi,
                        hwnd2StretchFactor);
}

bool boxLayoutItemInfoLess(const boxLayoutItemInfo& a, const boxLayoutItemInfo& b) {
  if (a.greedy != b.greedy) return a.greedy;
  if (a.spacer != b.spacer) return !a.spacer;
  if (a.minSize != b.minSize) return a.minSize > b.minSize;
  return a.maxSize / a.stretch < b.maxSize / b.stretch;
}

LayoutFlags boxLayoutFlags(Orientation, const std::vector<std::unique_ptr<LayoutItem>>& items) {
  if (items.empty()) return HShrinkable | VShrinkable | HGrowable | VGrowable;
  tessel::LayoutFlags flags = 0;
  for (const std::unique_ptr<LayoutItem>& item : items) {
    if (item->AsSplitterHandle()) continue;
    if (!shouldLayoutItem(item.get())) continue;
    if (const spacerLayoutItem* spacer = item->AsSpacer(); spacer && spacer->greedyLocallyOnly) continue;
    flags |= item->LayoutFlags();
  }
  return flags;
}


std::vector<LayoutResultItem> boxLayoutItems(const ContainerLayoutItem& container,
                                             const std::vector<LayoutItem*>& items, Orientation o,
                                             Alignment2D alignment, Rectangle bounds, Margins margins96dpi,
                                             std::int64_t spacing96dpi, const StretchFactors& stretchFactors) {
  const std::size_t n = items.size();
  if (n == 0) return {};
  const auto count = static_cast<std::int64_t>(n);

  const int dpi = container.Context()->DPI();
  const Margins margins = marginsFrom96DPI(margins96dpi, dpi);
  const std::int64_t spacing = intFrom96DPI(spacing96dpi, dpi);
  const Orientation across = crossOrientation(o);
  const tessel::LayoutFlags mainFlags = shrinkableAlong(o) | growableAlong(o) | greedyAlong(o);

  scratchLease scratch;
  std::vector<boxItemWork>& work = scratch->work;
  work.clear();
  work.resize(n);
  std::vector<Size>& minimums = scratch->minimums;
  minimums.resize(n);
  container.MinSizesEffectiveForChildren(items, minimums);
  boxTotals totals;

  // Collect: each item's minimum, maximum, ideal size, stretch and shrink allowance.
  for (std::size_t i = 0; i < n; ++i) {
    LayoutItem* item = items[i];
    const tessel::LayoutFlags flags = item->LayoutFlags();
    const bool growable = (flags & growableAlong(o)) != 0;
    const Geometry& g = item->Geometry();
    boxItemWork& fact = work[i];
    fact.heightForWidth = hasHeightForWidth(*item);
    fact.alignment = g.Alignment;

    int stretch = 1;
    if (!stretchFactors.empty())
      if (auto it = stretchFactors.find(item->Handle()); it != stretchFactors.end() && it->second > 0)
        stretch = it->second;

    const Size pref = idealSizeForLayout(*item, fact.heightForWidth);
    const std::int64_t prefMain = mainExtent(pref, o);
    std::int64_t minSize;
    if (o == Orientation::Vertical && fact.heightForWidth)
      minSize = item->AsHeightForWidther()->HeightForWidth(bounds.Width - margins.HNear - margins.HFar);
    else
      minSize = mainExtent(minimums[i], o);

    std::int64_t maxSize;
    if (const std::int64_t geometryMax = mainExtent(g.MaxSize, o); geometryMax > 0)
      maxSize = geometryMax;
    else if (o == Orientation::Vertical && fact.heightForWidth && !growable)
      maxSize = minSize;
    else if (prefMain > 0 && !growable)
      maxSize = prefMain;
    else
      maxSize = unlimitedExtent;

    fact.prefCross = crossExtent(pref, o);
    fact.fillsCross = (flags & (shrinkableAlong(across) | growableAlong(across))) != 0;
    fact.info = {
        item, i, prefMain, minSize, maxSize, stretch, (flags & greedyAlong(o)) != 0, item->AsSpacer() != nullptr};

    if ((flags & mainFlags) == shrinkableAlong(o) && prefMain - minSize > 0) {
      fact.shrink = prefMain - minSize;
      totals.shrinkTotal += fact.shrink;
    }
    totals.minRemaining += fact.shrink > 0 ? prefMain : minSize;
    const int cls = distributionClass(fact.info);
    ++totals.classCount[cls];
    totals.stretchTotal[cls] += stretch;
  }

  // Order: the positions sorted stably by their records.
  std::vector<std::uint32_t>& order = scratch->order;
  distributionOrder(work, order);

  std::int64_t space1 = mainExtent(bounds.Size(), o) - mainNear(margins, o) - mainFar(margins, o);
  const std::int64_t space2 = crossExtent(bounds.Size(), o) - crossNear(margins, o) - crossFar(margins, o);
  const std::int64_t start1 = mainOrigin(bounds, o) + mainNear(margins, o);
  const std::int64_t start2 = crossOrigin(bounds, o) + crossNear(margins, o);
  std::int64_t spacingRemaining = spacing * (count - 1);
  std::int64_t minRemaining = totals.minRemaining;
  const double excess0 = static_cast<double>(space1 - minRemaining - spacingRemaining);

  // Distribute: class by class, each record takes its share of the excess still unclaimed.
  std::size_t first = 0;
  for (int cls = 0; cls < 3; ++cls) {
    std::int64_t stretchRemaining = totals.stretchTotal[cls];
    const std::size_t end = first + totals.classCount[cls];
    for (std::size_t r = first; r < end; ++r) {
      boxItemWork& fact = work[order[r]];
      const boxLayoutItemInfo& info = fact.info;
      const std::int64_t shrink = fact.shrink;
      std::int64_t size = info.minSize;
      bool mayGrow = true;
      if (shrink > 0) {
        size = info.prefSize;
        if (excess0 < 0) {
          size -= std::min(shrink,
                           roundAway(-excess0 / static_cast<double>(totals.shrinkTotal) * static_cast<double>(shrink)));
          mayGrow = false;
        }
      }
      if (mayGrow && info.minSize < info.maxSize) {
        const std::int64_t excess = space1 - minRemaining - spacingRemaining;
        size += roundAway(static_cast<double>(excess) * info.stretch / static_cast<double>(stretchRemaining));
        if (size < info.minSize)
          size = info.minSize;
        else if (size > info.maxSize)
          size = info.maxSize;
      }
      fact.size = size;
      minRemaining -= shrink > 0 ? info.prefSize : info.minSize;
      stretchRemaining -= info.stretch;
      space1 -= size + spacing;
      spacingRemaining -= spacing;
    }
    first = end;
  }

  // Gaps: every item owns an equal share of what is left (negative when the minimums do not fit).
  const std::int64_t leftover = space1 - minRemaining - spacingRemaining;
  const std::int64_t share = leftover / count;
  const std::int64_t halfShare = leftover / (2 * count);

  // Place: in item order, each item at the start, middle or end of its share.
  std::vector<LayoutResultItem> results(n);
  std::int64_t p = start1;
  for (std::size_t i = 0; i < n; ++i) {
    LayoutItem* item = items[i];
    const boxItemWork& fact = work[i];
    const std::int64_t s1 = fact.size;
    std::int64_t s2;
    if (o == Orientation::Horizontal && fact.heightForWidth)
      s2 = item->AsHeightForWidther()->HeightForWidth(s1);
    else
      s2 = fact.fillsCross ? space2 : fact.prefCross;

    Alignment2D a = fact.alignment;
    if (a == Alignment2D::AlignDefault) a = alignment;
    const AxisAlignment mainAlign = alignmentAlong(a, o);
    const AxisAlignment crossAlign = alignmentAlong(a, across);

    std::int64_t mainPos = p;
    if (mainAlign == AxisAlignment::Far) mainPos += share;
    if (mainAlign == AxisAlignment::Center) mainPos += halfShare;

    std::int64_t crossPos = start2;
    if (crossAlign == AxisAlignment::Far) crossPos += space2 - s2;
    if (crossAlign == AxisAlignment::Center) crossPos += (space2 - s2) / 2;

    p += (mainAlign == AxisAlignment::Center ? 2 * halfShare : share) + s1 + spacing;
    results[i] = {item, rectangleAlong(o, mainPos, crossPos, s1, s2)};
  }
  return results;
}

}  // namespace tessel
