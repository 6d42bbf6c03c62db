// Text measurement on a window's device context, with and without word wrap,
// and the dialog base units of a font. The window base's measuring members
// delegate here:
//
//   calculateTextSizeImplForWidth(text, width):
//     Font& font = Font();  int dpi = DPI();
//     TextSizeKey key{width != 0 ? width : SizePixels().Width, font.Info(), text, dpi};
//     return calcTextSizeInfo2TextSize.GetOrMeasure(key, [&] {
//       return calculateTextSize(text, font, dpi, width, hWnd); });
//   dialogBaseUnits():             dialogBaseUnitsForFont(Font(), DPI(), hWnd)
//   dialogBaseUnitsToPixels(size): dialogBaseUnitsToPixels(size, dialogBaseUnits())  (dialogunits.h)
//
// Runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "sysbind/win32.h"
#include "tessel/geometry.h"
#include "tessel/result.h"

namespace tessel {

class Font;

// The size in pixels of text in font at dpi, measured on hwnd's device
// context (the screen's for a null hwnd). A width of 0 or less measures every
// line unwrapped (the widest line by the sum of the line heights; trailing
// carriage returns and blanks do not count); a positive width wraps words
// within it. Failures give a zero size (the error is reported and dropped).
Size calculateTextSize(std::string_view text, Font& font, int dpi, std::int64_t width, HWND hwnd);

// The dialog base units (horizontal, vertical) in pixels of font at dpi,
// measured on hwnd's device context once per font and DPI for the process
// (sharedDialogBaseUnits).
Size dialogBaseUnitsForFont(Font& font, int dpi, HWND hwnd);

// Measures text with word breaks inside bounds (DrawTextEx with DT_CALCRECT
// and the caller's format flags plus DT_WORDBREAK, DT_NOPREFIX and
// DT_EDITCONTROL), font selected for dpi: the bounds' position, the measured
// width and the returned height.
Result<Rectangle> measureWrappedText(HDC hdc, std::string_view text, Font& font, int dpi, Rectangle bounds,
                                     UINT format);

}  // namespace tessel
