/*
 * Measures text on a window's device context. calculateTextSize either sums the unwrapped extents
 * of the lines with the font selected, or, for a positive width, measures through a canvas over
 * the same context. measureWrappedText selects the font and asks DrawTextEx for the wrapped
 * rectangle. dialogBaseUnitsForFont measures once per font and DPI and derives the units from the
 * font's height and the width of the 52-letter alphabet. Failures become zero sizes, except in
 * measureWrappedText, which returns its error.
 */
#include "tessel/textmeasure.h"

#include <algorithm>
#include <string>

#include "sysbind/gdi32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/canvas.h"
#include "tessel/dialogunits.h"
#include "tessel/font.h"
#include "tessel/textlines.h"
#include "tessel/windowdc.h"

namespace tessel {
namespace {

// A coordinate for a RECT, clamped to 32 bits.
LONG toLong(std::int64_t value) {
  // Narrowing without the clamp could wrap: a bounds.X + bounds.Width past INT32_MAX becomes
  // INT32_MAX.
  return static_cast<LONG>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The unwrapped size of every line of text, on a context with the font selected.
Result<Size> measureUnwrapped(HDC dc, std::string_view text) {
  Size total;
  for (std::string_view line : unwrappedTextLines(text)) {
    std::wstring wide = sysbind::ToUtf16(line);
    SIZE extent{};
    if (!sysbind::GetTextExtentPoint32(dc, wide.c_str(), static_cast<int>(wide.size()), &extent))
      return newError("GetTextExtentPoint32 failed");
    // The widest line sets the width and the heights add up: lines "ab" and "c" at an 8-pixel
    // height give a height of 16.
    total.Width = std::max<std::int64_t>(total.Width, extent.cx);
    total.Height += extent.cy;
  }
  return total;
}

}  // namespace

Result<Rectangle> measureWrappedText(HDC hdc, std::string_view text, Font& font, int dpi, Rectangle bounds,
                                     UINT format) {
  SelectedObject selected(hdc, font.handleForDPI(dpi));
  if (!selected) return newError("SelectObject failed");
  std::wstring wide = sysbind::ToUtf16(text);
  RECT rect{toLong(bounds.X), toLong(bounds.Y), toLong(bounds.X + bounds.Width), toLong(bounds.Y + bounds.Height)};
  DRAWTEXTPARAMS params{};
  params.cbSize = sizeof params;
  // A length of -1 means the text runs to its terminating null; with DT_CALCRECT nothing is drawn,
  // and only rect and the returned height change.
  int height = sysbind::DrawTextEx(hdc, wide.data(), -1, &rect,
                                   format | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EDITCONTROL, &params);
  if (height == 0) return newError("DrawTextEx failed");
  // DrawTextEx moved rect.right to the measured width.
  return Rectangle{rect.left, rect.top, rect.right - rect.left, height};
}

Size calculateTextSize(std::string_view text, Font& font, int dpi, std::int64_t width, HWND hwnd) {
  WindowDC dc(hwnd);
  if (!dc) {
    (void)newError("GetDC failed");
    return {};
  }
  if (width <= 0) {
    SelectedObject selected(dc.Get(), font.handleForDPI(dpi));
    auto size = measureUnwrapped(dc.Get(), text);
    return size ? *size : Size{};
  }
  auto canvas = newCanvasFromHDC(dc.Get());  // borrows the context: released by dc
  if (!canvas) return {};
  // The very large height leaves only the width to limit the text.
  auto bounds = canvas->measureTextForDPI(text, font, dpi, Rectangle{0, 0, width, 9999999}, 0);
  return bounds ? bounds->Size() : Size{};
}

Size dialogBaseUnitsForFont(Font& font, int dpi, HWND hwnd) {
  return sharedDialogBaseUnits().GetOrMeasure(FontInfoAndDPI{font.Info(), dpi}, [&]() -> Size {
    WindowDC dc(hwnd);
    if (!dc) {
      (void)newError("GetDC failed");
      return {};
    }
    SelectedObject selected(dc.Get(), font.handleForDPI(dpi));
    TEXTMETRICW metrics{};
    if (!sysbind::GetTextMetrics(dc.Get(), &metrics)) {
      (void)newError("GetTextMetrics failed");
      metrics = TEXTMETRICW{};
    }
    static constexpr wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    // 52 is the letter count, without the terminating null.
    if (!sysbind::GetTextExtentPoint32(dc.Get(), alphabet, 52, &extent)) {
      (void)newError("GetTextExtentPoint32 failed");
      extent = SIZE{};
    }
    return dialogBaseUnitsFromMetrics(extent.cx, metrics.tmHeight);
  });
}

}  // namespace tessel
