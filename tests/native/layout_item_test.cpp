// The item model: DPI scaling, effective minimums and their per-pass cache,
// the predicates that choose the items a layout places, and the layout base.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tessel/boxlayout.h"
#include "tessel/cachedminsize.h"
#include "tessel/dpi.h"
#include "tessel/fault.h"
#include "tessel/greedyitem.h"
#include "tessel/layout.h"
#include "tessel/layoutitem.h"
#include "tessel/spaceritem.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using testing::addWidget;
using testing::FakeItem;
using testing::Hints;
using testing::makeContext;

// Each case scales a value from 96 DPI up to dpi (value × dpi / 96) and back down (value × 96 /
// dpi); the trailing comments give the unrounded quotients, and the negative case shows that
// halves move away from zero, not up.
TEST(Dpi, ScalingRoundsHalfAwayFromZero) {
  struct Case {
    std::int64_t value;
    int dpi;
    std::int64_t from96, to96;
  };
  const Case cases[] = {
      {1, 144, 2, 1},     // 1.5 -> 2; 0.67 -> 1
      {-1, 144, -2, -1},  // -1.5 -> -2
      {10, 120, 13, 8},   // 12.5 -> 13; 8
      {13, 120, 16, 10},  // 16.25; 10.4 -> 10
      {5, 144, 8, 3},     // a splitter handle: 7.5 -> 8; 3.33 -> 3
      {9, 96, 9, 9},     {0, 192, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntFrom96DPI(c.value, c.dpi), c.from96) << c.value << " at " << c.dpi;
    EXPECT_EQ(IntTo96DPI(c.value, c.dpi), c.to96) << c.value << " at " << c.dpi;
  }
  // Sizes scale each component alone: 10 × 144 / 96 = 15, and -1 × 1.5 = -1.5 becomes -2.
  EXPECT_EQ(SizeFrom96DPI({10, -1}, 144), (Size{15, -2}));
  // 15 × 96 / 144 = 10, and 3 × 96 / 144 = 2 exactly.
  EXPECT_EQ(SizeTo96DPI({15, 3}, 144), (Size{10, 2}));
  // 9 × 1.5 = 13.5 rounds to 14, and 6 × 1.5 = 9; each side of the margins is scaled separately.
  EXPECT_EQ(MarginsFrom96DPI({9, 9, 6, 0}, 144), (Margins{14, 14, 9, 0}));
}

// The cases show the order of the rules: MinSize is used if present, else IdealSize, else zero.
// The geometry minimum then raises each axis. A positive maximum then caps that axis. A maximum of
// 0 or below leaves its axis alone, as the {30, 0} case shows for the height.
TEST(MinSizeEffective, OwnMinimumRaisedByGeometryMinimumAndCappedByMaximum) {
  struct Case {
    const char* name;
    Hints hints;
    Size expected;
  };
  const Case cases[] = {
      {"no capabilities", {}, {0, 0}},
      {"MinSize wins over IdealSize", {.ideal = Size{80, 30}, .min = Size{40, 20}}, {40, 20}},
      {"IdealSize without MinSize", {.ideal = Size{80, 30}}, {80, 30}},
      {"geometry minimum raises", {.min = Size{40, 20}, .geometryMin = {60, 10}}, {60, 20}},
      {"maximum below minimum wins", {.min = Size{40, 20}, .maxSize = {30, 0}}, {30, 20}},
      {"maximum above minimum is ignored", {.min = Size{40, 20}, .maxSize = {50, 50}}, {40, 20}},
      {"negative maximum means none", {.min = Size{40, 20}, .maxSize = {-5, -1}}, {40, 20}},
      {"maximum 1 counts", {.min = Size{40, 20}, .maxSize = {1, 1}}, {1, 1}},
  };
  // Every case gets a fresh item with handle 1 but the same context, so a cached minimum from one
  // case could leak into the next.
  auto ctx = makeContext();
  for (const Case& c : cases) EXPECT_EQ(minSizeEffective(FakeItem(ctx, 1, c.hints)), c.expected) << c.name;
}

// The first call asks the child and stores the answer in the context. The second call must be
// served from that store, so MinSize runs only once.
TEST(MinSizeEffective, ContainerCachesEachChildOncePerPass) {
  auto ctx = makeContext();
  auto box = testing::makeBox(ctx, Orientation::Horizontal, 1);
  // Counts how often the container asks for the minimum; the counter is mutable because MinSize is
  // const.
  struct CountingItem : FakeItem {
    using FakeItem::FakeItem;
    Size MinSize() const override {
      ++calls;
      return {40, 20};
    }
    mutable int calls = 0;
  };
  // The hint gives the item a minimum so that minSizeEffective consults MinSize; the override
  // supplies the value actually used.
  auto counting = std::make_unique<CountingItem>(ctx, 2, Hints{.min = Size{}});
  CountingItem& child = *counting;
  box->AddChild(std::move(counting));
  EXPECT_EQ(box->MinSizeEffectiveForChild(child), (Size{40, 20}));
  EXPECT_EQ(box->MinSizeEffectiveForChild(child), (Size{40, 20}));
  // One call across two queries proves the second answer came from the cache.
  EXPECT_EQ(child.calls, 1);
  // The cache is held by the context, not by the container.
  EXPECT_EQ(ctx->cachedMinSizeEffective(&child), (Size{40, 20}));
  // A new context starts empty, so a minimum computed in one pass is never reused in the next.
  EXPECT_FALSE(makeContext()->cachedMinSizeEffective(&child)) << "each pass has its own cache";
}

// CachedMinSize holds an optional Size that tasks may store and load concurrently.
TEST(MinSizeEffective, CachedEntryIsNeverSeenHalfWrittenWhileTasksStoreIt) {
  CachedMinSize entry;
  EXPECT_FALSE(entry.load()) << "nothing before the first store";
  entry.store({3, 4});
  entry.store({5, 6});
  EXPECT_EQ(entry.load(), (Size{5, 6})) << "a store replaces the older value";

  // Two tasks store squares while a third reads: a torn read would mix the
  // width of one store with the height of another.
  entry.store({0, 0});
  // Relaxed ordering is enough because the flag only ends the loops and carries no data.
  std::atomic<bool> stop{false};
  // One writer stores odd sides and the other even sides, both in steps of 2, so no two stores
  // share a side. Any read whose width and height differ must therefore have mixed two stores.
  auto storeSquares = [&](std::int64_t from) {
    for (std::int64_t side = from; !stop.load(std::memory_order_relaxed); side += 2) entry.store({side, side});
  };
  std::thread odd(storeSquares, 1), even(storeSquares, 2);
  int torn = 0;
  // Many reads raise the chance of overlapping a store while both writers run.
  for (int read = 0; read < 200000; ++read) {
    const std::optional<Size> size = entry.load();
    // An empty load also counts as a failure, because {0, 0} was stored before either writer
    // started.
    if (!size || size->Width != size->Height) ++torn;
  }
  // The writers loop until this flag is set, so it must be set before the joins or they would
  // never return.
  stop = true;
  odd.join();
  even.join();
  EXPECT_EQ(torn, 0);
}

// The parent runs at 120 DPI and the child is built with its own 96 DPI context; AddChild must
// replace that context with the parent's.
TEST(LayoutItem, AddChildSharesContextAndSetsParent) {
  auto ctx = makeContext(120);
  auto box = testing::makeBox(ctx, Orientation::Horizontal, 1);
  LayoutItem& child = box->AddChild(std::make_unique<FakeItem>(makeContext(96), 2, Hints{}));
  EXPECT_EQ(child.Context(), ctx.get());
  EXPECT_EQ(child.Parent(), box.get());
  // containsHandle matches the box's own handle as well as its children's.
  EXPECT_TRUE(box->containsHandle(2));
  EXPECT_TRUE(box->containsHandle(1));
  EXPECT_FALSE(box->containsHandle(3));
  // A null context is refused with a Fault at construction.
  EXPECT_THROW(FakeItem(nullptr, 1, Hints{}), Fault);
}

// The items below each container, whether a subtree is filled before or after it is attached.
TEST(LayoutItem, ItemsBelowCountsEveryLevelInAnyOrderOfBuilding) {
  // Handles 2 to 9 end up below the root, so the expected count is 8.
  auto ctx = makeContext();
  auto root = testing::makeBox(ctx, Orientation::Vertical, 1);
  // Filled before it is attached: two widgets.
  auto filled = testing::makeBox(ctx, Orientation::Horizontal, 2);
  testing::addWidget(*filled, 3, Hints{});
  testing::addWidget(*filled, 4, Hints{});
  boxLayoutItem& attachedFilled = *filled;
  root->AddChild(std::move(filled));
  // Attached empty, then filled two levels deep.
  auto empty = testing::makeBox(ctx, Orientation::Horizontal, 5);
  boxLayoutItem& attachedEmpty = *empty;
  root->AddChild(std::move(empty));
  auto innerBox = testing::makeBox(ctx, Orientation::Vertical, 6);
  boxLayoutItem& inner = *innerBox;
  attachedEmpty.AddChild(std::move(innerBox));
  testing::addWidget(inner, 7, Hints{});
  testing::addWidget(attachedEmpty, 8, Hints{});
  testing::addWidget(*root, 9, Hints{});

  // Boxes 2, 5 and 6 and widgets 3, 4, 7, 8 and 9 make 8; the count must include items added after
  // their container was attached.
  EXPECT_EQ(root->ItemsBelow(), 8u);
  EXPECT_EQ(attachedFilled.ItemsBelow(), 2u);
  // Inner box 6, its widget 7 and widget 8 make 3.
  EXPECT_EQ(attachedEmpty.ItemsBelow(), 3u);
  EXPECT_EQ(inner.ItemsBelow(), 1u);
  // The form tree has 100 rows of 10 widgets each, giving 100 + 100 × 10 = 1100.
  EXPECT_EQ(testing::formTree(100, 10, {1200, 4000})->ItemsBelow(), 1100u);
}

// The container reports height-for-width as soon as one child does.
TEST(LayoutItem, ContainerHasHeightForWidthWhenAnyChildHas) {
  auto ctx = makeContext();
  auto box = testing::makeBox(ctx, Orientation::Vertical, 1);
  testing::addWidget(*box, 2, {.min = Size{10, 10}});
  EXPECT_FALSE(box->HasHeightForWidth());
  // An hfwArea hint gives this child height-for-width.
  testing::addWidget(*box, 3, {.hfwArea = 1000});
  EXPECT_TRUE(box->HasHeightForWidth());
}

// shouldLayoutItem decides whether an item takes part at all. itemsToLayout further drops items
// that have no layout flags and no nonzero ideal size.
TEST(ChoosingItems, ShouldLayoutItemAndItemsToLayout) {
  auto ctx = makeContext();
  struct Case {
    const char* name;
    Hints hints;
    bool spacer;
    bool should;  // shouldLayoutItem
    bool chosen;  // kept by itemsToLayout
  };
  // The height-for-width case shows that an hfw item's ideal size counts as 0 × 0. Without flags
  // it is dropped even though its ideal size is 10 × 10.
  const Case cases[] = {
      {"visible with flags", {.flags = HGrowable}, false, true, true},
      {"hidden", {.flags = HGrowable, .visible = false}, false, false, false},
      {"hidden but consuming space",
       {.flags = HGrowable, .visible = false, .consumeSpaceWhenInvisible = true},
       false,
       true,
       true},
      {"no ideal size and no flags", {}, false, true, false},
      {"ideal 0 x 0 and no flags", {.ideal = Size{}}, false, true, false},
      {"ideal size without flags", {.ideal = Size{10, 0}}, false, true, true},
      {"height-for-width ideal counts as 0 x 0", {.ideal = Size{10, 10}, .hfwArea = 100}, false, true, false},
      {"hidden spacer", {}, true, true, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<LayoutItem> item;
    if (c.spacer) {
      // A growable 10 × 10 spacer is hidden through its base afterwards. It is still laid out and
      // chosen, unlike the hidden widget above.
      item = std::make_unique<spacerLayoutItem>(ctx, Size{10, 10}, HGrowable, false);
      item->AsLayoutItemBase()->visible = false;
    } else {
      item = std::make_unique<FakeItem>(ctx, 1, c.hints);
    }
    EXPECT_EQ(shouldLayoutItem(item.get()), c.should) << c.name;
    std::vector<std::unique_ptr<LayoutItem>> list;
    list.push_back(std::move(item));
    // With a one-item list the chosen set has either that item or nothing.
    EXPECT_EQ(itemsToLayout(list).size(), c.chosen ? 1u : 0u) << c.name;
  }
  // A null item is never laid out.
  EXPECT_FALSE(shouldLayoutItem(nullptr));
}

// A visible widget counts as something shown, but a spacer does not, and neither does a container
// with no children.
TEST(ChoosingItems, AnyVisibleItemInHierarchy) {
  auto ctx = makeContext();
  EXPECT_FALSE(anyVisibleItemInHierarchy(nullptr));
  FakeItem leaf(ctx, 1, {});
  EXPECT_TRUE(anyVisibleItemInHierarchy(&leaf));
  EXPECT_FALSE(anyVisibleItemInHierarchy(std::make_unique<spacerLayoutItem>(ctx, Size{1, 1}, 0, false).get()));

  auto outer = testing::makeBox(ctx, Orientation::Vertical, 1);
  EXPECT_FALSE(anyVisibleItemInHierarchy(outer.get())) << "a container without children shows nothing";
  auto inner = testing::makeBox(ctx, Orientation::Horizontal, 2);
  FakeItem& hidden = testing::addWidget(*inner, 3, {.visible = false});
  auto& innerRef = outer->AddChild(std::move(inner));
  // The only leaf is hidden, so nothing in the tree is shown.
  EXPECT_FALSE(anyVisibleItemInHierarchy(outer.get()));
  hidden.visible = true;
  EXPECT_TRUE(anyVisibleItemInHierarchy(outer.get()));
  innerRef.AsLayoutItemBase()->visible = false;
  // Hiding the inner container hides the whole branch even though its leaf is visible again.
  EXPECT_FALSE(anyVisibleItemInHierarchy(outer.get())) << "a hidden container hides its children";
}

// At 144 DPI both items scale their sizes by 1.5; 150 and 75 match 100 and 50 at 96 DPI, and the
// spacer's 10 becomes 15.
TEST(SpecialItems, GreedyAndSpacerScaleToTheContextDpi) {
  auto ctx = makeContext(144);
  greedyLayoutItem greedy(ctx);
  EXPECT_EQ(greedy.LayoutFlags(), 63);
  EXPECT_EQ(greedy.IdealSize(), (Size{150, 150}));
  EXPECT_EQ(minSizeEffective(greedy), (Size{75, 75}));
  spacerLayoutItem spacer(ctx, {10, 0}, HGrowable, true);
  EXPECT_EQ(spacer.IdealSize(), (Size{15, 0}));
  EXPECT_EQ(minSizeEffective(spacer), (Size{15, 0})) << "a spacer's minimum is its ideal size";
}

// A container double that records what the layout base asks of it.
class FakeContainer : public LayoutContainer {
 public:
  // Records what the layout base does with it. It returns a fixed DPI and counts each
  // RequestLayout.
  explicit FakeContainer(int dpi) : dpi(dpi) {}
  tessel::Layout* Layout() const override { return layout; }
  // Setting the layout here calls back into the layout's SetContainer, so the links in both
  // directions stay consistent. A null layout only clears this side.
  Result<void> SetLayout(tessel::Layout* l) override {
    layout = l;
    if (l) l->SetContainer(this);
    return Ok();
  }
  void RequestLayout() override { ++requests; }
  int DPI() const override { return dpi; }

  tessel::Layout* layout = nullptr;
  int requests = 0;
  int dpi;
};

// Margins and spacing are kept in 96 DPI units and only turned into pixels through a container's
// DPI. With no container, the pixel margins are empty.
TEST(LayoutBase, SetContainerKeepsBothLinksAndScalesToTheContainerDpi) {
  auto layout = NewHBoxLayout();
  EXPECT_EQ(layout->Margins(), (Margins{9, 9, 9, 9}));
  EXPECT_EQ(layout->Spacing(), 6);
  EXPECT_EQ(layout->MarginsPixels(), (Margins{})) << "no pixels without a container";

  FakeContainer first(144), second(120);
  layout->SetContainer(&first);
  EXPECT_EQ(first.layout, layout.get());
  EXPECT_EQ(layout->Container(), &first);
  // 9 × 1.5 = 13.5 rounds to 14, and spacing 6 × 1.5 = 9.
  EXPECT_EQ(layout->MarginsPixels(), (Margins{14, 14, 14, 14}));
  EXPECT_EQ(layout->SpacingPixels(), 9);
  // Attaching to a container asks it for one layout.
  EXPECT_EQ(first.requests, 1);

  layout->SetContainer(&first);
  EXPECT_EQ(first.requests, 1) << "the same container again does nothing";

  layout->SetContainer(&second);
  // Moving to a second container clears the first container's layout pointer through its
  // SetLayout.
  EXPECT_EQ(first.layout, nullptr) << "the old container lets go";
  EXPECT_EQ(second.layout, layout.get());
  // At 120 DPI the scale is 1.25: 9 becomes 11.25, shown as 11, and 6 becomes 7.5, shown as 8.
  EXPECT_EQ(layout->MarginsPixels(), (Margins{11, 11, 11, 11}));  // 11.25
  EXPECT_EQ(layout->SpacingPixels(), 8);                          // 7.5
}

TEST(BoxLayoutStretchFactors, ReachTheNextPassAndAChangeAsksForALayout) {
  auto layout = NewHBoxLayout();
  FakeContainer container(96);
  layout->SetContainer(&container);
  const int requests = container.requests;

  // A handle with no stretch factor set reports 1.
  EXPECT_EQ(layout->StretchFactor(7), 1) << "never set";
  ASSERT_TRUE(layout->SetStretchFactor(7, 3));
  EXPECT_EQ(container.requests, requests + 1);
  // Setting the same factor again succeeds but asks for no new layout.
  ASSERT_TRUE(layout->SetStretchFactor(7, 3));
  EXPECT_EQ(container.requests, requests + 1) << "unchanged: no layout";
  // Zero and negative factors are refused with an error result and leave the stored factor as it
  // was.
  for (int bad : {0, -2}) {
    Result<void> refused = layout->SetStretchFactor(7, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(), "stretch factor must be positive");
  }
  EXPECT_EQ(layout->StretchFactor(7), 3) << "a refused factor changes nothing";

  // The pass shares 90 px of excess 1 : 3 between two growable items of minimum 10.
  auto item = layout->CreateLayoutItem(makeContext());
  auto& box = static_cast<boxLayoutItem&>(*item);
  // With margins and spacing at zero the whole 110 px goes to the two items: 110 − 2 × 10 = 90 px
  // of excess.
  box.margins96dpi = {};
  box.spacing96dpi = 0;
  addWidget(box, 6, {.flags = HGrowable, .min = Size{10, 10}});
  addWidget(box, 7, {.flags = HGrowable, .min = Size{10, 10}});
  box.geometry.ClientSize = {110, 10};
  const std::vector<LayoutResultItem> results = box.PerformLayout();
  ASSERT_EQ(results.size(), 2u);
  // Widget 6 keeps factor 1 and widget 7 has 3, so widget 6 gets about a quarter of the 90 px and
  // widget 7 the rest: 22 + 68 = 90.
  EXPECT_EQ(results[0].Bounds.Width, 10 + 22);  // round(90 / 4)
  EXPECT_EQ(results[1].Bounds.Width, 10 + 68);
}

// Refused values leave the stored margins and spacing as they were and ask for no layout.
TEST(LayoutBase, SetMarginsAndSpacingRejectNegativeValuesAndRequestLayouts) {
  auto layout = NewVBoxLayout();
  FakeContainer container(96);
  layout->SetContainer(&container);
  const int before = container.requests;

  Result<void> bad = layout->SetMargins({1, -1, 1, 1});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "margins must be positive");
  EXPECT_EQ(layout->Margins(), (Margins{9, 9, 9, 9}));

  Result<void> badSpacing = layout->SetSpacing(-2);
  ASSERT_FALSE(badSpacing);
  EXPECT_EQ(badSpacing.error().Message(), "spacing must not be negative");
  EXPECT_EQ(layout->Spacing(), 6);
  EXPECT_EQ(container.requests, before);

  // Setting the margins the layout already has requests nothing.
  EXPECT_TRUE(layout->SetMargins({9, 9, 9, 9}));
  EXPECT_EQ(container.requests, before) << "unchanged margins do nothing";
  EXPECT_TRUE(layout->SetMargins({0, 2, 4, 6}));
  // At 96 DPI the pixel values equal the stored values.
  EXPECT_EQ(layout->MarginsPixels(), (Margins{0, 2, 4, 6}));
  EXPECT_TRUE(layout->SetSpacing(0));
  EXPECT_EQ(layout->SpacingPixels(), 0);
  // One request for the margin change and one for the spacing change.
  EXPECT_EQ(container.requests, before + 2);
}

TEST(LayoutBase, CreateLayoutItemCarriesOrientation) {
  auto ctx = makeContext();
  auto item = NewVBoxLayout()->CreateLayoutItem(ctx);
  // The child is growable vertically, so the box stretches it to the full client height.
  testing::addWidget(*item->AsContainerLayoutItemBase(), 2, {.flags = VGrowable, .min = Size{10, 10}});
  item->Geometry().ClientSize = {50, 100};
  auto results = item->PerformLayout();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Bounds.Height, 100) << "a vertical box grows its child's height";
}

}  // namespace
}  // namespace tessel
