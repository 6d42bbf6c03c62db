// The canvas on borrowed contexts, brushes with window use counting and the
// shared null brush and pen.
#include <gtest/gtest.h>

#include "drawing_fixtures.h"
#include "sysbind/gdi32.h"
#include "sysbind/user32.h"
#include "tessel/brush.h"
#include "tessel/canvas.h"
#include "tessel/font.h"
#include "tessel/pen.h"
#include "tessel/textmeasure.h"

namespace tessel {
namespace {

using testing_support::FakeBrushUser;
using testing_support::PixelSurface;
using testing_support::TestWindow;

// Whether a GDI handle still names a live object.
bool isLive(HGDIOBJ object) {
  // GetObject copies a brush description into the buffer and returns zero once the handle is
  // deleted; a null handle short-circuits to false, so the helper is meant for brush handles only.
  LOGBRUSH description{};
  return object && sysbind::GetObject(object, sizeof description, &description) != 0;
}

// Pixels are compared after masking with 0xFFFFFF, so whatever the surface keeps in the top byte
// does not matter.
constexpr std::uint32_t white = 0x00FFFFFF;

TEST(Canvas, SolidFillCoversExactlyTheRectangle) {
  PixelSurface surface(40, 20, white);
  ASSERT_TRUE(surface.Valid());
  auto brush = NewSolidColorBrush(ColorFromRGB(0x12, 0x34, 0x56));
  ASSERT_TRUE(brush);
  {
    // The canvas lives in an inner scope and is gone before the loop below reads the surface.
    auto canvas = newCanvasFromHDC(surface.DC());
    ASSERT_TRUE(canvas) << canvas.error().Message();
    EXPECT_EQ(canvas->DPI(), 96);
    // The rectangle is x, y, width, height: {10, 10, 20, 5} covers columns 10 to 29 and rows 10 to
    // 14.
    ASSERT_TRUE(canvas->FillRectanglePixels(**brush, {10, 10, 20, 5}));
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Both ends are inclusive: column 29 is 10 + 20 - 1 and is filled, column 30 is not; row 14
      // is 10 + 5 - 1.
      bool inside = x >= 10 && x <= 29 && y >= 10 && y <= 14;
      ASSERT_EQ(surface.At(x, y) & 0xFFFFFF, inside ? 0x123456u : white) << "pixel " << x << ", " << y;
    }
}

TEST(Canvas, BorrowedContextIsNotReleased) {
  TestWindow window;
  HDC dc = sysbind::GetDC(window.Handle());
  ASSERT_NE(dc, nullptr);
  {
    auto canvas = newCanvasFromHDC(dc);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->HDC(), dc);
    // Dispose forgets the borrowed context without releasing it.
    canvas->Dispose();
    EXPECT_EQ(canvas->HDC(), nullptr);
  }
  // ReleaseDC returns 1 only while the context is still held, which shows the canvas never
  // released it.
  EXPECT_EQ(sysbind::ReleaseDC(window.Handle(), dc), 1) << "the context was still ours to release";

  // A null context is refused at creation with an error rather than giving a canvas.
  auto none = newCanvasFromHDC(nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), "invalid hdc");
}

TEST(Canvas, SelectionsAreUndoneAlsoWhenTheCallFails) {
  PixelSurface surface(4, 4);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  auto brush = NewSolidColorBrush(ColorFromRGB(1, 2, 3));
  // SelectObject returns the brush that was selected before, so this swap and the one below record
  // the surface's original brush and leave it in place.
  HGDIOBJ original = sysbind::SelectObject(surface.DC(), sysbind::GetSysColorBrush(COLOR_WINDOW));
  sysbind::SelectObject(surface.DC(), original);

  // withBrush selects the brush, runs the callback and passes its failure through unchanged.
  auto failed = canvas->withBrush(**brush, [] { return Result<void>(newError("inner failure")); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Message(), "inner failure");
  // Selecting the original again returns the one selected now, so getting the original back means
  // withBrush restored it despite the failure.
  EXPECT_EQ(sysbind::SelectObject(surface.DC(), original), original) << "the previous brush is back";

  (*brush)->Dispose();
  // The disposed brush has no handle left, so selecting it fails and FillRectanglePixels reports
  // that error.
  auto spent = canvas->FillRectanglePixels(**brush, {0, 0, 2, 2});
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error().Message(), "SelectObject failed");
}

TEST(Canvas, MeasuresWrappedTextAtTheGivenDPI) {
  PixelSurface surface(4, 4);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  // Width 40 forces wrapping while the huge height leaves the text room for every line; the last
  // argument is the format flags.
  auto bounds = canvas->measureTextForDPI("alpha beta gamma", DefaultFont(), 96, {5, 7, 40, 9999999}, 0);
  ASSERT_TRUE(bounds) << bounds.error().Message();
  EXPECT_EQ(bounds->X, 5);
  EXPECT_EQ(bounds->Y, 7);
  EXPECT_LE(bounds->Width, 40);
  Size oneLine = calculateTextSize("alpha", DefaultFont(), 96, 0, nullptr);
  // The test expects the wrapped text to need at least two lines of the unwrapped height of one
  // word.
  EXPECT_GE(bounds->Height, 2 * oneLine.Height);
}

TEST(Brush, SolidBrushLivesUntilItsLastWindowDetaches) {
  auto brush = NewSolidColorBrush(ColorFromRGB(200, 100, 50));
  ASSERT_TRUE(brush);
  EXPECT_EQ((*brush)->Color(), ColorFromRGB(200, 100, 50));
  EXPECT_TRUE((*brush)->simple());
  HBRUSH handle = (*brush)->handle();
  // Each window is counted once, however often it attaches.
  FakeBrushUser first, second;
  (*brush)->attachWindow(first);
  (*brush)->attachWindow(second);
  (*brush)->attachWindow(second);  // counted once
  (*brush)->detachWindow(first);
  // The handle survives the first detach because the second window still holds it.
  EXPECT_EQ((*brush)->handle(), handle);
  EXPECT_TRUE(isLive(handle));
  (*brush)->detachWindow(first);  // not attached any more: no effect
  EXPECT_TRUE(isLive(handle));
  (*brush)->detachWindow(second);
  // Detaching the last attached window deletes the GDI brush and clears the stored handle.
  EXPECT_EQ((*brush)->handle(), nullptr);
  EXPECT_FALSE(isLive(handle)) << "deleted with the last window";
  (*brush)->Dispose();  // after the last detach: nothing left to delete
}

TEST(Brush, SharedAndSystemBrushesSurviveDisposeAndDetach) {
  // Every call returns the same shared object, as the check at the end of this block confirms.
  const auto& shared = sharedNullBrush();
  HBRUSH handle = shared->handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(shared->logbrush().lbStyle, static_cast<UINT>(BS_NULL));
  FakeBrushUser window;
  shared->attachWindow(window);
  shared->detachWindow(window);
  // Detaching and disposing leave the shared brush's handle alive.
  shared->Dispose();
  EXPECT_EQ(shared->handle(), handle);
  EXPECT_TRUE(isLive(handle));
  EXPECT_EQ(sharedNullBrush(), shared) << "one shared null brush";

  const auto& face = sharedButtonFaceBrush();
  EXPECT_EQ(face->SysColor(), COLOR_BTNFACE);
  EXPECT_EQ(face->Color(), sysbind::GetSysColor(COLOR_BTNFACE));
  face->attachWindow(window);
  face->detachWindow(window);
  face->Dispose();
  // A system-colour brush keeps the handle GetSysColorBrush gives for its colour.
  EXPECT_EQ(face->handle(), sysbind::GetSysColorBrush(COLOR_BTNFACE));

  // The system hands out its stock hollow brush, which deleting leaves alive,
  // so only the forgotten handle shows.
  auto own = newNullBrush();
  own->Dispose();
  EXPECT_EQ(own->handle(), nullptr) << "a null brush of one's own is disposed of";
}

TEST(Brush, NullBrushFillLeavesPixelsAlone) {
  PixelSurface surface(8, 8, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  // A hollow brush paints nothing, so every pixel must stay white.
  ASSERT_TRUE(canvas->FillRectanglePixels(*sharedNullBrush(), {0, 0, 8, 8}));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(surface.At(x, y) & 0xFFFFFF, white);
}

TEST(Pen, NullPenIsOneHandleForEveryDPIAndTheSharedOneStays) {
  const auto& shared = sharedNullPen();
  HPEN handle = shared->handleForDPI(96);
  ASSERT_NE(handle, nullptr);
  // The null pen gives the same handle whatever the DPI.
  EXPECT_EQ(shared->handleForDPI(192), handle);
  EXPECT_EQ(shared->Style(), static_cast<PenStyle>(PS_NULL));
  shared->Dispose();
  EXPECT_EQ(shared->handleForDPI(96), handle);

  auto own = newNullPen();
  own->Dispose();
  // A null pen created on its own loses its handle on Dispose, unlike the shared one above.
  EXPECT_EQ(own->handleForDPI(96), nullptr);
  own->Dispose();  // once only
}

}  // namespace
}  // namespace tessel
