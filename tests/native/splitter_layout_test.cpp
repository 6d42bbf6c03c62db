// The splitter's layout side: reset, the pixel-by-pixel distribution, records
// that carry sizes across passes, handle items and the handle bookkeeping.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tessel/dpi.h"
#include "tessel/splitterlayout.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using testing::FakeItem;
using testing::Hints;
using testing::makeContext;

// The line-edit flags: shrinks and grows along the width, grows along the height. Most splitter
// tests use this as their growable widget.
constexpr LayoutFlags lineEdit = HShrinkable | HGrowable | VGrowable;
const Hints editHints{.flags = lineEdit, .min = Size{10, 20}};
// Without HGrowable or HShrinkable this widget can neither give nor take pixels. The label test
// below expects it to stay at 60 in every pass.
const Hints labelHints{.ideal = Size{60, 20}, .min = Size{60, 20}};  // a left-aligned label: no HGrowable

// A splitter whose widgets have handles 10, 20, 30 ... and whose handles have
// 15, 25 ...; every pass is built afresh over the same shared records.
class SplitterFixture {
 public:
  // Widget i gets window handle 10 × (i + 1), so 10, 20, 30. A record for it goes into the shared
  // records before any pass. The records outlive every item built by item(), which is what lets
  // sizes carry from one pass to the next.
  explicit SplitterFixture(std::vector<Hints> widgets, Orientation o = Orientation::Horizontal)
      : widgets(std::move(widgets)), orientation(o) {
    for (std::size_t i = 0; i < this->widgets.size(); ++i) {
      handles.push_back(10 * (i + 1));
      records->insert(handles.back());
    }
  }

  WindowHandle widgetHandle(std::size_t i) const { return handles[i]; }

  // Takes a widget (and so its handle) out of the splitter.
  void remove(std::size_t i) {
    // Only the fixture's own lists change here. The shared records still hold the removed widget's
    // entry, so a test must forget sizes itself, as the removal test does.
    widgets.erase(widgets.begin() + static_cast<std::ptrdiff_t>(i));
    handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // The splitter's item for one pass.
  std::unique_ptr<splitterContainerLayoutItem> item(Size client, bool resetNeeded, int dpi = 96,
                                                    std::int64_t spaceUnavailable = -1) {
    // Each pass gets a fresh context at the requested dpi, so handle widths and margins are scaled
    // again every time.
    auto ctx = makeContext(dpi);
    auto splitter = std::make_unique<splitterContainerLayoutItem>(ctx, orientation, records);
    splitter->handle = 1;
    // Handles are 5 pixels at 96 dpi; the tests' expected spans assume this width.
    splitter->handleWidth96dpi = 5;
    splitter->resetNeeded = resetNeeded;
    splitter->anyNonFixed = true;
    // The handle count is widgets − 1, and 0 for an empty splitter. The cast to int64 comes first,
    // so the subtraction never works on an unsigned size.
    const std::int64_t handles = widgets.empty() ? 0 : static_cast<std::int64_t>(widgets.size()) - 1;
    // By default this is the handle count times the scaled handle width, for example 1 × 5 = 5 for
    // two widgets at 96 dpi. A caller passes its own value when some handles are hidden, as the
    // hiding test does with 5 for three widgets.
    splitter->spaceUnavailableToRegularItems =
        spaceUnavailable >= 0 ? spaceUnavailable : handles * IntFrom96DPI(5, dpi);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      if (i > 0) {
        // A handle goes before every widget but the first, so the children alternate widget,
        // handle, widget. Each handle's window handle is the preceding widget's plus 5, which
        // gives 15, 25.
        auto h = std::make_unique<splitterHandleLayoutItem>(ctx, orientation, 5);
        h->handle = widgetHandle(i - 1) + 5;
        splitter->AddChild(std::move(h));
      }
      testing::addWidget(*splitter, widgetHandle(i), widgets[i]);
    }
    splitter->geometry.ClientSize = client;
    return splitter;
  }

  // The main-axis spans of a pass's results, as "start-end".
  std::vector<std::string> layOut(Size client, bool resetNeeded, int dpi = 96, std::int64_t spaceUnavailable = -1) {
    auto splitter = item(client, resetNeeded, dpi, spaceUnavailable);
    return spans(splitter->PerformLayout());
  }

  // Each result becomes "start-end" along the main axis: X to X + Width for a horizontal splitter,
  // Y to Y + Height for a vertical one.
  std::vector<std::string> spans(const std::vector<LayoutResultItem>& results) const {
    std::vector<std::string> text;
    for (const LayoutResultItem& r : results) {
      const std::int64_t start = mainOrigin(r.Bounds, orientation);
      text.push_back(std::to_string(start) + "-" + std::to_string(start + mainExtent(r.Bounds.Size(), orientation)));
    }
    return text;
  }

  // The record is looked up by the widget's window handle and dereferenced at once, so it must
  // already exist.
  std::int64_t recordSize(std::size_t widget) const { return records->record(widgetHandle(widget))->size; }

  std::vector<Hints> widgets;
  std::vector<WindowHandle> handles;
  Orientation orientation;
  std::shared_ptr<splitterRecords> records = std::make_shared<splitterRecords>();
};

using Spans = std::vector<std::string>;

// 300 minus the 5-pixel handle leaves 295. Halving gives 147 with 1 pixel left over; that pixel
// goes to the first widget (148), and its record's growth shows it.
TEST(SplitterLayout, TwoLineEditsIn300SplitEvenlyAndTheOddPixelGoesFirst) {
  SplitterFixture f({editHints, editHints});
  auto splitter = f.item({300, 30}, true);
  auto results = splitter->PerformLayout();
  EXPECT_EQ(f.spans(results), (Spans{"0-148", "148-153", "153-300"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[1].Bounds, (Rectangle{148, 0, 5, 30})) << "handles span the cross extent";
  EXPECT_EQ(f.records->record(10)->growth, 1);
  EXPECT_EQ(f.records->record(20)->growth, 0);
}

// Reset: the label keeps 60, the handle takes 5, and the edit gets the remaining 235. The label's
// record is marked keepSize, so the later passes without reset change only the edit's span, at 400
// and at 100 alike.
TEST(SplitterLayout, ANonGrowableLabelKeepsExactlyItsMinimum) {
  SplitterFixture f({labelHints, editHints});
  EXPECT_EQ(f.layOut({300, 30}, true), (Spans{"0-60", "60-65", "65-300"}));
  EXPECT_TRUE(f.records->record(10)->keepSize);
  EXPECT_EQ(f.layOut({400, 30}, false), (Spans{"0-60", "60-65", "65-400"})) << "only the line edit is nudged";
  EXPECT_EQ(f.layOut({100, 30}, false), (Spans{"0-60", "60-65", "65-100"}));
}

// Going from 300 to 301, the single new pixel goes to the widget whose record shows less growth,
// the second, so both become 148. Shrinking to 299 takes one pixel from each, leaving 147 and 147
// in the records.
TEST(SplitterLayout, RecordsCarrySizesAcrossPassesAndTheLeastGrownMovesFirst) {
  SplitterFixture f({editHints, editHints});
  EXPECT_EQ(f.layOut({300, 30}, true), (Spans{"0-148", "148-153", "153-300"}));
  EXPECT_EQ(f.layOut({301, 30}, false), (Spans{"0-148", "148-153", "153-301"})) << "the second had grown less";
  EXPECT_EQ(f.layOut({301, 30}, false), (Spans{"0-148", "148-153", "153-301"})) << "nothing left to move";
  EXPECT_EQ(f.layOut({299, 30}, false), (Spans{"0-147", "147-152", "152-299"}));
  EXPECT_EQ(f.recordSize(0), 147);
  EXPECT_EQ(f.recordSize(1), 147);
}

// The explicit sizes 100 and 195 add up to exactly 295, so both kinds of pass reproduce them
// unchanged.
TEST(SplitterLayout, DraggedSizesLastUntilTheSplitterIsResized) {
  SplitterFixture f({editHints, editHints});
  f.layOut({300, 30}, true);
  f.records->setExplicitSize(10, 100);  // the end of a drag
  f.records->setExplicitSize(20, 195);
  EXPECT_EQ(f.layOut({300, 30}, false), (Spans{"0-100", "100-105", "105-300"}));
  EXPECT_EQ(f.layOut({300, 30}, true), (Spans{"0-100", "100-105", "105-300"})) << "a reset keeps explicit sizes";

  f.records->forgetExplicitSizes();  // the splitter window was resized
  // After forgetting, going to 400 adds 100 pixels, handed out in turn: 50 each, giving 150 and
  // 245.
  EXPECT_EQ(f.layOut({400, 30}, false), (Spans{"0-150", "150-155", "155-400"})) << "the 100 pixels alternate";
  // A reset ignores the previous sizes: 395 split evenly is 197.5, so the first widget gets 198
  // and the second 197.
  EXPECT_EQ(f.layOut({400, 30}, true), (Spans{"0-198", "198-203", "203-400"})) << "a reset shares by stretch";
}

TEST(SplitterLayout, RestoredSizesOfAnySizeAreLaidOutAtOnceAndKeptToTheSpace) {
  // A settings file is outside input: these took the one-pixel distribution minutes.
  struct Case {
    const char* name;
    std::int64_t first, second;
    bool reset;
    Spans expected;
  } cases[] = {
      {"huge first, pass without reset", 100'000'000'000, 1, false, {"0-294", "294-299", "299-300"}},
      {"huge first, reset keeps it to the space", 100'000'000'000, 1, true, {"0-285", "285-290", "290-300"}},
      {"huge both, reset: each kept to 295, then halved", 100'000'000'000, 90'000'000'000, true,
       {"0-148", "148-153", "153-300"}},
      {"normal sizes stay", 120, 175, true, {"0-120", "120-125", "125-300"}},
  };
  // Each case starts from a fresh fixture whose first reset pass creates the records. The explicit
  // sizes are then set as a restore would set them, and a single pass must bring them to 295 in
  // total: 294 + 1, 285 + 10 (the edit's minimum of 10), 148 + 147, or 120 + 175.
  for (const Case& c : cases) {
    SplitterFixture f({editHints, editHints});
    f.layOut({300, 30}, true);
    f.records->setExplicitSize(10, c.first);
    f.records->setExplicitSize(20, c.second);
    EXPECT_EQ(f.layOut({300, 30}, c.reset), c.expected) << c.name;
  }
}

TEST(SplitterLayout, TwoOfTheLargestRestoredSizesShareTheSpaceWithoutOverflowing) {
  // What a text of two sizes beyond 64 bits restores while the splitter has no space yet.
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "pass with reset" : "pass without reset");
    SplitterFixture f({editHints, editHints});
    f.layOut({300, 30}, true);
    // Both sizes are int64 max, so adding them would overflow. The expectations require the pass
    // to still share out exactly 295 pixels, split nearly evenly.
    f.records->setExplicitSize(10, most);
    f.records->setExplicitSize(20, most);
    auto splitter = f.item({300, 30}, reset);
    const std::vector<LayoutResultItem> results = splitter->PerformLayout();
    ASSERT_EQ(results.size(), 3u);
    const std::int64_t first = results[0].Bounds.Width, second = results[2].Bounds.Width;
    EXPECT_EQ(results[2].Bounds.X + second, 300) << "the widgets fill the space exactly";
    EXPECT_GE(first, 147);
    EXPECT_LE(first, 148);
    EXPECT_EQ(first + second, 295);
  }
}

// Three edits with one hidden leave two widgets and one visible handle, so 5 pixels are reserved
// explicitly. Whichever widget is hidden, the handle at child position 1 is the one hidden, and
// the result is 148 + 5 + 147.
TEST(SplitterLayout, HidingAWidgetHidesItsHandleAtTheNextReset) {
  struct Case {
    std::size_t hidden;
    std::size_t hiddenHandlePosition;
    Spans expected;
  };
  const Case cases[] = {
      {1, 1, {"0-148", "148-153", "153-300"}},  // the handle before it
      {0, 1, {"0-148", "148-153", "153-300"}},  // the first widget: the handle after it
  };
  for (const Case& c : cases) {
    SplitterFixture f({editHints, editHints, editHints});
    f.widgets[c.hidden].visible = false;
    auto splitter = f.item({300, 30}, true, 96, 5);
    auto results = splitter->PerformLayout();
    EXPECT_EQ(f.spans(results), c.expected) << "hidden widget " << c.hidden;
    EXPECT_FALSE(splitter->Children()[c.hiddenHandlePosition]->Visible());
    EXPECT_FALSE(f.records->record(f.widgetHandle(c.hidden))->wasVisible);
    EXPECT_FALSE(f.records->wasVisible(f.widgetHandle(c.hidden)));
    EXPECT_TRUE(splitter->Visible());
  }
}

// With no visible widget the pass yields no results and marks the splitter item itself invisible.
TEST(SplitterLayout, AllWidgetsHiddenHidesTheSplitterItem) {
  Hints hidden = editHints;
  hidden.visible = false;
  SplitterFixture f({hidden});
  auto splitter = f.item({300, 30}, true);
  EXPECT_TRUE(splitter->PerformLayout().empty());
  EXPECT_FALSE(splitter->Visible());
}

// The string models the child list, in which widgets and handles alternate.
TEST(SplitterLayout, HandleBookkeepingForInsertionAndRemoval) {
  // Children as letters: widgets upper case, handles "|".
  auto insertWidget = [](std::string children, std::size_t index) {
    children.insert(index, "N");
    if (children.size() % 2 == 0) children.insert(splitterHandleInsertIndex(index), "|");
    return children;
  };
  // Once a widget is removed, one handle goes as long as 2 or more children remain. For example,
  // "A|B|C" minus index 2 becomes "A||C", and the handle at splitterHandleRemoveIndex(2) goes,
  // leaving "A|C".
  auto removeWidget = [](std::string children, std::size_t index) {
    children.erase(index, 1);
    if (children.size() >= 2) children.erase(splitterHandleRemoveIndex(index), 1);
    return children;
  };
  EXPECT_EQ(insertWidget("A", 1), "A|N");
  EXPECT_EQ(insertWidget("A", 0), "N|A");
  EXPECT_EQ(insertWidget("A|B", 2), "A|N|B");
  EXPECT_EQ(insertWidget("A|B", 1), "A|N|B");
  EXPECT_EQ(insertWidget("A|B", 3), "A|B|N");
  EXPECT_EQ(removeWidget("A|B|C", 0), "B|C") << "the first widget takes the handle after it";
  EXPECT_EQ(removeWidget("A|B|C", 2), "A|C") << "any other widget takes the handle before it";
  EXPECT_EQ(removeWidget("A|B|C", 4), "A|B");
  EXPECT_EQ(removeWidget("A|B", 2), "A");
  EXPECT_EQ(removeWidget("A", 0), "");
}

// The first pass marks the label keepSize; the two edits then get explicit sizes, one of which
// belongs to the widget about to be removed.
TEST(SplitterLayout, RemovingAHandleForgetsDraggedAndKeptSizes) {
  SplitterFixture f({labelHints, editHints, editHints});
  f.layOut({400, 30}, true);
  f.records->setExplicitSize(20, 50);
  f.records->setExplicitSize(30, 280);
  ASSERT_TRUE(f.records->record(10)->keepSize);

  f.remove(1);  // the middle widget and its handle go
  f.records->forgetExplicitAndKeptSizes();
  EXPECT_FALSE(f.records->record(10)->keepSize);
  EXPECT_EQ(f.records->record(30)->oldExplicitSize, 0);
  // With kept and explicit sizes gone, the reset gives the label its minimum 60 and the edit 400 −
  // 65 = 335.
  EXPECT_EQ(f.layOut({400, 30}, true), (Spans{"0-60", "60-65", "65-400"}));
}

// The wrapped widget only grows along the width, so its height comes from height-for-width at the
// cross extent: 2000 / 100 = 20. The filler takes 300 − 20 − 5 = 275.
TEST(SplitterLayout, VerticalSplitterAsksHeightForWidthAtTheCrossExtent) {
  const Hints wrapped{.flags = HGrowable, .min = Size{10, 10}, .hfwArea = 2000};
  const Hints filler{.flags = VShrinkable | VGrowable, .min = Size{10, 10}};
  SplitterFixture f({wrapped, filler}, Orientation::Vertical);
  auto splitter = f.item({100, 300}, true);
  auto results = splitter->PerformLayout();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].Bounds, (Rectangle{0, 0, 100, 20})) << "2000 / 100";
  EXPECT_EQ(results[1].Bounds, (Rectangle{0, 20, 100, 5}));
  EXPECT_EQ(results[2].Bounds, (Rectangle{0, 25, 100, 275}));
}

// At 144 dpi the 2-pixel margins become 3 and the 5-pixel handle becomes 8. Each widget is then
// 143 wide (3-146 and 154-297), and the height is 40 − 3 − 3 = 34.
TEST(SplitterLayout, MarginsFrameTheChildrenAndScaleWithTheDpi) {
  SplitterFixture f({editHints, editHints});
  auto splitter = f.item({300, 40}, true, 144);
  splitter->margins96dpi = {2, 2, 2, 2};  // 3 pixels at 144 dpi
  auto results = splitter->PerformLayout();
  // reset: (300 - 8) / 2 = 146 each; the margins take 6 of the distribution.
  EXPECT_EQ(f.spans(results), (Spans{"3-146", "146-154", "154-297"}));
  EXPECT_EQ(results[0].Bounds.Y, 3);
  EXPECT_EQ(results[0].Bounds.Height, 34);
}

// A reset pass at 300 fills the records first. The second item, at 400, then marks widget 10's
// record as fixed and gives that widget a 148 size, which it keeps; the other widget gets 400 −
// 153 = 247.
TEST(SplitterLayout, FixedRecordsAreLeftOutOfTheDistributionAndMeasuredByTheirSize) {
  SplitterFixture f({editHints, editHints});
  auto first = f.item({300, 30}, true);
  first->PerformLayout();
  auto splitter = f.item({400, 30}, false);
  splitter->hwnd2Item.at(10)->fixed = true;  // nothing in the program sets it; single-threaded here
  splitter->Children()[0]->AsLayoutItemBase()->geometry.Size = {148, 30};
  EXPECT_EQ(f.spans(splitter->PerformLayout()), (Spans{"0-148", "148-153", "153-400"}));
  // The minimum width counts the fixed widget's own 148, the 5-pixel handle and the edit's minimum
  // of 10. The height is the edits' minimum of 20.
  EXPECT_EQ(splitter->MinSizeForSize({}), (Size{148 + 5 + 10, 20}));
}

// The margins are added as left 2, right 4, top 3, bottom 5. The width adds both handles even
// though the third widget is hidden, and the height takes the tallest visible minimum, 30.
// HeightForWidth gives that same 38.
TEST(SplitterLayout, MinSizeAddsMarginsHandlesAndVisibleMinimums) {
  Hints hidden = editHints;
  hidden.visible = false;
  SplitterFixture f({{.flags = lineEdit, .min = Size{40, 20}}, {.flags = lineEdit, .min = Size{60, 30}}, hidden});
  auto splitter = f.item({300, 30}, true);
  splitter->margins96dpi = {2, 3, 4, 5};
  EXPECT_EQ(splitter->MinSizeForSize({1, 1}), (Size{2 + 40 + 5 + 60 + 5 + 4, 3 + 30 + 5}))
      << "the hidden widget's handle still counts";
  EXPECT_EQ(splitter->MinSize(), splitter->MinSizeForSize({}));
  EXPECT_EQ(splitter->HeightForWidth(10), 38);
  EXPECT_EQ(splitter->LayoutFlags(), lineEdit) << "handles never count";
}

// A record's stretch factor of 0, and a child the splitter does not hold, both give 1. Only a
// positive record value such as 3 comes through.
TEST(SplitterLayout, StretchFactorIsTheRecordsOrOne) {
  SplitterFixture f({editHints, editHints});
  auto splitter = f.item({300, 30}, false);
  splitter->hwnd2Item.at(20)->stretchFactor = 0;
  FakeItem stranger(makeContext(), 99, editHints);
  EXPECT_EQ(splitter->StretchFactor(*splitter->Children()[0]), 1);
  EXPECT_EQ(splitter->StretchFactor(*splitter->Children()[2]), 1);
  EXPECT_EQ(splitter->StretchFactor(stranger), 1);
  splitter->hwnd2Item.at(10)->stretchFactor = 3;
  EXPECT_EQ(splitter->StretchFactor(*splitter->Children()[0]), 3);
}

// With the handle-to-record map cleared, the pass still lays out all three children. The shared
// record for 10 keeps size 0, which shows the pass worked on records of its own.
TEST(SplitterLayout, AWidgetWithoutRecordGetsOneInsteadOfFailing) {
  SplitterFixture f({editHints, editHints});
  auto splitter = f.item({300, 30}, false);
  splitter->hwnd2Item.clear();  // a pass without reset and without records
  EXPECT_EQ(f.spans(splitter->PerformLayout()).size(), 3u);
  EXPECT_EQ(f.records->record(10)->size, 0) << "records made by the pass stay with the pass";
}

// The handle's main-axis size is 5 scaled to the dpi (5, 8 at 144, 6 at 120), its cross size is 0,
// and its flags depend only on the orientation.
TEST(SplitterHandleItem, FlagsAndSizeFollowTheOrientation) {
  struct Case {
    Orientation orientation;
    int dpi;
    LayoutFlags flags;
    Size size;
  };
  const Case cases[] = {
      {Orientation::Horizontal, 96, 42, {5, 0}},
      {Orientation::Vertical, 96, 21, {0, 5}},
      {Orientation::Horizontal, 144, 42, {8, 0}},
      {Orientation::Vertical, 120, 21, {0, 6}},
  };
  for (const Case& c : cases) {
    splitterHandleLayoutItem handle(makeContext(c.dpi), c.orientation, 5);
    EXPECT_EQ(handle.LayoutFlags(), c.flags);
    EXPECT_EQ(handle.IdealSize(), c.size);
    EXPECT_EQ(minSizeEffective(handle), c.size);
  }
}

}  // namespace
}  // namespace tessel
