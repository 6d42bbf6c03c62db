// The box layout and whole passes against a reference: the distribution,
// the minimum-size answers and the pass written out step by step as the
// layout is described, without any of the shortcuts the engine takes for
// speed (sorting, caching, skipping work). Every result must be identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tessel/boxlayout.h"
#include "tessel/dpi.h"
#include "tessel/spaceritem.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

// ---- the reference ----

Size refMinSizeForSize(const boxLayoutItem& box, Size size);

// Container items are box items here; they answer at the client size they were built with.
const boxLayoutItem* asBox(const LayoutItem& item) { return dynamic_cast<const boxLayoutItem*>(&item); }

// A container has height-for-width when any descendant has it, searched depth first; other items
// ask their own HeightForWidther.
bool refHasHeightForWidth(const LayoutItem& item) {
  if (const ContainerLayoutItem* c = item.AsContainer()) {
    for (const auto& child : c->Children())
      if (refHasHeightForWidth(*child)) return true;
    return false;
  }
  const HeightForWidther* h = item.AsHeightForWidther();
  return h && h->HasHeightForWidth();
}

// A box answers by laying itself out at the width with the client height it was built with; other
// items are asked directly.
std::int64_t refHeightForWidth(const LayoutItem& item, std::int64_t width) {
  if (const boxLayoutItem* box = asBox(item))
    return refMinSizeForSize(*box, {width, box->geometry.ClientSize.Height}).Height;
  return item.AsHeightForWidther()->HeightForWidth(width);
}

Size refIdealSize(const LayoutItem& item) {
  if (const boxLayoutItem* box = asBox(item)) return refMinSizeForSize(*box, box->geometry.ClientSize);
  return item.AsIdealSizer()->IdealSize();
}

// The own minimum comes from the box's layout, a MinSizer, or the ideal size, in that order, else
// zero. It is raised to the geometry's MinSize and then capped by any MaxSize of at least 1, so
// the cap wins: own 50, MinSize 80 and MaxSize 60 give 60.
Size refMinSizeEffective(const LayoutItem& item) {
  Size own;
  if (const boxLayoutItem* box = asBox(item))
    own = refMinSizeForSize(*box, box->geometry.ClientSize);
  else if (const MinSizer* m = item.AsMinSizer())
    own = m->MinSize();
  else if (item.AsIdealSizer())
    own = refIdealSize(item);
  const Geometry& g = item.Geometry();
  std::int64_t w = std::max(own.Width, g.MinSize.Width), h = std::max(own.Height, g.MinSize.Height);
  if (g.MaxSize.Width >= 1 && g.MaxSize.Width < w) w = g.MaxSize.Width;
  if (g.MaxSize.Height >= 1 && g.MaxSize.Height < h) h = g.MaxSize.Height;
  return {w, h};
}

// A preferred size counts only for ideal sizers without height-for-width; any other item prefers
// {0, 0}.
Size refIdealForLayout(const LayoutItem& item) {
  if (!item.AsIdealSizer() || refHasHeightForWidth(item)) return {};
  return refIdealSize(item);
}

// Spacers, visible items and invisible items that keep their space are placed, except those with
// no preferred size and no layout flags.
std::vector<LayoutItem*> refItemsToLayout(const std::vector<std::unique_ptr<LayoutItem>>& children) {
  std::vector<LayoutItem*> chosen;
  for (const auto& child : children) {
    const bool placed = child->AsSpacer() || child->Visible() || child->Geometry().ConsumingSpaceWhenInvisible;
    if (!placed) continue;
    if (refIdealForLayout(*child) == Size{} && child->LayoutFlags() == 0) continue;
    chosen.push_back(child.get());
  }
  return chosen;
}

struct RefRecord {
  std::size_t index;
  std::int64_t prefSize, minSize, maxSize;
  std::int64_t stretch;
  bool greedy, spacer;
};

// Margins and spacing are scaled from 96 DPI, one record per item is built, and the records are
// sorted. The main axis is then distributed class by class, and finally each item is placed with
// its alignment.
std::vector<Rectangle> refBoxLayout(const std::vector<LayoutItem*>& items, Orientation o, Alignment2D alignment,
                                    Rectangle bounds, Margins margins96dpi, std::int64_t spacing96dpi,
                                    const StretchFactors& factors, int dpi) {
  const std::size_t n = items.size();
  if (n == 0) return {};
  const Margins m = MarginsFrom96DPI(margins96dpi, dpi);
  // For example spacing 5 at 144 DPI is 7.5, rounded to 8.
  const std::int64_t spacing = std::llround(static_cast<double>(spacing96dpi) * dpi / 96.0);
  const bool horizontal = o == Orientation::Horizontal;

  std::vector<RefRecord> records;
  std::vector<std::int64_t> shrink(n), prefCross(n);
  std::vector<bool> crossFills(n);
  std::int64_t shrinkTotal = 0, minRemaining = 0, stretchTotal[3] = {};
  std::size_t count0 = 0, count1 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const LayoutItem& item = *items[i];
    const LayoutFlags flags = item.LayoutFlags();
    const Geometry& g = item.Geometry();
    std::int64_t stretch = 1;
    // Items default to stretch 1, and a factor of 0 also counts as 1.
    if (auto it = factors.find(item.Handle()); it != factors.end() && it->second != 0) stretch = it->second;
    const Size pref = refIdealForLayout(item);
    const bool hfw = refHasHeightForWidth(item);
    RefRecord r{i, 0, 0, 0, stretch, false, item.AsSpacer() != nullptr};
    LayoutFlags shrinkF, growF, greedyF;
    if (horizontal) {
      r.minSize = refMinSizeEffective(item).Width;
      // The width cap is the geometry's MaxSize when positive, else the preferred width of an item
      // that cannot grow, else 32768.
      r.maxSize = g.MaxSize.Width > 0 ? g.MaxSize.Width : pref.Width > 0 && !(flags & HGrowable) ? pref.Width : 32768;
      prefCross[i] = pref.Height;
      r.prefSize = pref.Width;
      r.greedy = flags & HGreedy;
      crossFills[i] = flags & (VGrowable | VShrinkable);
      shrinkF = HShrinkable, growF = HGrowable, greedyF = HGreedy;
    } else {
      // A vertical height-for-width item needs the height it takes at the width between the
      // margins.
      r.minSize = hfw ? refHeightForWidth(item, bounds.Width - m.HNear - m.HFar) : refMinSizeEffective(item).Height;
      if (g.MaxSize.Height > 0)
        r.maxSize = g.MaxSize.Height;
      else if (hfw && !(flags & VGrowable))
        r.maxSize = r.minSize;
      else if (pref.Height > 0 && !(flags & VGrowable))
        r.maxSize = pref.Height;
      else
        r.maxSize = 32768;
      prefCross[i] = pref.Width;
      r.prefSize = pref.Height;
      r.greedy = flags & VGreedy;
      crossFills[i] = flags & (HGrowable | HShrinkable);
      shrinkF = VShrinkable, growF = VGrowable, greedyF = VGreedy;
    }
    // Only items that are shrinkable but neither growable nor greedy on the main axis may give up
    // the part of their preferred size above their minimum: pref 120 and min 80 give 40.
    if ((flags & (shrinkF | growF | greedyF)) == shrinkF && r.prefSize - r.minSize > 0) {
      shrink[i] = r.prefSize - r.minSize;
      shrinkTotal += shrink[i];
    }
    // minRemaining is what the items still to be sized need before any growth: preferred size for
    // shrinkers, minimum for the rest.
    minRemaining += shrink[i] > 0 ? r.prefSize : r.minSize;
    // Class 0 holds greedy non-spacers, 1 greedy spacers and 2 everything else; each class sums
    // its own stretch.
    const int cls = r.greedy ? (r.spacer ? 1 : 0) : 2;
    count0 += cls == 0;
    count1 += cls == 1;
    stretchTotal[cls] += stretch;
    records.push_back(r);
  }
  // Greedy records come first, then non-spacers, then larger minimums, then smaller cap per
  // stretch (integer division: cap 100 at stretch 3 gives 33). The sort is stable, so ties keep
  // item order.
  std::stable_sort(records.begin(), records.end(), [](const RefRecord& a, const RefRecord& b) {
    if (a.greedy != b.greedy) return a.greedy;
    if (a.spacer != b.spacer) return !a.spacer;
    if (a.minSize != b.minSize) return a.minSize > b.minSize;
    return a.maxSize / a.stretch < b.maxSize / b.stretch;
  });

  std::int64_t space1 = (horizontal ? bounds.Width - m.HNear - m.HFar : bounds.Height - m.VNear - m.VFar);
  const std::int64_t space2 = (horizontal ? bounds.Height - m.VNear - m.VFar : bounds.Width - m.HNear - m.HFar);
  const std::int64_t start1 = horizontal ? bounds.X + m.HNear : bounds.Y + m.VNear;
  const std::int64_t start2 = horizontal ? bounds.Y + m.VNear : bounds.X + m.HNear;
  std::int64_t spacingRemaining = spacing * static_cast<std::int64_t>(n - 1);
  // excess0 is taken once; when negative the preferred sizes do not fit, and every shrinker gives
  // up a share proportional to its shrink amount.
  const double excess0 = static_cast<double>(space1 - minRemaining - spacingRemaining);
  std::vector<std::int64_t> sizes(n);
  const std::size_t classEnd[3] = {count0, count0 + count1, n};
  std::size_t r = 0;
  for (int cls = 0; cls < 3; ++cls) {
    std::int64_t stretchRemaining = stretchTotal[cls];
    for (; r < classEnd[cls]; ++r) {
      const RefRecord& rec = records[r];
      const std::size_t k = rec.index;
      std::int64_t size;
      bool grows = true;
      if (shrink[k] > 0) {
        size = rec.prefSize;
        if (excess0 < 0) {
          // For example excess0 of -30, shrinkTotal 60 and shrink 40 take 20 away, never more than
          // the shrink amount; a shrunk item does not also grow.
          size -= std::min<std::int64_t>(
              shrink[k], std::llround((-excess0 / static_cast<double>(shrinkTotal)) * static_cast<double>(shrink[k])));
          grows = false;
        }
      } else {
        size = rec.minSize;
      }
      // Growth is the current excess times this record's stretch over the stretch still remaining,
      // recomputed after each record so rounding carries forward, and then clamped to min and max.
      // Excess 100 over three stretch-1 records gives 33, then 67/2 rounds to 34, then 33, for 100
      // in all.
      if (grows && rec.minSize < rec.maxSize) {
        const std::int64_t excess = space1 - minRemaining - spacingRemaining;
        size += std::llround(static_cast<double>(excess) * static_cast<double>(rec.stretch) /
                             static_cast<double>(stretchRemaining));
        if (size < rec.minSize)
          size = rec.minSize;
        else if (size > rec.maxSize)
          size = rec.maxSize;
      }
      sizes[k] = size;
      minRemaining -= shrink[k] > 0 ? rec.prefSize : rec.minSize;
      stretchRemaining -= rec.stretch;
      space1 -= size + spacing;
      spacingRemaining -= spacing;
    }
  }
  // leftover is the space no record took, for example because of caps; share and halfShare divide
  // it among the n items.
  const std::int64_t leftover = space1 - minRemaining - spacingRemaining;
  const auto count = static_cast<std::int64_t>(n);
  const std::int64_t share = leftover / count, halfShare = leftover / (2 * count);

  // near 0, centre 1, far 2 of one component of an alignment
  auto horizontalPart = [](int a) { return (a == 1 || a == 4 || a == 7) ? 0 : (a == 3 || a == 6 || a == 9) ? 2 : 1; };
  auto verticalPart = [](int a) { return (a >= 1 && a <= 3) ? 0 : (a >= 7 && a <= 9) ? 2 : 1; };
  std::vector<Rectangle> placed;
  std::int64_t p = start1;
  for (std::size_t i = 0; i < n; ++i) {
    const LayoutItem& item = *items[i];
    const std::int64_t s1 = sizes[i];
    std::int64_t s2;
    // The cross size is the height for the laid-out width for horizontal height-for-width items,
    // else the full cross space for items that grow or shrink across, else the preferred cross
    // size.
    if (horizontal && refHasHeightForWidth(item))
      s2 = refHeightForWidth(item, s1);
    else
      s2 = crossFills[i] ? space2 : prefCross[i];
    Alignment2D a2 = item.Geometry().Alignment;
    if (a2 == Alignment2D::AlignDefault) a2 = alignment;
    const int a = static_cast<int>(a2);
    const int mainA = horizontal ? horizontalPart(a) : verticalPart(a);
    const int crossA = horizontal ? verticalPart(a) : horizontalPart(a);
    // A near item sits at p, a far one after its share of leftover, and a centred one after half a
    // share. The advance uses 2 * halfShare for centred items, which can be less than share:
    // leftover 7 over 2 items gives share 3 but 2 * halfShare 2.
    const std::int64_t mainPos = mainA == 0 ? p : mainA == 2 ? p + share : p + halfShare;
    const std::int64_t crossPos = crossA == 0   ? start2
                                  : crossA == 2 ? start2 + space2 - s2
                                                : start2 + (space2 - s2) / 2;
    p = mainA == 1 ? p + 2 * halfShare + s1 + spacing : p + share + s1 + spacing;
    placed.push_back(horizontal ? Rectangle{mainPos, crossPos, s1, s2} : Rectangle{crossPos, mainPos, s2, s1});
  }
  return placed;
}

// The box is laid out at the given size; main-axis minimums plus margins and gaps are then summed,
// and the largest cross minimum is added. A height-for-width item's minimum height is taken at the
// width it was given.
Size refMinSizeForSize(const boxLayoutItem& box, Size size) {
  const std::vector<LayoutItem*> items = refItemsToLayout(box.children);
  const int dpi = box.ctx->DPI();
  const Orientation o = box.LayoutOrientation();
  const std::vector<Rectangle> bounds = refBoxLayout(items, o, box.alignment, {0, 0, size.Width, size.Height},
                                                     box.margins96dpi, box.spacing96dpi, {}, dpi);
  const Margins m = MarginsFrom96DPI(box.margins96dpi, dpi);
  std::int64_t w = m.HNear + m.HFar, h = m.VNear + m.VFar, cross = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Size min = refMinSizeEffective(*items[i]);
    if (refHasHeightForWidth(*items[i])) min.Height = refHeightForWidth(*items[i], bounds[i].Width);
    if (o == Orientation::Vertical) {
      cross = std::max(cross, min.Width);
      h += min.Height;
    } else {
      cross = std::max(cross, min.Height);
      w += min.Width;
    }
  }
  const std::int64_t gaps = items.empty() ? 0
                                          : std::llround(static_cast<double>(box.spacing96dpi) * dpi / 96.0) *
                                                static_cast<std::int64_t>(items.size() - 1);
  if (o == Orientation::Horizontal) return {w + gaps, h + cross};
  return {w + cross, h + gaps};
}

// A whole pass, container by container from the root (the trees here have no stretch factors).
std::map<WindowHandle, std::vector<LayoutResultWindow>> refPass(const boxLayoutItem& root, Size size) {
  std::map<WindowHandle, std::vector<LayoutResultWindow>> results;
  // The lambda receives itself as self so that it can recurse; each child box is laid out at the
  // size its parent gave it.
  auto visit = [&](auto& self, const boxLayoutItem& box, Size clientSize) -> void {
    const std::vector<LayoutItem*> items = refItemsToLayout(box.children);
    const std::vector<Rectangle> bounds =
        refBoxLayout(items, box.LayoutOrientation(), box.alignment, {0, 0, clientSize.Width, clientSize.Height},
                     box.margins96dpi, box.spacing96dpi, {}, box.ctx->DPI());
    std::vector<LayoutResultWindow>& placed = results[box.handle];
    for (std::size_t i = 0; i < items.size(); ++i) placed.push_back({items[i]->Handle(), bounds[i]});
    for (std::size_t i = 0; i < items.size(); ++i)
      if (const boxLayoutItem* child = asBox(*items[i])) self(self, *child, bounds[i].Size());
  };
  visit(visit, root, size);
  return results;
}

// ---- the cases ----

// A random row or column: random hints drawn from a palette of a few kinds
// (so that many records tie in the distribution order) or freely, greedy and
// plain spacers, stretch factors, any DPI, lengths from 1 to several hundred.
struct RandomRow {
  std::unique_ptr<boxLayoutItem> box;
  std::vector<LayoutItem*> items;
  Orientation o;
  Rectangle bounds;
  StretchFactors stretch;

  explicit RandomRow(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const int dpis[] = {96, 120, 144};
    auto ctx = testing::makeContext(dpis[pick(0, 2)]);
    o = pick(0, 1) ? Orientation::Horizontal : Orientation::Vertical;
    box = testing::makeBox(ctx, o, 100000, {pick(0, 9), pick(0, 9), pick(0, 9), pick(0, 9)}, pick(0, 8),
                           static_cast<Alignment2D>(pick(0, 9)));
    // About one row in six is long, with 33 to 400 items.
    const std::int64_t n = pick(0, 5) == 0 ? pick(33, 400) : pick(1, 32);
    std::vector<testing::Hints> palette;
    for (std::int64_t k = pick(1, 6); k > 0; --k) palette.push_back(testing::randomHints(rng));
    // Drawing hints from a small palette makes many records equal, so the sort's tie rules decide
    // the order.
    const bool fromPalette = pick(0, 1) == 1;
    for (WindowHandle h = 1; h <= static_cast<WindowHandle>(n); ++h) {
      // About one item in 16 is a spacer with random flags, some of them greedy.
      if (pick(0, 15) == 0) {
        const LayoutFlags flags = static_cast<LayoutFlags>(pick(0, 63));
        box->AddChild(std::make_unique<spacerLayoutItem>(box->ctx, Size{pick(0, 40), pick(0, 40)}, flags, false));
        items.push_back(box->children.back().get());
        continue;
      }
      testing::Hints hints =
          fromPalette ? palette[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(palette.size()) - 1))]
                      : testing::randomHints(rng);
      // Widgets are forced visible, so only missing flags and a missing preferred size can leave
      // them out.
      hints.visible = true;
      items.push_back(&testing::addWidget(*box, h, hints));
      if (pick(0, 4) == 0) stretch[h] = static_cast<int>(pick(1, 4));
    }
    const std::int64_t perItem = pick(0, 150);
    // Bounds may be far smaller than the items want, which drives excess0 below zero and makes
    // items shrink.
    bounds = {pick(-20, 20), pick(-20, 20), pick(0, perItem * n + 40), pick(0, perItem * n + 40)};
  }
};

// Over 4000 seeds the engine's result must equal the reference for every item, both in which item
// it is and in its exact bounds.
TEST(BoxLayoutReference, DistributionAndPlacementAreThoseOfTheWrittenSteps) {
  int longRows = 0;
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    const RandomRow r(seed);
    const auto results = boxLayoutItems(*r.box, r.items, r.o, r.box->alignment, r.bounds, r.box->margins96dpi,
                                        r.box->spacing96dpi, r.stretch);
    const auto expected = refBoxLayout(r.items, r.o, r.box->alignment, r.bounds, r.box->margins96dpi,
                                       r.box->spacing96dpi, r.stretch, r.box->ctx->DPI());
    ASSERT_EQ(results.size(), expected.size()) << "seed " << seed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(results[i].Item, r.items[i]) << "seed " << seed;
      ASSERT_EQ(results[i].Bounds, expected[i]) << "seed " << seed << ", item " << i << " of " << expected.size();
    }
    longRows += expected.size() > 32;
  }
  // More than 400 of the rows must have over 32 items, so the long-row paths really run.
  EXPECT_GT(longRows, 400) << "the generator must exercise long rows";
}

// Every box of a random tree, asked its minimum at several sizes, and whole
// passes over such trees (and the two regular forms) on one and two workers.
TEST(BoxLayoutReference, MinimumsAndPassesAreThoseOfTheWrittenSteps) {
  // The same passes run on one and on two workers, and both must match the single reference.
  WorkerPool one(1), two(2);
  for (std::uint64_t seed = 1; seed <= 80; ++seed) {
    const Size client{static_cast<std::int64_t>(150 + seed * 9 % 900), static_cast<std::int64_t>(100 + seed * 7 % 700)};
    // tree() builds a new tree from the same seed on every call, so the minimum queries, the
    // reference pass and each engine pass each use their own tree.
    auto tree = [&] {
      return testing::randomTree(seed, 4 + static_cast<int>(seed % 16), 20 + static_cast<int>(seed * 3 % 200), client);
    };

    auto asked = tree();
    // Every box of the tree is gathered breadth first by walking the growing vector.
    std::vector<const boxLayoutItem*> boxes{asked.get()};
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (const auto& child : boxes[i]->children)
        if (const boxLayoutItem* b = asBox(*child)) boxes.push_back(b);
    for (const boxLayoutItem* b : boxes)
      for (const Size at : {Size{0, 0}, client, Size{client.Width / 3, client.Height / 2}})
        ASSERT_EQ(b->MinSizeForSize(at), refMinSizeForSize(*b, at)) << "seed " << seed << ", box " << b->handle;

    const auto expected = refPass(*tree(), client);
    ASSERT_EQ(testing::byContainer(testing::runPass(tree(), one)), expected) << "seed " << seed;
    ASSERT_EQ(testing::byContainer(testing::runPass(tree(), two)), expected) << "seed " << seed;
  }
  // The unary plus turns each captureless lambda into a function pointer, so that both fit one
  // initializer list.
  for (auto form : {+[] {
                      return testing::formTree(100, 10, {1200, 4000});
                    },
                    +[] {
                      return testing::labelEditForm({1200, 4000});
                    }}) {
    const auto expected = refPass(*form(), {1200, 4000});
    EXPECT_EQ(testing::byContainer(testing::runPass(form(), one)), expected);
    EXPECT_EQ(testing::byContainer(testing::runPass(form(), two)), expected);
  }
}

}  // namespace
}  // namespace tessel
