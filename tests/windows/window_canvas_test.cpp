// Real windows painting: a per-window background brush seen through a
// transparent child, and the canvas a window makes on its own context.
#include <gtest/gtest.h>

#include "tessel/bitmap.h"
#include "tessel/canvas.h"
#include "tessel/gradientbrush.h"
#include "tessel/pen.h"
#include "window_fixtures.h"

namespace {

using testing_support::erasedPixel;
using testing_support::makeComposite;
using testing_support::makeTopWindow;
using testing_support::makeWidget;

constexpr COLORREF redColor = RGB(255, 0, 0);
constexpr COLORREF blueColor = RGB(0, 0, 255);

// The colour of pixel (x, y) of the window as painted.
COLORREF paintedPixel(tessel::Window& window, int x, int y) {
  HDC dc = GetDC(window.Handle());
  COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window.Handle(), dc);
  return pixel;
}

// Paints the whole tree of window now, backgrounds included.
void repaint(tessel::Window& window) {
  RedrawWindow(window.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

TEST(WindowBackground, APerWindowBrushPaintsWithTheDelegateForTheWindowWhereItIsFound) {
  auto top = makeTopWindow();
  auto composite = makeComposite(top.get());  // 300 by 200
  auto child = makeWidget(composite.get());
  ASSERT_TRUE(child->SetBoundsPixels({0, 100, 80, 24}));
  child->SetBackground(tessel::sharedNullBrush());
  auto gradient = tessel::NewGradientBrush(redColor, blueColor, tessel::Orientation::Vertical);
  ASSERT_TRUE(gradient);
  composite->SetBackground(*gradient);

  auto [brush, owner] = child->backgroundEffective();
  EXPECT_EQ(owner, composite.get());
  const tessel::windowBrushInfo* info = (*gradient)->infoForWindow(*composite);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->Delegate, nullptr);
  EXPECT_EQ(brush, info->Delegate.get()) << "the delegate, not the gradient's own brush";
  EXPECT_EQ(info->Delegate->Bitmap()->sizePixels(), (tessel::Size{300, 200}));

  repaint(*top);
  const COLORREF top5 = paintedPixel(*composite, 5, 2);
  const COLORREF bottom5 = paintedPixel(*composite, 5, 197);
  EXPECT_GE(GetRValue(top5), 240);
  EXPECT_LE(GetBValue(top5), 15);
  EXPECT_LE(GetRValue(bottom5), 15);
  EXPECT_GE(GetBValue(bottom5), 240);
  // The child shows the composite's gradient where it sits, not a gradient of its own.
  EXPECT_EQ(paintedPixel(*child, 5, 5), erasedPixel(*composite, 5, 105));
  EXPECT_EQ(erasedPixel(*child, 5, 5), erasedPixel(*composite, 5, 105));
  EXPECT_NE(erasedPixel(*child, 5, 5), top5);

  // A new size draws the gradient anew over the new height.
  ASSERT_TRUE(composite->SetBoundsPixels({0, 0, 300, 100}));
  EXPECT_EQ((*gradient)->infoForWindow(*composite)->Delegate, nullptr);
  repaint(*top);
  EXPECT_GE(GetBValue(paintedPixel(*composite, 5, 97)), 240);

  composite->SetBackground(nullptr);
  EXPECT_EQ((*gradient)->infoForWindow(*composite), nullptr) << "replacing the background detaches the window";
}

TEST(WindowCanvas, DrawsOnTheWindowAtTheWindowsDPI) {
  auto top = makeTopWindow();
  top->dpiOverride = 144;
  auto pen = tessel::NewGeometricPen(PS_SOLID | PS_ENDCAP_FLAT, 2, redColor);
  ASSERT_TRUE(pen);
  {
    auto canvas = top->CreateCanvas();
    ASSERT_TRUE(canvas) << canvas.error().Message();
    EXPECT_EQ(canvas->DPI(), 144);
    ASSERT_NE(canvas->HDC(), nullptr);
    ASSERT_TRUE(canvas->DrawLinePixels(**pen, {10, 20}, {100, 20}));
    for (int y : {19, 20, 21}) EXPECT_EQ(GetPixel(canvas->HDC(), 50, y), redColor) << "row " << y;
    for (int y : {17, 23}) EXPECT_NE(GetPixel(canvas->HDC(), 50, y), redColor) << "row " << y;
    HDC dc = canvas->HDC();
    canvas->Dispose();
    EXPECT_EQ(canvas->HDC(), nullptr);
    canvas->Dispose();  // once only
    EXPECT_EQ(ReleaseDC(top->Handle(), dc), 0) << "the canvas gave the context back";
  }

  top->Dispose();
  auto none = top->CreateCanvas();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), "GetDC failed");
}

}  // namespace
