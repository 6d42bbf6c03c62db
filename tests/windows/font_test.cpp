// Fonts per DPI, text measurement and dialog base units on the real system.
#include <gtest/gtest.h>

#include <algorithm>

#include "drawing_fixtures.h"
#include "sysbind/gdi32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/devicedpi.h"
#include "tessel/dialogunits.h"
#include "tessel/font.h"
#include "tessel/numberlocale.h"
#include "tessel/textmeasure.h"
#include "tessel/util.h"
#include "tessel/windowdc.h"
#include "sysbind/kernel32.h"

namespace tessel {
namespace {

using testing_support::TestWindow;

// The description the system keeps for a native font.
LOGFONTW describe(HFONT font) {
  LOGFONTW lf{};
  // GetObject returns the number of bytes it wrote, so anything short of a full LOGFONTW fails the
  // expectation; the zero-filled lf is still returned.
  EXPECT_EQ(sysbind::GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  return lf;
}

bool isLiveObject(HGDIOBJ object) {
  LOGFONTW lf{};
  // GetObject writes nothing and returns 0 for a handle that no longer names a GDI object, which
  // is how the dispose test tells that a font was deleted.
  return sysbind::GetObject(object, sizeof lf, &lf) != 0;
}

// The extent of text on the screen with font at dpi, measured directly.
SIZE extentOf(const std::wstring& text, Font& font, int dpi) {
  // A DC for the whole screen with the font made for dpi selected, so the extent follows that
  // DPI's height and not the screen's.
  WindowDC dc(nullptr);
  SelectedObject selected(dc.Get(), font.handleForDPI(dpi));
  SIZE size{};
  EXPECT_TRUE(sysbind::GetTextExtentPoint32(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size));
  return size;
}

TEST(Font, EqualDescriptionsShareOneFontAndBadStylesFail) {
  auto first = NewFont("Tahoma", 9, 0);
  auto second = NewFont("Tahoma", 9, 0);
  ASSERT_TRUE(first && second);
  // NewFont yields pointers, so equality here means the registry handed back the same Font for the
  // same family, size and style.
  EXPECT_EQ(*first, *second);
  auto bold = NewFont("Tahoma", 9, FontBold);
  ASSERT_TRUE(bold);
  EXPECT_NE(*first, *bold);

  // 16 is not an accepted style value, so NewFont returns an error carrying the message below.
  auto invalid = NewFont("Tahoma", 10, 16);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().Message(), "invalid style");
}

TEST(Font, OneHandlePerDPIWithTheHeightForThatDPI) {
  Font& font = DefaultFont();
  EXPECT_EQ(font.Family(), "MS Shell Dlg 2");
  EXPECT_EQ(font.PointSize(), 8);
  EXPECT_EQ(font.Style(), 0);
  // A second NewFont with the default's description must return the very object DefaultFont gives.
  EXPECT_EQ(&font, *NewFont("MS Shell Dlg 2", 8, 0)) << "the default font is the registered one";

  // Height is the negative point size scaled by dpi over 72 and rounded: 8 at 96 is 10.67, so -11;
  // at 120 it is 13.33, so -13; at 144 exactly 16; at 192 it is 21.33, so -21.
  const struct {
    int dpi;
    LONG height;
  } cases[] = {{96, -11}, {120, -13}, {144, -16}, {192, -21}};
  std::vector<HFONT> handles;
  for (auto c : cases) {
    HFONT handle = font.handleForDPI(c.dpi);
    ASSERT_NE(handle, nullptr) << c.dpi;
    // Asking again for the same DPI must return the cached handle, not make a second font.
    EXPECT_EQ(font.handleForDPI(c.dpi), handle) << "made once per DPI";
    LOGFONTW lf = describe(handle);
    EXPECT_EQ(lf.lfHeight, c.height) << c.dpi;
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_STREQ(lf.lfFaceName, L"MS Shell Dlg 2");
    handles.push_back(handle);
  }
  // Sorting and then unique finds any handle shared by two DPIs.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "a distinct handle per DPI";
}

TEST(Font, DisposeDeletesTheHandlesAndTheNextRequestMakesNewOnes) {
  Font& font = **NewFont("Arial", 11, FontItalic | FontUnderline);
  HFONT before = font.handleForDPI(96);
  ASSERT_NE(before, nullptr);
  font.Dispose();
  // After Dispose the old handle must no longer answer GetObject, so the native font was deleted
  // and not merely forgotten.
  EXPECT_FALSE(isLiveObject(before)) << "Dispose deletes the native font";
  HFONT after = font.handleForDPI(96);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(isLiveObject(after));
  // Dispose frees only the native handles; the Font stays registered and makes new handles on
  // demand.
  EXPECT_EQ(*NewFont("Arial", 11, FontItalic | FontUnderline), &font) << "still registered";
  font.Dispose();
  font.Dispose();  // twice is harmless
}

TEST(Font, StyleBitsAndLongFamiliesMakeAValidDescription) {
  Font& font = **NewFont("Arial", 12, FontStyleAll);
  EXPECT_TRUE(font.Bold() && font.Italic() && font.Underline() && font.StrikeOut());
  LOGFONTW lf = describe(font.handleForDPI(96));
  // 12 points at 96 dpi is 12 * 96 / 72 = 16 pixels.
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);

  std::string longFamily(40, 'F');
  LOGFONTW longFace = (**NewFont(longFamily, 8, 0)).logFontForDPI(96);
  // lfFaceName holds 32 wide characters, so a 40-character family keeps its first 31 and the
  // terminating NUL.
  EXPECT_EQ(std::wstring(longFace.lfFaceName), std::wstring(31, L'F')) << "cut to 31 units and a NUL";
}

TEST(TextMeasure, UnwrappedTextIsTheWidestLineByTheSumOfLineHeights) {
  Font& font = DefaultFont();
  SIZE ab = extentOf(L"ab", font, 96);
  SIZE c = extentOf(L"c", font, 96);
  ASSERT_GT(ab.cx, c.cx);
  // The trailing spaces add no width: the expected width is the wider of "ab" and "c", and the
  // height is the two line heights added together.
  Size measured = calculateTextSize("ab\r\nc  ", font, 96, 0, nullptr);
  EXPECT_EQ(measured, (Size{std::max(ab.cx, c.cx), ab.cy + c.cy}));

  TestWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  // A non-positive width turns wrapping off, and passing a window instead of nullptr gives the
  // same size.
  EXPECT_EQ(calculateTextSize("ab\r\nc  ", font, 96, -5, window.Handle()), measured) << "width <= 0 does not wrap";
  Size tall = calculateTextSize("ab\r\nc  ", font, 144, 0, window.Handle());
  EXPECT_GT(tall.Height, measured.Height) << "measured with the 144-dpi font";
}

TEST(TextMeasure, PositiveWidthsWrapWords) {
  Font& font = DefaultFont();
  const char* text = "alpha beta gamma delta";
  Size oneLine = calculateTextSize(text, font, 96, 0, nullptr);
  SIZE word = extentOf(L"gamma", font, 96);
  // Four pixels more than the width of "gamma" leave no room for two words on one line, so the
  // four words take four lines.
  Size wrapped = calculateTextSize(text, font, 96, word.cx + 4, nullptr);
  EXPECT_LE(wrapped.Width, word.cx + 4);
  EXPECT_GE(wrapped.Height, 4 * oneLine.Height) << "one word per line";
  // A width far beyond the text gives exactly the unwrapped size.
  EXPECT_EQ(calculateTextSize(text, font, 96, 10000, nullptr), oneLine) << "room enough: one line";
  // UTF-8 text outside ASCII still measures to a positive width.
  Size korean = calculateTextSize("저장경로:", font, 96, 10000, nullptr);
  EXPECT_GT(korean.Width, 0);
}

TEST(DialogUnits, MeasuredOncePerFontAndDPIAndConvertedToPixels) {
  Font& font = DefaultFont();
  TestWindow window;
  // The shared cache's entry count before the first query; a second query for the same font and
  // DPI must not add to it.
  std::size_t before = sharedDialogBaseUnits().Count();
  Size units = dialogBaseUnitsForFont(font, 96, window.Handle());

  WindowDC dc(window.Handle());
  SelectedObject selected(dc.Get(), font.handleForDPI(96));
  TEXTMETRICW metrics{};
  ASSERT_TRUE(sysbind::GetTextMetrics(dc.Get(), &metrics));
  SIZE alphabet = extentOf(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", font, 96);
  // The width unit is half the average letter width, rounded: an alphabet 312 pixels wide gives
  // 312 / 26 = 12 and (12 + 1) / 2 = 6; the height unit is the font's tmHeight.
  EXPECT_EQ(units, (Size{(alphabet.cx / 26 + 1) / 2, metrics.tmHeight}));
  EXPECT_GT(units.Width, 0);

  EXPECT_EQ(dialogBaseUnitsForFont(font, 96, window.Handle()), units);
  EXPECT_EQ(sharedDialogBaseUnits().Count(), before + 1) << "the second call is served from the cache";

  Size pixels = dialogBaseUnitsToPixels({50, 14}, units);
  EXPECT_EQ(pixels, (Size{sysbind::MulDiv(50, static_cast<int>(units.Width), 4),
                          sysbind::MulDiv(14, static_cast<int>(units.Height), 8)}));
  // Horizontal units are quarters of the base width and vertical units eighths of the base height:
  // 50 * 7 / 4 = 87.5 rounds to 88, and 14 * 16 / 8 = 28.
  EXPECT_EQ(dialogBaseUnitsToPixels({50, 14}, {7, 16}), (Size{88, 28}));
}

TEST(DialogUnits, OurMulDivAgreesWithTheSystems) {
  // Negative values and 1 << 20 squared, a product beyond int, make every combination check
  // rounding and out-of-range results against the system's.
  const int values[] = {0, 1, -1, 3, 7, 8, 13, 50, -50, 96, 120, 144, 192, 1 << 20, -(1 << 20)};
  const int divisors[] = {1, 2, 3, 4, 8, 72, 96};
  for (int a : values)
    for (int b : values)
      for (int c : divisors) EXPECT_EQ(mulDiv(a, b, c), sysbind::MulDiv(a, b, c)) << a << " " << b << " " << c;
}

TEST(DeviceDpi, ScreenMemoryAndWindowContexts) {
  // The test system's screen runs at 96 dpi.
  EXPECT_EQ(screenDPI(), 96);
  MemoryDC memory;
  // A memory DC reports the DPI of its device caps, while a window DC reports the window's own
  // DPI.
  EXPECT_EQ(dpiForHDC(memory.Get()), sysbind::GetDeviceCaps(memory.Get(), LOGPIXELSX));
  TestWindow window;
  WindowDC dc(window.Handle());
  EXPECT_EQ(dpiForHDC(dc.Get()), static_cast<int>(sysbind::GetDpiForWindow(window.Handle())));
}

TEST(NumberLocale, ReadsTheKoreanSeparators) {
  NumberSeparators saved = numberSeparators();
  // Placeholder separators go in first, so the expectations below pass only if loading replaced
  // both of them.
  setNumberSeparators({"?", "?"});
  loadUserNumberSeparators();
  EXPECT_EQ(numberSeparators().Decimal, ".");
  EXPECT_EQ(numberSeparators().Thousands, ",");
  // Two decimals round .891 to .89, and the integer part takes a thousands separator every three
  // digits.
  EXPECT_EQ(FormatFloatGrouped(1234567.891, 2), "1,234,567.89");
  // The saved separators are put back so that later tests see the earlier state.
  setNumberSeparators(saved);
}

}  // namespace
}  // namespace tessel
