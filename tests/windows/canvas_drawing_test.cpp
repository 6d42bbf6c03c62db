// The canvas's drawing operations, pens and bitmap and per-window brushes,
// drawn into memory surfaces and read back pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "drawing_fixtures.h"
#include "sysbind/gdi32.h"
#include "tessel/bitmap.h"
#include "tessel/brush.h"
#include "tessel/canvas.h"
#include "tessel/font.h"
#include "tessel/gradientbrush.h"
#include "tessel/pen.h"

namespace tessel {
namespace {

using testing_support::FakeBrushUser;
using testing_support::PixelSurface;

// White as the surface stores a pixel, with the top byte clear.
constexpr std::uint32_t white = 0x00FFFFFF;
constexpr Color redColor = ColorFromRGB(255, 0, 0);
constexpr Color blueColor = ColorFromRGB(0, 0, 255);
// Colours appear twice: as Color values for the tools and as the surface's 0x00RRGGBB words for
// the probes.
constexpr std::uint32_t red = 0x00FF0000;  // as the surface stores it: 0x00RRGGBB
constexpr std::uint32_t blue = 0x000000FF;

// Masks off the top byte so comparisons ignore whatever the surface keeps there.
std::uint32_t rgbAt(const PixelSurface& surface, int x, int y) { return surface.At(x, y) & 0xFFFFFF; }
int redOf(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
int blueOf(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
int greenOf(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }

// The drawing tools the table's cases use.
struct Tools {
  // Made once and shared by every drawing case.
  std::shared_ptr<CosmeticPen> redPen;
  std::shared_ptr<GeometricPen> thickRedPen;  // 3 pixels at 96 dpi
  std::shared_ptr<SolidColorBrush> blueBrush;
};

Tools makeTools() {
  auto pen = NewCosmeticPen(PS_SOLID, redColor);
  auto thick = NewGeometricPen(PS_SOLID | PS_ENDCAP_FLAT, 3, redColor);
  auto brush = NewSolidColorBrush(blueColor);
  EXPECT_TRUE(pen && thick && brush);
  return {*pen, *thick, *brush};
}

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

// Each case draws into a fresh 40 by 30 white surface and then checks its probes, each a pixel and
// the colour expected there.
struct DrawingCase {
  const char* name;
  std::function<Result<void>(Canvas&, Tools&)> draw;
  std::vector<Probe> probes;
};

TEST(CanvasDrawing, ShapesColourTheExpectedPixels) {
  // The probes pin the pixel extents: a line from x 2 to 10 colours 2 through 9; rectangle {5, 5,
  // 10, 8} spans x 5 to 14 and y 5 to 12; the three-pixel line on row 10 covers rows 9 to 11; a
  // filled 20-wide ellipse reaches 19 but not 20.
  const std::vector<DrawingCase> cases = {
      {"line leaves out its end point",
       [](Canvas& c, Tools& t) { return c.DrawLinePixels(*t.redPen, {2, 5}, {10, 5}); },
       {{2, 5, red}, {9, 5, red}, {10, 5, white}, {5, 4, white}, {5, 6, white}}},
      {"thick line is three pixels wide",
       [](Canvas& c, Tools& t) { return c.DrawLinePixels(*t.thickRedPen, {0, 10}, {20, 10}); },
       {{5, 9, red}, {5, 10, red}, {5, 11, red}, {5, 8, white}, {5, 12, white}}},
      {"rectangle outline stays inside its bounds",
       [](Canvas& c, Tools& t) { return c.DrawRectanglePixels(*t.redPen, {5, 5, 10, 8}); },
       {{5, 5, red}, {14, 5, red}, {5, 12, red}, {14, 12, red}, {9, 8, white}, {15, 5, white}, {5, 13, white}}},
      {"ellipse outline touches the middle of each edge",
       [](Canvas& c, Tools& t) { return c.DrawEllipsePixels(*t.redPen, {0, 0, 21, 21}); },
       {{10, 0, red}, {0, 10, red}, {20, 10, red}, {10, 20, red}, {10, 10, white}, {1, 1, white}}},
      {"filled ellipse covers its inside, not the corners",
       [](Canvas& c, Tools& t) { return c.FillEllipsePixels(*t.blueBrush, {0, 0, 20, 20}); },
       {{10, 10, blue}, {10, 0, blue}, {19, 10, blue}, {10, 19, blue}, {0, 0, white}, {19, 19, white},
        {20, 10, white}, {10, 20, white}}},
      {"rounded rectangle outline leaves the corners out",
       [](Canvas& c, Tools& t) { return c.DrawRoundedRectanglePixels(*t.redPen, {0, 0, 20, 20}, {10, 10}); },
       {{10, 0, red}, {0, 10, red}, {19, 10, red}, {0, 0, white}, {10, 10, white}}},
      {"filled rounded rectangle covers up to its edges",
       [](Canvas& c, Tools& t) { return c.FillRoundedRectanglePixels(*t.blueBrush, {0, 0, 20, 20}, {10, 10}); },
       {{10, 10, blue}, {19, 10, blue}, {10, 19, blue}, {0, 0, white}, {20, 10, white}, {10, 20, white}}},
  };
  Tools tools = makeTools();
  for (const DrawingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh surface per case, so no case sees pixels from another.
    PixelSurface surface(40, 30, white);
    auto canvas = newCanvasFromHDC(surface.DC());
    ASSERT_TRUE(canvas);
    auto drawn = c.draw(*canvas, tools);
    ASSERT_TRUE(drawn) << drawn.error().Message();
    for (const Probe& p : c.probes)
      EXPECT_EQ(rgbAt(surface, p.x, p.y), p.rgb) << "pixel " << p.x << ", " << p.y;
  }
}

TEST(CanvasDrawing, FailuresAreReportedWithTheirCause) {
  PixelSurface surface(8, 8, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  Tools tools = makeTools();
  // 2 to the 40th does not fit in 32 bits, the range the messages below refer to.
  const std::int64_t huge = std::int64_t{1} << 40;

  struct FailureCase {
    const char* name;
    std::function<Result<void>()> draw;
    const char* message;
  };
  // The far-corner case overflows only when X and Width are added: 2147483647 + 1 is past the
  // 32-bit maximum.
  const std::vector<FailureCase> cases = {
      {"line beyond 32 bits", [&] { return canvas->DrawLinePixels(*tools.redPen, {0, 0}, {huge, 0}); },
       "coordinates out of range"},
      {"ellipse beyond 32 bits", [&] { return canvas->FillEllipsePixels(*tools.blueBrush, {0, 0, huge, 4}); },
       "coordinates out of range"},
      {"far corner beyond 32 bits",
       [&] { return canvas->DrawRectanglePixels(*tools.redPen, {2147483647, 0, 1, 1}); }, "coordinates out of range"},
      {"corner size beyond 32 bits",
       [&] { return canvas->DrawRoundedRectanglePixels(*tools.redPen, {0, 0, 4, 4}, {huge, 2}); },
       "coordinates out of range"},
      {"gradient beyond 32 bits",
       [&] { return canvas->GradientFillRectanglePixels(0, 0, Orientation::Vertical, {0, -huge, 4, 4}); },
       "coordinates out of range"},
      {"text beyond 32 bits", [&] { return canvas->DrawTextPixels("x", DefaultFont(), 0, {huge, 0, 4, 4}, 0); },
       "coordinates out of range"},
      {"no image", [&] { return canvas->DrawImagePixels(nullptr, {0, 0}); }, "image cannot be nil"},
      {"no bitmap", [&] { return canvas->DrawBitmapWithOpacityPixels(nullptr, {0, 0, 2, 2}, 128); },
       "bitmap cannot be nil"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = c.draw();
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error().Message(), c.message);
  }
  // None of the refused calls drew a pixel.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(rgbAt(surface, x, y), white) << "nothing drawn at " << x << ", " << y;

  // Drawing with a disposed pen fails, and the error names SelectObject.
  tools.redPen->Dispose();
  auto spent = canvas->DrawLinePixels(*tools.redPen, {0, 0}, {4, 4});
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error().Message(), "SelectObject failed");
}

// The gradient's channel along its axis, first to last pixel.
std::vector<int> channelAlong(const PixelSurface& surface, Orientation o, int length, int (*channel)(std::uint32_t)) {
  std::vector<int> values;
  for (int i = 0; i < length; ++i)
    values.push_back(channel(o == Orientation::Horizontal ? rgbAt(surface, i, 2) : rgbAt(surface, 2, i)));
  return values;
}

TEST(CanvasDrawing, GradientRunsFromTheFirstColourToTheSecondAlongItsAxis) {
  for (Orientation o : {Orientation::Horizontal, Orientation::Vertical}) {
    SCOPED_TRACE(o == Orientation::Horizontal ? "horizontal" : "vertical");
    PixelSurface surface(64, 64, white);
    auto canvas = newCanvasFromHDC(surface.DC());
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(canvas->GradientFillRectanglePixels(redColor, blueColor, o, {0, 0, 64, 64}));
    std::vector<int> reds = channelAlong(surface, o, 64, redOf);
    std::vector<int> blues = channelAlong(surface, o, 64, blueOf);
    // The ends must lie within a few steps of pure red and pure blue, and in between red never
    // rises and blue never falls.
    EXPECT_GE(reds.front(), 250);
    EXPECT_LE(blues.front(), 5);
    EXPECT_LE(reds.back(), 10);
    EXPECT_GE(blues.back(), 245);
    for (std::size_t i = 1; i < reds.size(); ++i) {
      ASSERT_LE(reds[i], reds[i - 1]) << "red falls at " << i;
      ASSERT_GE(blues[i], blues[i - 1]) << "blue rises at " << i;
    }
    // Across the axis the colour does not change.
    const std::uint32_t a = o == Orientation::Horizontal ? rgbAt(surface, 30, 0) : rgbAt(surface, 0, 30);
    const std::uint32_t b = o == Orientation::Horizontal ? rgbAt(surface, 30, 63) : rgbAt(surface, 63, 30);
    EXPECT_EQ(a, b);
  }
}

// The rows that hold a pixel darker than mid grey, inside and outside bounds.
struct InkExtent {
  // Rows are -1 until an ink pixel is found; outside counts ink pixels beyond the bounds.
  int top = -1, bottom = -1;
  int outside = 0;
  bool coloured = false;  // some ink pixel is clearly red
};

InkExtent inkOf(const PixelSurface& surface, int width, int height, Rectangle bounds) {
  InkExtent ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = rgbAt(surface, x, y);
      // Green above 128 counts as background: white and light antialiasing have high green, while
      // red ink has none.
      if (greenOf(pixel) > 128) continue;  // background (white) or light antialiasing
      // Right and bottom are exclusive: bounds {4, 4, 120, 60} allow x 4 to 123 and y 4 to 63.
      if (x < bounds.X || x >= bounds.X + bounds.Width || y < bounds.Y || y >= bounds.Y + bounds.Height)
        ++ink.outside;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (redOf(pixel) > 200 && blueOf(pixel) < 60) ink.coloured = true;
    }
  return ink;
}

TEST(CanvasDrawing, TextIsDrawnInItsColourInsideItsBoundsWithTheFontForTheCanvasDPI) {
  const Rectangle bounds{4, 4, 120, 60};
  // Draws the text on a bitmap of the given DPI, copies it to a plain surface and returns the rows
  // from the first to the last ink row, or 0 with no ink.
  auto heightAt = [&](int dpi, UINT format) -> int {
    auto bitmap = newBitmap({160, 80}, false, dpi);
    EXPECT_TRUE(bitmap);
    PixelSurface surface(160, 80, white);
    auto canvas = newCanvasFromHDC(surface.DC());
    EXPECT_TRUE(canvas);
    // A canvas on a bitmap draws at the bitmap's DPI; copy its pixels to read them.
    {
      // The bitmap canvas lives only in this scope, so it is gone before the bitmap is drawn
      // below.
      auto onBitmap = NewCanvasFromImage(**bitmap);
      EXPECT_TRUE(onBitmap);
      EXPECT_EQ(onBitmap->DPI(), dpi);
      // The bitmap is filled white first, so its background reads as no ink.
      auto whiteBrush = NewSolidColorBrush(ColorFromRGB(255, 255, 255));
      EXPECT_TRUE(onBitmap->FillRectanglePixels(**whiteBrush, {0, 0, 160, 80}));
      auto drawn = onBitmap->DrawTextPixels("HHH 가나", DefaultFont(), redColor, bounds, format);
      EXPECT_TRUE(drawn) << drawn.error().Message();
    }
    // Drawn at the same 160 by 80 size, so the pixels copy one to one.
    EXPECT_TRUE(canvas->DrawImageStretchedPixels(bitmap->get(), {0, 0, 160, 80}));
    InkExtent ink = inkOf(surface, 160, 80, bounds);
    EXPECT_EQ(ink.outside, 0) << "text stays inside its bounds";
    EXPECT_TRUE(ink.coloured) << "text has its colour";
    return ink.top < 0 ? 0 : ink.bottom - ink.top + 1;
  };
  const int at96 = heightAt(96, DT_LEFT | DT_TOP | DT_SINGLELINE);
  const int at192 = heightAt(192, DT_LEFT | DT_TOP | DT_SINGLELINE);
  EXPECT_GT(at96, 4);
  // Twice the DPI should roughly double the height; 3 rows of slack allow rounding, so 12 rows at
  // 96 dpi need at least 21 at 192.
  EXPECT_GE(at192, 2 * at96 - 3) << "the font is made for the canvas's DPI";
  // The system may not write into the caller's text.
  EXPECT_GT(heightAt(96, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING), 4);

  PixelSurface surface(8, 8, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  // Empty text succeeds and draws nothing.
  EXPECT_TRUE(canvas->DrawTextPixels("", DefaultFont(), redColor, {0, 0, 8, 8}, 0)) << "no text draws nothing";
}

// A 4 by 4 opaque bitmap in one colour.
std::shared_ptr<Bitmap> solidBitmap(Color color, Size size = {4, 4}) {
  // Each pixel is filled with color at 96 dpi; size defaults to 4 by 4.
  auto bitmap = newBitmap(size, false, 96);
  EXPECT_TRUE(bitmap);
  auto brush = NewSolidColorBrush(color);
  auto canvas = NewCanvasFromImage(**bitmap);
  EXPECT_TRUE(canvas);
  EXPECT_TRUE(canvas->FillRectanglePixels(**brush, {0, 0, size.Width, size.Height}));
  return *bitmap;
}

TEST(CanvasDrawing, ImagesAtAPointAndWithOpacity) {
  auto bitmap = solidBitmap(redColor);
  PixelSurface surface(20, 20, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  // Drawn unscaled at 10, 10, the 4 by 4 bitmap covers 10 to 13 on both axes.
  ASSERT_TRUE(canvas->DrawImagePixels(bitmap.get(), {10, 10}));
  EXPECT_EQ(rgbAt(surface, 10, 10), red);
  EXPECT_EQ(rgbAt(surface, 13, 13), red);
  EXPECT_EQ(rgbAt(surface, 14, 10), white);
  EXPECT_EQ(rgbAt(surface, 10, 14), white);
  EXPECT_EQ(rgbAt(surface, 9, 9), white);

  // Stretched over 0 to 7 at opacity 128: red stays 255 since red and white both have full red,
  // while green falls to about half of 255.
  ASSERT_TRUE(canvas->DrawBitmapWithOpacityPixels(bitmap.get(), {0, 0, 8, 8}, 128));
  const std::uint32_t half = rgbAt(surface, 4, 4);
  EXPECT_EQ(redOf(half), 255);
  EXPECT_NEAR(greenOf(half), 127, 3) << "half of white shows through";
  EXPECT_EQ(rgbAt(surface, 8, 8), white);
  ASSERT_TRUE(canvas->DrawBitmapWithOpacityPixels(bitmap.get(), {0, 10, 4, 4}, 0));
  EXPECT_EQ(rgbAt(surface, 1, 11), white) << "opacity 0 leaves the background";
}

TEST(Pen, CosmeticAndGeometricPensKeepTheirStyleAndWidth) {
  auto dotted = NewCosmeticPen(PS_DOT, redColor);
  ASSERT_TRUE(dotted);
  // The style gains PS_COSMETIC on top of the requested one.
  EXPECT_EQ((*dotted)->Style(), static_cast<PenStyle>(PS_COSMETIC | PS_DOT));
  EXPECT_EQ((*dotted)->Width(), 1);
  EXPECT_EQ((*dotted)->Color(), redColor);
  // A cosmetic pen is one pixel at every DPI, so one handle serves all.
  EXPECT_EQ((*dotted)->handleForDPI(96), (*dotted)->handleForDPI(192));

  auto thick = NewGeometricPen(PS_SOLID | PS_ENDCAP_SQUARE, 2, blueColor);
  ASSERT_TRUE(thick);
  EXPECT_EQ((*thick)->Style(), static_cast<PenStyle>(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE));
  EXPECT_EQ((*thick)->Width(), 2);
  HPEN at96 = (*thick)->handleForDPI(96);
  HPEN at144 = (*thick)->handleForDPI(144);
  ASSERT_NE(at144, nullptr);
  EXPECT_NE(at96, at144);
  EXPECT_EQ((*thick)->handleForDPI(144), at144) << "one handle per DPI";
  EXTLOGPEN description{};
  ASSERT_NE(sysbind::GetObject(at144, sizeof description, &description), 0);
  // Width scales by dpi over 96: 2 × 144 / 96 = 3.
  EXPECT_EQ(description.elpWidth, 3u) << "2 at 96 dpi is 3 at 144 dpi";
  EXPECT_EQ(description.elpColor, blueColor);
  (*thick)->Dispose();
  // Dispose does not end the pen; the next request makes a handle again.
  EXPECT_NE((*thick)->handleForDPI(96), nullptr) << "made anew after Dispose";

  // Zero and negative widths are both refused.
  for (int width : {0, -3}) {
    auto bad = NewGeometricPen(PS_SOLID, width, redColor);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "pen width must be positive");
  }
}

TEST(Brush, BitmapBrushTilesItsBitmapFromTheBrushOrigin) {
  // A 2 by 2 bitmap: red at the top left, blue elsewhere.
  auto bitmap = solidBitmap(blueColor, {2, 2});
  {
    auto canvas = NewCanvasFromImage(*bitmap);
    auto redBrush = NewSolidColorBrush(redColor);
    ASSERT_TRUE(canvas->FillRectanglePixels(**redBrush, {0, 0, 1, 1}));
  }
  auto brush = NewBitmapBrush(bitmap);
  ASSERT_TRUE(brush) << brush.error().Message();
  EXPECT_FALSE((*brush)->simple());
  EXPECT_EQ((*brush)->Bitmap(), bitmap);
  // The brush is a GDI pattern brush whose hatch field holds the bitmap's handle.
  EXPECT_EQ((*brush)->logbrush().lbStyle, static_cast<UINT>(BS_PATTERN));
  EXPECT_EQ((*brush)->logbrush().lbHatch, reinterpret_cast<ULONG_PTR>(bitmap->handle()));

  PixelSurface surface(10, 10, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  ASSERT_TRUE(canvas->FillRectanglePixels(**brush, {1, 1, 6, 6}));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // The rectangle {1, 1, 6, 6} covers pixels 1 to 6 on both axes.
      const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 6;
      // The pattern is aligned to the surface origin, not the rectangle's: (2, 2) maps to the
      // bitmap's red (0, 0), while (1, 1) maps to a blue pixel.
      const std::uint32_t expected = !inside ? white : (x % 2 == 0 && y % 2 == 0) ? red : blue;
      ASSERT_EQ(rgbAt(surface, x, y), expected) << "pixel " << x << ", " << y;
    }

  auto none = NewBitmapBrush(nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), "bitmap cannot be nil");
}

TEST(Brush, PerWindowBrushDrawsOneDelegatePerWindowAndRedrawsItAfterASizeChange) {
  auto gradient = NewGradientBrush(redColor, blueColor, Orientation::Horizontal);
  ASSERT_TRUE(gradient);
  auto& brush = **gradient;
  EXPECT_FALSE(brush.simple());
  // The log brush reports the first colour.
  EXPECT_EQ(brush.logbrush().lbColor, redColor);
  FakeBrushUser first, second;
  second.area = {50, 10};
  second.dpi = 144;

  // A window that was never attached has no delegate.
  auto unattached = brush.delegateForWindow(first);
  ASSERT_FALSE(unattached);
  EXPECT_EQ(unattached.error().Message(), "window not attached");

  brush.attachWindow(first);
  brush.attachWindow(second);
  ASSERT_NE(brush.infoForWindow(first), nullptr);
  // Attaching only records the window; its delegate bitmap is drawn on the first
  // delegateForWindow.
  EXPECT_EQ(brush.infoForWindow(first)->Delegate, nullptr) << "drawn on first use";
  auto delegate = brush.delegateForWindow(first);
  ASSERT_TRUE(delegate) << delegate.error().Message();
  // first keeps the fake's default area, which this 30 by 20 check expects; second was given 50 by
  // 10 at 144 dpi.
  EXPECT_EQ((*delegate)->Bitmap()->sizePixels(), (Size{30, 20}));
  EXPECT_EQ(*brush.delegateForWindow(first), *delegate) << "kept until the size changes";
  auto other = brush.delegateForWindow(second);
  ASSERT_TRUE(other);
  EXPECT_EQ((*other)->Bitmap()->sizePixels(), (Size{50, 10}));
  EXPECT_EQ((*other)->Bitmap()->dpi(), 144);

  // The delegate spans the window's whole width: red at the left, blue at the right.
  PixelSurface surface(30, 4, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas->FillRectanglePixels(**delegate, {0, 0, 30, 4}));
  EXPECT_GE(redOf(rgbAt(surface, 0, 1)), 240);
  EXPECT_GE(blueOf(rgbAt(surface, 29, 1)), 240);

  first.area = {60, 20};
  // Publishing areaChanged drops only this window's delegate; the next request draws one at the
  // new 60 by 20.
  first.areaChanged.Publish();
  EXPECT_EQ(brush.infoForWindow(first)->Delegate, nullptr) << "dropped with the old size";
  EXPECT_EQ(brush.infoForWindow(second)->Delegate, *other) << "other windows keep theirs";
  auto redrawn = brush.delegateForWindow(first);
  ASSERT_TRUE(redrawn);
  EXPECT_EQ((*redrawn)->Bitmap()->sizePixels(), (Size{60, 20}));

  // Detaching one window leaves the brush handle; detaching the last one disposes it.
  HBRUSH fallback = brush.handle();
  brush.detachWindow(first);
  EXPECT_EQ(brush.infoForWindow(first), nullptr);
  EXPECT_FALSE(first.areaChanged.Event().HasHandlers()) << "the size handler goes with the window";
  EXPECT_EQ(brush.handle(), fallback);
  brush.detachWindow(second);
  EXPECT_EQ(brush.handle(), nullptr) << "disposed of with the last window";
}

// A brush destroyed while still attached must take its size handler off the window, so a later
// publish calls nothing.
TEST(Brush, PerWindowBrushThatGoesFirstLeavesNoHandlerBehind) {
  FakeBrushUser window;
  {
    auto gradient = NewGradientBrush(redColor, blueColor, Orientation::Vertical);
    ASSERT_TRUE(gradient);
    (*gradient)->attachWindow(window);
    EXPECT_TRUE(window.areaChanged.Event().HasHandlers());
  }
  EXPECT_FALSE(window.areaChanged.Event().HasHandlers());
  window.areaChanged.Publish();  // nothing left to call
}

}  // namespace
}  // namespace tessel
