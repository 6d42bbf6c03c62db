// Splitters under Wine: handles made and removed with the widgets, the row
// laid out by a real form, the handle refusing removal by others, and a drag
// moving the boundary between two widgets.
#include <gtest/gtest.h>
#include <windows.h>

#include "../native/layout_fixtures.h"
#include "tessel/boxlayout.h"
#include "tessel/splitter.h"
#include "tessel/stopwatch.h"
#include "form_fixtures.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;
using tessel::Rectangle;

// A widget that may shrink to 20 and grow horizontally, like a line edit.
class FlexWidget : public TestWidget {
 public:
  std::unique_ptr<tessel::LayoutItem> CreateLayoutItem(std::shared_ptr<tessel::LayoutContext> ctx) override {
    tessel::testing::Hints hints;
    hints.flags = tessel::HGrowable | tessel::HShrinkable;
    hints.ideal = tessel::Size{50, 20};
    hints.min = tessel::Size{20, 20};
    return std::make_unique<tessel::testing::FakeItem>(std::move(ctx), 0, hints);
  }
};

// A real form holding one horizontal splitter with two flexible widgets.
struct SplitterRow : ::testing::Test {
  Owned<PlainForm> form;
  Owned<tessel::Splitter> splitter;
  Owned<FlexWidget> left, right;

  void SetUp() override {
    form = makeRealForm(WS_POPUP, 400, 200);
    ASSERT_TRUE(form->Handle());
    ASSERT_TRUE(form->SetLayout(tessel::NewVBoxLayout()));
    auto made = tessel::NewHSplitter(form.get());
    ASSERT_TRUE(made) << made.error().Message();
    splitter = std::move(*made);
    left = makeWidget<FlexWidget>(splitter.get());
    right = makeWidget<FlexWidget>(splitter.get());
  }

  tessel::WidgetBase* handle() const { return splitter->Children()->At(1); }

  // Whether left, handle and right sit end to end across the splitter's client width.
  bool sideBySide() const {
    const Rectangle a = left->BoundsPixels(), h = handle()->BoundsPixels(), b = right->BoundsPixels();
    const std::int64_t width = splitter->ClientBoundsPixels().Width;
    return width > 100 && a.X == 0 && h.X == a.X + a.Width && h.Width == 5 && b.X == h.X + 5 &&
           b.X + b.Width == width && a.Y == h.Y && a.Y == b.Y && a.Height > 0;
  }
};

TEST_F(SplitterRow, HandlesAlternateWithTheWidgets) {
  ASSERT_EQ(splitter->Children()->Len(), 3);
  EXPECT_EQ(splitter->Children()->At(0), left.get());
  EXPECT_EQ(splitter->Children()->At(2), right.get());
  EXPECT_NE(dynamic_cast<tessel::splitterHandle*>(handle()), nullptr);
  EXPECT_EQ(GetParent(handle()->Handle()), splitter->Handle());
  EXPECT_EQ(GetWindowLongW(handle()->Handle(), GWL_STYLE) & WS_CLIPSIBLINGS, 0);

  // A third widget gets a handle before it.
  auto third = makeWidget<FlexWidget>(splitter.get());
  ASSERT_EQ(splitter->Children()->Len(), 5);
  EXPECT_NE(dynamic_cast<tessel::splitterHandle*>(splitter->Children()->At(3)), nullptr);
  EXPECT_EQ(splitter->Children()->At(4), third.get());
}

TEST_F(SplitterRow, ALayoutPassPlacesTheWidgetsSideBySideWithTheHandleBetween) {
  form->Show();
  ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
  // Equal stretch: the halves differ by at most the one odd pixel.
  EXPECT_LE(std::abs(left->BoundsPixels().Width - right->BoundsPixels().Width), 1);
}

TEST_F(SplitterRow, RemovingAWidgetRemovesItsHandle) {
  // The first widget takes the handle after it.
  ASSERT_TRUE(left->SetParent(nullptr));
  ASSERT_EQ(splitter->Children()->Len(), 1);
  EXPECT_EQ(splitter->Children()->At(0), right.get());
  EXPECT_TRUE(splitter->handles().empty());

  // Any other widget takes the handle before it.
  auto a = makeWidget<FlexWidget>(splitter.get());
  auto b = makeWidget<FlexWidget>(splitter.get());
  ASSERT_EQ(splitter->Children()->Len(), 5);
  tessel::WidgetBase* handleBeforeB = splitter->Children()->At(3);
  ASSERT_TRUE(b->SetParent(nullptr));
  ASSERT_EQ(splitter->Children()->Len(), 3);
  EXPECT_EQ(splitter->Children()->Index(handleBeforeB), -1);
  EXPECT_EQ(splitter->Children()->At(2), a.get());

  // Disposing of a widget removes its handle as well.
  a->Dispose();
  EXPECT_EQ(splitter->Children()->Len(), 1);
}

TEST_F(SplitterRow, OnlyTheSplitterRemovesHandles) {
  tessel::WidgetBase* h = handle();
  tessel::Result<void> removed = splitter->Children()->Remove(h);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().Message(), "cannot remove splitter handle");
  EXPECT_EQ(splitter->Children()->Index(h), 1) << "the list is restored";
  EXPECT_EQ(splitter->SetLayout(tessel::NewHBoxLayout().get()).error().Message(), "not supported");
}

TEST_F(SplitterRow, AWidgetThatOutlivesItsSplitterNoLongerCallsIt) {
  // Taken out of the splitter's window behind its back, the widget survives the splitter's destruction.
  ASSERT_TRUE(left->VisibleChanged().HasHandlers());
  SetParent(left->Handle(), nullptr);
  splitter.reset();
  ASSERT_TRUE(left->Handle());
  EXPECT_FALSE(left->VisibleChanged().HasHandlers()) << "the gone splitter's handler is still attached";
}

TEST_F(SplitterRow, DraggingTheHandleMovesTheBoundaryAndTheSizesStay) {
  form->Show();
  ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
  const std::int64_t leftBefore = left->BoundsPixels().Width;
  const HWND h = handle()->Handle();

  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(2 - 40)), 5));
  EXPECT_EQ(handle()->BoundsPixels().X, leftBefore - 40) << "the handle follows the mouse";
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(2 - 40)), 5));

  ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == leftBefore - 40; }))
      << left->BoundsPixels().Width;

  // A later pass keeps the dragged sizes: wait until one has been applied.
  auto watch = std::make_shared<tessel::stopwatch>();
  form->SetStopwatch(watch);
  auto applied = [&] {
    const std::optional<tessel::stopwatchStats> stats = watch->Stats("applyLayoutResults");
    return stats ? stats->count : std::int64_t{0};
  };
  splitter->RequestLayout();
  ASSERT_TRUE(pumpUntil([&] { return applied() > 0; })) << "no layout pass was applied";
  EXPECT_EQ(left->BoundsPixels().Width, leftBefore - 40);

  // The drag stops at the neighbour's minimum (20).
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(-1000)), 5));
  SendMessageW(h, WM_LBUTTONUP, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == 20; }))
      << left->BoundsPixels().Width;
}

}  // namespace
