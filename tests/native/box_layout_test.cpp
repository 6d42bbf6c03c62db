// The box layout: distribution along the main axis, placement by alignment,
// and the minimum-size answers.
#include <gtest/gtest.h>

#include <string>

#include "tessel/boxlayout.h"
#include "tessel/spaceritem.h"
#include "tessel/splitterlayout.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using testing::addWidget;
using testing::FakeItem;
using testing::Hints;
using testing::makeBox;
using testing::makeContext;

// Flags for an item that may grow in both directions; used by most cases below so they fill the
// row's cross size.
constexpr LayoutFlags growH = HGrowable | VGrowable;  // grows along a row and fills it across

// One table row for the Distribution test: the box's settings, its children's hints and the bounds
// expected back.
struct BoxCase {
  const char* name;
  Orientation orientation;
  // Client size before margins are taken off, for example 318 x 40 with margins 9 leaves 300 x 22
  // for the items.
  Size client;
  Margins margins;
  // Gap between neighbouring items, given at 96 dpi and scaled with dpi.
  std::int64_t spacing;
  std::vector<Hints> items;
  // Fewer entries than items when some are hidden and left out.
  std::vector<Rectangle> expected;  // one per item that is laid out
  Alignment2D alignment = Alignment2D::AlignDefault;
  // At 96 dpi margins and spacing are used as given; 144 scales them by 1.5.
  int dpi = 96;
};

// Builds a box, adds one fake widget per hint with handles 1, 2, 3 and so on, sets the client
// size, then returns the bounds in the order PerformLayout reports them.
std::vector<Rectangle> layOut(const BoxCase& c) {
  auto box = makeBox(makeContext(c.dpi), c.orientation, 1000, c.margins, c.spacing, c.alignment);
  WindowHandle h = 1;
  for (const Hints& hints : c.items) addWidget(*box, h++, hints);
  // The client size must be set before PerformLayout, which lays out against it.
  box->geometry.ClientSize = c.client;
  std::vector<Rectangle> bounds;
  for (const LayoutResultItem& r : box->PerformLayout()) bounds.push_back(r.Bounds);
  return bounds;
}

TEST(BoxLayout, Distribution) {
  // In the first case, margins 9 leave 300 x 22. In the second, a maximum of 100 leaves 200 spare,
  // so the item starts at 9 + 100. In the third, 200 minus spacing 6 leaves 194, and 194 minus 130
  // leaves an excess of 64: 32 each gives 82 and 112. In the shrinkable case, ideals total 300
  // against 200, and allowances of 50 and 150 take the deficit of 100 as 25 and 75. At 144 dpi,
  // 228 minus 28 minus 9 leaves 191, split as 96 and 95.
  const BoxCase cases[] = {
      {"one item without maximum takes the whole main space", Orientation::Horizontal, {318, 40}, {9, 9, 9, 9}, 6,
       {{.flags = growH, .min = Size{20, 10}}},
       {{9, 9, 300, 22}}},
      {"one item with maximum 100 is centred in its leftover", Orientation::Horizontal, {318, 40}, {9, 9, 9, 9}, 6,
       {{.flags = growH, .min = Size{20, 10}, .maxSize = {100, 0}}},
       {{109, 9, 100, 22}}},
      {"minimums 50 and 80 share an excess of 64 larger first", Orientation::Horizontal, {200, 30}, {}, 6,
       {{.flags = growH, .min = Size{50, 10}}, {.flags = growH, .min = Size{80, 10}}},
       {{0, 0, 82, 30}, {88, 0, 112, 30}}},
      {"a greedy item takes all the excess", Orientation::Horizontal, {300, 30}, {}, 0,
       {{.flags = growH, .min = Size{50, 10}}, {.flags = growH | HGreedy, .min = Size{50, 10}}},
       {{0, 0, 50, 30}, {50, 0, 250, 30}}},
      {"non-greedy items get what a greedy maximum leaves", Orientation::Horizontal, {300, 30}, {}, 0,
       {{.flags = growH, .min = Size{50, 10}}, {.flags = growH | HGreedy, .min = Size{50, 10}, .maxSize = {100, 0}}},
       {{0, 0, 200, 30}, {200, 0, 100, 30}}},
      {"an ideal width without growable is never exceeded", Orientation::Horizontal, {300, 40}, {}, 0,
       {{.ideal = Size{100, 20}, .min = Size{50, 20}}},
       {{100, 10, 100, 20}}},
      {"shrinkable items give up their allowance in proportion", Orientation::Horizontal, {200, 30}, {}, 0,
       {{.flags = HShrinkable, .ideal = Size{100, 30}, .min = Size{50, 10}},
        {.flags = HShrinkable, .ideal = Size{200, 30}, .min = Size{50, 10}}},
       {{0, 0, 75, 30}, {75, 0, 125, 30}}},
      {"a deficit beyond the allowance makes negative shares", Orientation::Horizontal, {50, 30}, {}, 0,
       {{.flags = HShrinkable, .ideal = Size{100, 30}, .min = Size{50, 10}},
        {.flags = HShrinkable, .ideal = Size{200, 30}, .min = Size{50, 10}}},
       {{-12, 0, 50, 30}, {14, 0, 50, 30}}},
      {"minimums that do not fit overlap", Orientation::Horizontal, {100, 30}, {}, 0,
       {{.flags = growH, .min = Size{80, 10}}, {.flags = growH, .min = Size{80, 10}}},
       {{-15, 0, 80, 30}, {35, 0, 80, 30}}},
      {"a column item without horizontal flags keeps its ideal width", Orientation::Vertical, {100, 100}, {}, 0,
       {{.flags = VGrowable, .ideal = Size{40, 20}, .min = Size{40, 20}}},
       {{30, 0, 40, 100}}},
      {"a column gives height-for-width items their height at the inner width", Orientation::Vertical, {110, 300},
       {5, 5, 5, 5}, 0,
       {{.flags = HGrowable, .hfwArea = 1000}, {.flags = growH, .min = Size{10, 10}}},
       {{5, 5, 100, 10}, {5, 15, 100, 280}}},
      {"a row asks height-for-width for the cross size", Orientation::Horizontal, {200, 100}, {}, 0,
       {{.flags = growH, .min = Size{50, 10}, .hfwArea = 1000}},
       {{0, 47, 200, 5}}},
      {"hidden items are left out, space-consuming ones are not", Orientation::Horizontal, {300, 30}, {}, 0,
       {{.flags = growH, .min = Size{10, 10}, .visible = false},
        {.flags = growH, .min = Size{10, 10}, .visible = false, .consumeSpaceWhenInvisible = true},
        {.flags = growH, .min = Size{10, 10}}},
       {{0, 0, 150, 30}, {150, 0, 150, 30}}},
      {"144 dpi scales margins 9 to 14 and spacing 6 to 9", Orientation::Horizontal, {228, 50}, {9, 9, 9, 9}, 6,
       {{.flags = growH, .min = Size{10, 10}}, {.flags = growH, .min = Size{10, 10}}},
       {{14, 14, 96, 22}, {119, 14, 95, 22}}, Alignment2D::AlignDefault, 144},
  };
  // The case name is streamed so a failure says which row broke.
  for (const BoxCase& c : cases) EXPECT_EQ(layOut(c), c.expected) << c.name;
}

// Item alignment takes precedence. An item left at AlignDefault follows the layout's alignment,
// and with both at default, or an out-of-range value such as 42, it is centred, giving 30, 20.
TEST(BoxLayout, AlignmentPlacesEachItemInItsShare) {
  // One 40 x 20 item in 100 x 60 with a leftover of 60 along the row.
  struct Case {
    Alignment2D itemAlignment, layoutAlignment;
    Rectangle expected;
  };
  const Case cases[] = {
      {Alignment2D::AlignTopLeft, Alignment2D::AlignDefault, {0, 0, 40, 20}},
      {Alignment2D::AlignBottomRight, Alignment2D::AlignDefault, {60, 40, 40, 20}},
      {Alignment2D::AlignCenter, Alignment2D::AlignDefault, {30, 20, 40, 20}},
      {Alignment2D::AlignTopCenter, Alignment2D::AlignDefault, {30, 0, 40, 20}},
      {Alignment2D::AlignCenterRight, Alignment2D::AlignDefault, {60, 20, 40, 20}},
      {Alignment2D::AlignDefault, Alignment2D::AlignBottomLeft, {0, 40, 40, 20}},
      {Alignment2D::AlignDefault, Alignment2D::AlignDefault, {30, 20, 40, 20}},
      {static_cast<Alignment2D>(42), Alignment2D::AlignDefault, {30, 20, 40, 20}},
  };
  for (const Case& c : cases) {
    // Without growable flags the item keeps its 40 x 20 ideal, leaving 60 across and 40 down for
    // alignment to place it in.
    BoxCase box{"", Orientation::Horizontal, {100, 60}, {}, 0,
                {{.ideal = Size{40, 20}, .min = Size{40, 20}, .alignment = c.itemAlignment}}, {}, c.layoutAlignment};
    EXPECT_EQ(layOut(box), std::vector<Rectangle>{c.expected}) << static_cast<int>(c.itemAlignment);
  }
}

// Weights 2, 1 and 1 share 400 as 200, 100 and 100: the zero factor counts as one, and the shown
// result gives the negative factor the same share as one.
TEST(BoxLayout, StretchFactorsShareTheExcessAndZeroCountsAsOne) {
  auto ctx = makeContext();
  auto box = makeBox(ctx, Orientation::Horizontal, 100);
  std::vector<LayoutItem*> items;
  for (WindowHandle h = 1; h <= 3; ++h) items.push_back(&addWidget(*box, h, {.flags = growH, .min = Size{0, 0}}));
  const StretchFactors stretch{{1, 2}, {2, 0}, {3, -4}};
  // Called directly with bounds 400 x 10, no margins and spacing 0, so the widths show the stretch
  // split alone.
  auto results = boxLayoutItems(*box, items, Orientation::Horizontal, Alignment2D::AlignDefault, {0, 0, 400, 10}, {},
                                0, stretch);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].Bounds.Width, 200);
  EXPECT_EQ(results[1].Bounds.Width, 100);
  EXPECT_EQ(results[2].Bounds.Width, 100);
}

// Of 200, the greedy widget is capped at its maximum of 50, the greedy spacer takes the remaining
// 150, and the non-greedy spacer gets nothing.
TEST(BoxLayout, GreedySpacersComeAfterGreedyWidgetsAndNonGreedySpacersLast) {
  auto ctx = makeContext();
  auto box = makeBox(ctx, Orientation::Horizontal, 100);
  box->AddChild(std::make_unique<spacerLayoutItem>(ctx, Size{0, 0}, HGrowable | HGreedy, false));
  addWidget(*box, 2, {.flags = growH | HGreedy, .min = Size{10, 10}, .maxSize = {50, 0}});
  box->AddChild(std::make_unique<spacerLayoutItem>(ctx, Size{0, 0}, HGrowable, false));
  box->geometry.ClientSize = {200, 10};
  // Results follow insertion order, so index 1 is the widget between the two spacers.
  auto results = box->PerformLayout();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[1].Bounds.Width, 50) << "the greedy widget is served first, up to its maximum";
  EXPECT_EQ(results[0].Bounds.Width, 150) << "the greedy spacer takes the rest";
  EXPECT_EQ(results[2].Bounds.Width, 0);
}

// Each check compares two entries to show which rule decides first: greedy before non-greedy
// whatever the minimums, widgets before spacers, larger minimum first, then smaller maximum
// divided by stretch first.
TEST(BoxLayout, DistributionOrder) {
  auto ctx = makeContext();
  FakeItem a(ctx, 1, {}), b(ctx, 2, {});
  spacerLayoutItem spacer(ctx, {}, 0, false);
  auto info = [](LayoutItem* item, std::int64_t min, std::int64_t max, int stretch, bool greedy) {
    // The last field is derived from AsSpacer so the spacer rule can be checked with a real spacer
    // item.
    return boxLayoutItemInfo{item, 0, 0, min, max, stretch, greedy, item->AsSpacer() != nullptr};
  };
  EXPECT_TRUE(boxLayoutItemInfoLess(info(&a, 0, 10, 1, true), info(&b, 90, 10, 1, false)));
  EXPECT_TRUE(boxLayoutItemInfoLess(info(&a, 0, 10, 1, false), info(&spacer, 90, 10, 1, false)));
  EXPECT_TRUE(boxLayoutItemInfoLess(info(&a, 90, 10, 1, false), info(&b, 10, 10, 1, false)));
  // With 100 / 2 = 50 against 60 / 1 = 60, the smaller quotient sorts first.
  EXPECT_TRUE(boxLayoutItemInfoLess(info(&a, 10, 100, 2, false), info(&b, 10, 60, 1, false)));
  EXPECT_FALSE(boxLayoutItemInfoLess(info(&a, 10, 60, 1, false), info(&b, 10, 61, 2, false)))
      << "maxSize / stretch truncates: 60 / 1 against 61 / 2";
}

// The box's flags combine the flags of the children that take part.
TEST(BoxLayout, Flags) {
  auto ctx = makeContext();
  auto box = makeBox(ctx, Orientation::Horizontal, 1);
  EXPECT_EQ(box->LayoutFlags(), 15) << "an empty box may shrink and grow both ways";
  addWidget(*box, 2, {.flags = HGrowable});
  addWidget(*box, 3, {.flags = VGreedy, .visible = false});
  box->AddChild(std::make_unique<spacerLayoutItem>(ctx, Size{}, HGreedy, true));
  box->AddChild(std::make_unique<splitterHandleLayoutItem>(ctx, Orientation::Horizontal, 5));
  // The hidden VGreedy widget, the spacer made with true and the splitter handle all leave the
  // flags unchanged, so only HGrowable remains.
  EXPECT_EQ(box->LayoutFlags(), HGrowable) << "hidden items, local spacers and handles take no part";
  // A spacer made with false does take part, so its VShrinkable joins.
  box->AddChild(std::make_unique<spacerLayoutItem>(ctx, Size{}, VShrinkable, false));
  EXPECT_EQ(box->LayoutFlags(), HGrowable | VShrinkable);
}

// An empty box lays nothing out. Its minimum is the margins alone, 9 + 9 = 18 each way, with no
// spacing counted.
TEST(BoxLayout, EmptyBox) {
  auto box = makeBox(makeContext(), Orientation::Vertical, 1, {9, 9, 9, 9}, 6);
  box->geometry.ClientSize = {100, 100};
  EXPECT_TRUE(box->PerformLayout().empty());
  EXPECT_EQ(box->MinSizeForSize({100, 100}), (Size{18, 18}));
  auto bare = makeBox(makeContext(), Orientation::Vertical, 1);
  EXPECT_EQ(bare->MinSizeForSize({100, 100}), (Size{0, 0}));
}

// Horizontal: 50 + 80 + 6 + 18 = 154 along and 30 + 18 = 48 across. Vertical: 80 + 18 = 98 across
// and 10 + 30 + 6 + 18 = 64 along. The hidden 70 x 70 item counts for neither.
TEST(BoxLayout, MinSizeForSizeSumsMinimumsAlongAndKeepsTheLargestAcross) {
  struct Case {
    Orientation orientation;
    Size expected;
  };
  for (const Case& c : {Case{Orientation::Horizontal, {154, 48}}, Case{Orientation::Vertical, {98, 64}}}) {
    auto box = makeBox(makeContext(), c.orientation, 1, {9, 9, 9, 9}, 6);
    addWidget(*box, 2, {.flags = growH, .min = Size{50, 10}});
    addWidget(*box, 3, {.flags = growH, .min = Size{80, 30}});
    addWidget(*box, 4, {.flags = growH, .min = Size{70, 70}, .visible = false});
    EXPECT_EQ(box->MinSizeForSize({300, 300}), c.expected);
  }
}

// The growable item is laid out at the given width of 100 and asked its height there, 1000 / 100 =
// 10. At width 50 it can only be 50 wide, so its height is 20.
TEST(BoxLayout, MinSizeForSizeUsesHeightForWidthAtTheLaidOutWidth) {
  auto box = makeBox(makeContext(), Orientation::Horizontal, 1);
  addWidget(*box, 2, {.flags = growH, .min = Size{50, 10}, .hfwArea = 1000});
  EXPECT_EQ(box->MinSizeForSize({100, 10}), (Size{50, 10})) << "1000 / 100";
  EXPECT_EQ(box->MinSizeForSize({50, 10}), (Size{50, 20})) << "1000 / 50";
  EXPECT_EQ(box->HeightForWidth(200), 5);
}

// The number of flag questions shows whether the box laid its child out again or answered from its
// cache.
TEST(BoxLayout, MinSizeForSizeIsCachedPerSize) {
  auto box = makeBox(makeContext(), Orientation::Horizontal, 1, {1, 1, 1, 1});
  FakeItem& child = addWidget(*box, 2, {.flags = growH, .min = Size{50, 10}});
  const Size first = box->MinSizeForSize({100, 100});
  const int questions = child.flagQuestions;
  EXPECT_EQ(box->MinSizeForSize({100, 100}), first);
  EXPECT_EQ(child.flagQuestions, questions) << "the cached answer lays nothing out";
  box->MinSizeForSize({120, 100});
  EXPECT_GT(child.flagQuestions, questions) << "another size is another question";
}

// With only a 50 x 10 minimum and no ideal, both answers at client size 400 x 400 come back as 50
// x 10.
TEST(BoxLayout, MinSizeAndIdealSizeAreTheAnswerAtTheClientSize) {
  auto box = makeBox(makeContext(), Orientation::Horizontal, 1);
  addWidget(*box, 2, {.flags = growH, .min = Size{50, 10}});
  box->geometry.ClientSize = {400, 400};
  EXPECT_EQ(box->MinSize(), (Size{50, 10}));
  EXPECT_EQ(box->IdealSize(), (Size{50, 10}));
}

}  // namespace
}  // namespace tessel
