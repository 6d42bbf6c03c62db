// Properties of the box layout and of whole passes over random trees.
#include <gtest/gtest.h>

#include <random>

#include "tessel/boxlayout.h"
#include "tessel/dpi.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using testing::FakeItem;

// One random row or column: its container, its items and where they go.
struct RandomBox {
  // A context whose DPI is drawn from 96, 120 or 144. makeBox gets the same context, so the box
  // and the converted fields below agree on scale.
  std::shared_ptr<LayoutContext> ctx;
  std::unique_ptr<boxLayoutItem> box;
  std::vector<LayoutItem*> items;
  Orientation o;
  Rectangle bounds;
  Margins margins;  // pixels
  std::int64_t spacing;

  // Every draw comes from one generator seeded with seed, in a fixed order. Equal seeds build
  // equal boxes, and reordering the draws changes every case. anyAlignment false resets each
  // item's drawn alignment to the default.
  explicit RandomBox(std::uint64_t seed, Alignment2D alignment = Alignment2D::AlignDefault, bool anyAlignment = true) {
    std::mt19937_64 rng(seed);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const int dpis[] = {96, 120, 144};
    ctx = testing::makeContext(dpis[pick(0, 2)]);
    o = pick(0, 1) ? Orientation::Horizontal : Orientation::Vertical;
    // Margins and spacing are drawn in 96-DPI units for the box. The fields below hold them
    // converted to this context's DPI in pixels, the unit the results use.
    const Margins margins96{pick(0, 9), pick(0, 9), pick(0, 9), pick(0, 9)};
    const std::int64_t spacing96 = pick(0, 8);
    box = testing::makeBox(ctx, o, 1000, margins96, spacing96, alignment);
    margins = MarginsFrom96DPI(margins96, ctx->DPI());
    spacing = IntFrom96DPI(spacing96, ctx->DPI());
    // At least one item, so items.size() - 1 cannot underflow and n is never zero when the
    // leftover is divided.
    const std::int64_t n = pick(1, 12);
    for (WindowHandle h = 1; h <= static_cast<WindowHandle>(n); ++h) {
      testing::Hints hints = testing::randomHints(rng);
      if (!anyAlignment) hints.alignment = Alignment2D::AlignDefault;
      items.push_back(&testing::addWidget(*box, h, hints));
    }
    // The origin may be negative. Width and height may be zero, so space() goes negative when the
    // margins exceed the extent.
    bounds = {pick(-20, 20), pick(-20, 20), pick(0, 900), pick(0, 900)};
  }

  std::vector<LayoutResultItem> layOut() const {
    // Passes the box's own 96-DPI margins and spacing, not the converted pixel fields.
    return boxLayoutItems(*box, items, o, box->alignment, bounds, box->margins96dpi, box->spacing96dpi, {});
  }

  std::int64_t innerCross() const {
    return crossExtent(bounds.Size(), o) - crossNear(margins, o) - crossFar(margins, o);
  }
  std::int64_t space() const { return mainExtent(bounds.Size(), o) - mainNear(margins, o) - mainFar(margins, o); }

  // The main-axis minimum a layout must respect for an item.
  std::int64_t minimumOf(const LayoutItem& item) const {
    // In a vertical box a height-for-width item's minimum depends on the width left inside the
    // horizontal margins.
    if (o == Orientation::Vertical && hasHeightForWidth(item))
      return item.AsHeightForWidther()->HeightForWidth(bounds.Width - margins.HNear - margins.HFar);
    return mainExtent(minSizeEffective(item), o);
  }

  // What the items ask for before any excess: the minimum, or the ideal size
  // of an item that may only shrink.
  std::int64_t demandOf(const LayoutItem& item) const {
    // Keeps only this axis's flags. The ideal size counts only when shrinkable is the item's sole
    // flag and ideal exceeds the minimum. A shrink-only item with ideal 80 and minimum 30 demands
    // 80; if it may also grow, it demands 30.
    const LayoutFlags along = item.LayoutFlags() & (shrinkableAlong(o) | growableAlong(o) | greedyAlong(o));
    const std::int64_t ideal = mainExtent(idealSizeForLayout(item), o);
    const std::int64_t min = minimumOf(item);
    return along == shrinkableAlong(o) && ideal > min ? ideal : min;
  }
};

constexpr int randomCases = 3000;

TEST(BoxLayoutProperties, NoItemBelowItsMinimumAndEverythingInsideWhenTheDemandsFit) {
  int fitting = 0;
  for (std::uint64_t seed = 1; seed <= randomCases; ++seed) {
    RandomBox r(seed);
    const auto results = r.layOut();
    ASSERT_EQ(results.size(), r.items.size()) << "seed " << seed;
    // Starts with the n - 1 gaps between items.
    std::int64_t demand = r.spacing * static_cast<std::int64_t>(r.items.size() - 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
      ASSERT_EQ(results[i].Item, r.items[i]) << "results in item order, seed " << seed;
      // The minimum is checked for every seed, including those whose demands overflow the space.
      ASSERT_GE(mainExtent(results[i].Bounds.Size(), r.o), r.minimumOf(*r.items[i])) << "seed " << seed;
      demand += r.demandOf(*r.items[i]);
    }
    if (demand > r.space()) continue;
    ++fitting;
    // Everything fits: items in order, apart by at least the spacing, inside the margins.
    std::int64_t end = mainOrigin(r.bounds, r.o) + mainNear(r.margins, r.o) - r.spacing;
    for (const LayoutResultItem& result : results) {
      const std::int64_t start = mainOrigin(result.Bounds, r.o);
      ASSERT_GE(start, end + r.spacing) << "seed " << seed;
      end = start + mainExtent(result.Bounds.Size(), r.o);
    }
    // The last item's end must not pass the far margin.
    ASSERT_LE(end, mainOrigin(r.bounds, r.o) + mainExtent(r.bounds.Size(), r.o) - mainFar(r.margins, r.o))
        << "seed " << seed;
  }
  // More than 750 of the 3000 seeds must fit, or the ordering checks would rarely run.
  EXPECT_GT(fitting, randomCases / 4) << "the generator must exercise the fitting case";
}

TEST(BoxLayoutProperties, SizesSpacingsAndLeftoverAddUpToTheSpace) {
  // With every item at the start of its share, item i starts at
  // start + i * share + (sizes and spacings before it); what remains after the
  // last item is the leftover's truncation remainder.
  for (std::uint64_t seed = 1; seed <= randomCases; ++seed) {
    // Top-left alignment for the box and default alignment for every item put each item at the
    // start of its share.
    RandomBox r(seed, Alignment2D::AlignTopLeft, false);
    const auto results = r.layOut();
    const auto n = static_cast<std::int64_t>(results.size());
    std::int64_t sizes = 0;
    for (const LayoutResultItem& result : results) sizes += mainExtent(result.Bounds.Size(), r.o);
    // Example: space 100, sizes 30 and 20, spacing 5, n = 2 gives leftover 45. share is then 22,
    // so the second item is expected 22 + 30 + 5 = 57 after the inner start.
    const std::int64_t leftover = r.space() - sizes - r.spacing * (n - 1);
    const std::int64_t share = leftover / n;
    std::int64_t expectedStart = mainOrigin(r.bounds, r.o) + mainNear(r.margins, r.o);
    for (const LayoutResultItem& result : results) {
      ASSERT_EQ(mainOrigin(result.Bounds, r.o), expectedStart) << "seed " << seed;
      ASSERT_EQ(crossOrigin(result.Bounds, r.o), crossOrigin(r.bounds, r.o) + crossNear(r.margins, r.o));
      // The next item starts after this item's share, its size and one spacing.
      expectedStart += share + mainExtent(result.Bounds.Size(), r.o) + r.spacing;
    }
  }
}

TEST(BoxLayoutProperties, IdenticalInputGivesIdenticalOutput) {
  for (std::uint64_t seed = 1; seed <= 500; ++seed) {
    // Two boxes are built separately from the same seed, so any difference comes from the layout
    // itself.
    RandomBox a(seed), b(seed);
    const auto ra = a.layOut(), rb = b.layOut();
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i) ASSERT_EQ(ra[i].Bounds, rb[i].Bounds) << "seed " << seed;
  }
}

TEST(PassProperties, PassesOverIdenticalTreesAgreeOnAnyNumberOfWorkers) {
  WorkerPool one(1), several(3);
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    // The client size grows with the seed: seed 1 gives 207 by 155.
    const Size client{static_cast<std::int64_t>(200 + seed * 7), static_cast<std::int64_t>(150 + seed * 5)};
    // Each pass gets its own tree built from the same seed, so one pass never runs over the
    // other's tree.
    const auto serial = testing::runPass(testing::randomTree(seed, 12, 60, client), one);
    const auto parallel = testing::runPass(testing::randomTree(seed, 12, 60, client), several);
    ASSERT_EQ(testing::byContainer(serial), testing::byContainer(parallel)) << "seed " << seed;
    // Only the parallel results are checked for ordering, starting from handle 1.
    ASSERT_TRUE(testing::containersBeforeDescendants(parallel, 1)) << "seed " << seed;
  }
}

TEST(PassProperties, EveryContainerReachedReportsOnceRootFirst) {
  WorkerPool pool(2);
  auto tree = testing::randomTree(7, 30, 200, {640, 480});
  const auto results = testing::runPass(tree, pool);
  std::map<WindowHandle, int> reports;
  // Each report increments its container's count, so a container reported twice shows a count of
  // 2.
  for (const LayoutResult& r : results) ++reports[r.container];
  for (const auto& [container, count] : reports) EXPECT_EQ(count, 1) << container;
  // Handle 1 must be the first report.
  EXPECT_EQ(results.front().container, 1u) << "the root comes first";
}

}  // namespace
}  // namespace tessel
