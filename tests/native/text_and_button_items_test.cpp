// The platform-neutral parts of labels and buttons: text alignment mapping,
// where a label's text sits in its cell, and the layout items of labels and
// buttons, alone and inside a box layout.
#include <gtest/gtest.h>

#include "tessel/boxlayout.h"
#include "tessel/buttonlayoutitem.h"
#include "tessel/dialogunits.h"
#include "tessel/staticlayoutitem.h"
#include "tessel/textalignment.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using testing::makeBox;
using testing::makeContext;

// Values 0 to 3 map as shown; 4 and 99 fall back to the same placement as 0 and 1.
TEST(TextAlignment, OneDimensionMapsToVerticallyCentredPlacements) {
  struct Case {
    std::uintptr_t oneD;
    Alignment2D twoD;
  };
  const Case cases[] = {
      {0, Alignment2D::AlignCenterLeft},  {1, Alignment2D::AlignCenterLeft},   {2, Alignment2D::AlignCenter},
      {3, Alignment2D::AlignCenterRight}, {4, Alignment2D::AlignCenterLeft},  // out of range: near
      {99, Alignment2D::AlignCenterLeft},
  };
  for (const Case& c : cases)
    EXPECT_EQ(alignment2DFrom1D(static_cast<Alignment1D>(c.oneD)), c.twoD) << "1D value " << c.oneD;
}

// The 2D values run 0 for the default, then the top, centre and bottom rows in groups of three.
// Only the position within the group decides the 1D result.
TEST(TextAlignment, TwoDimensionsMapBackByTheirHorizontalPart) {
  const Alignment1D expected[] = {
      Alignment1D::Align1DNear,   // 0 default
      Alignment1D::Align1DNear,   Alignment1D::Align1DCenter, Alignment1D::Align1DFar,  // top row
      Alignment1D::Align1DNear,   Alignment1D::Align1DCenter, Alignment1D::Align1DFar,  // centre row
      Alignment1D::Align1DNear,   Alignment1D::Align1DCenter, Alignment1D::Align1DFar,  // bottom row
  };
  for (std::uintptr_t v = 0; v < std::size(expected); ++v)
    EXPECT_EQ(alignment1DFrom2D(static_cast<Alignment2D>(v)), expected[v]) << "2D value " << v;
  // Round trip: what callers set is what they read back.
  for (Alignment1D a : {Alignment1D::Align1DNear, Alignment1D::Align1DCenter, Alignment1D::Align1DFar})
    EXPECT_EQ(alignment1DFrom2D(alignment2DFrom1D(a)), a);
}

// The default and top cases return the whole client. The others return a strip of the text's
// height placed vertically: bottom gives 40 − 13 = 27, centre-right on 41 gives 14, and a client
// offset of 7 gives 7 + (20 − 10) / 2 = 12. When the text is taller than the client, centring
// rounds −5 / 2 toward zero (to −2), and the bottom case starts at 10 − 15 = −5.
TEST(StaticTextBounds, VerticalPlacementOfTheTextStrip) {
  struct Case {
    const char* name;
    std::uintptr_t alignment;
    Rectangle client;
    std::int64_t textHeight;
    Rectangle expected;
  };
  const Case cases[] = {
      {"default fills", 0, {0, 0, 100, 40}, 13, {0, 0, 100, 40}},
      {"top fills", 2, {0, 0, 100, 40}, 13, {0, 0, 100, 40}},
      {"centre", 4, {0, 0, 100, 40}, 13, {0, 13, 100, 13}},  // (40 - 13) / 2 = 13
      {"centre right", 6, {0, 0, 100, 41}, 13, {0, 14, 100, 13}},
      {"bottom", 8, {0, 0, 100, 40}, 13, {0, 27, 100, 13}},
      {"taller text centred starts above", 5, {0, 0, 100, 10}, 15, {0, -2, 100, 15}},  // -5 / 2 = -2
      {"taller text at the bottom", 9, {0, 0, 100, 10}, 15, {0, -5, 100, 15}},
      {"client offset kept", 4, {3, 7, 50, 20}, 10, {3, 12, 50, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(staticTextBounds(c.client, static_cast<Alignment2D>(c.alignment), c.textHeight), c.expected) << c.name;
}

// Only near alignment with shrinkable set gives HShrinkable and a minimum width of 0; centre and
// far give HGrowable regardless. The border adds 2 × border to the width and 4 × border to the
// height: 62 × 17 for 1 and 64 × 21 for 2.
TEST(StaticLayoutItem, FlagsAndSizes) {
  struct Case {
    const char* name;
    Alignment1D alignment;
    bool shrinkable;
    std::int64_t border;
    LayoutFlags flags;
    Size ideal, min;
  };
  const Size text{60, 13};
  const Case cases[] = {
      {"near, plain: the text is its minimum", Alignment1D::Align1DNear, false, 0, 0, {60, 13}, {60, 13}},
      {"near with an ellipsis may shrink to nothing", Alignment1D::Align1DNear, true, 0, HShrinkable, {60, 13}, {0, 13}},
      {"centred grows", Alignment1D::Align1DCenter, false, 0, HGrowable, {60, 13}, {60, 13}},
      {"centred with an ellipsis still only grows", Alignment1D::Align1DCenter, true, 0, HGrowable, {60, 13}, {60, 13}},
      {"far grows", Alignment1D::Align1DFar, false, 0, HGrowable, {60, 13}, {60, 13}},
      {"border at 96 dpi", Alignment1D::Align1DNear, false, 1, 0, {62, 17}, {62, 17}},
      {"border at 144 dpi", Alignment1D::Align1DNear, false, 2, 0, {64, 21}, {64, 21}},
  };
  for (const Case& c : cases) {
    staticLayoutItem item(makeContext(), staticLayoutFlags(c.alignment, c.shrinkable), staticIdealSize(text, c.border));
    EXPECT_EQ(item.LayoutFlags(), c.flags) << c.name;
    EXPECT_EQ(item.IdealSize(), c.ideal) << c.name;
    EXPECT_EQ(item.MinSize(), c.min) << c.name;
    EXPECT_EQ(minSizeEffective(item), c.min) << c.name;
  }
}

// The conversion is the usual dialog-unit one, x × 7 / 4 = 87.5 rounded to 88 and y × 16 / 8 = 28.
// buttonIdealSize takes the larger of base and control size on each axis when the button has text,
// and the base alone when it has none.
TEST(ButtonIdealSize, BaseSizeUnlessTheControlNeedsMore) {
  // 50 × 14 dialog units at base units of 7 × 16 pixels.
  const Size base = dialogBaseUnitsToPixels({50, 14}, {7, 16});
  ASSERT_EQ(base, (Size{88, 28}));
  struct Case {
    const char* name;
    bool hasText;
    Size control, expected;
  };
  const Case cases[] = {
      {"no text: the base, whatever the control says", false, {120, 40}, {88, 28}},
      {"short text", true, {40, 20}, {88, 28}},
      {"long text widens", true, {150, 20}, {150, 28}},
      {"tall content heightens", true, {40, 33}, {88, 33}},
      {"control without an answer (0 × 0)", true, {0, 0}, {88, 28}},
  };
  for (const Case& c : cases) EXPECT_EQ(buttonIdealSize(base, c.hasText, c.control), c.expected) << c.name;
}

// The plain button has no flags and keeps its 90 × 20 hint, while the push button grows
// horizontally. The minimum is therefore 90 + 88 = 178 wide and as tall as the taller hint, 28.
TEST(ButtonLayoutItem, PushButtonsWidenCheckBoxesKeepTheirHint) {
  auto ctx = makeContext();
  auto row = makeBox(ctx, Orientation::Horizontal, 100);
  row->AddChild(std::make_unique<buttonLayoutItem>(ctx, Size{90, 20}));
  row->AddChild(std::make_unique<pushButtonLayoutItem>(ctx, Size{88, 28}));
  row->children[0]->AsLayoutItemBase()->handle = 1;
  row->children[1]->AsLayoutItemBase()->handle = 2;
  EXPECT_EQ(row->children[0]->LayoutFlags(), 0);
  EXPECT_EQ(row->children[1]->LayoutFlags(), HGrowable);

  // Room to spare: only the push button takes it.
  row->geometry.ClientSize = {400, 28};
  std::vector<LayoutResultItem> wide = row->PerformLayout();
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].Bounds.Width, 90);
  EXPECT_GT(wide[1].Bounds.Width, 88);

  // Too little room: neither goes below its hint.
  EXPECT_EQ(row->MinSize(), (Size{178, 28}));
}

}  // namespace
}  // namespace tessel
