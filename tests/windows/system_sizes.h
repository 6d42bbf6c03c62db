// Sizes as the system itself answers them, for expectations that must not
// come from the code under test: the unwrapped extent of text lines and
// dialog units in pixels, both for a font measured on the screen, scaled with
// the system's own MulDiv.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessel/geometry.h"

namespace testing_support {

// The lines in the font, unwrapped: the widest line, the heights added.
inline tessel::Size systemTextSize(HFONT font, const std::vector<std::wstring>& lines) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  tessel::Size total;
  for (const std::wstring& line : lines) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    total.Width = std::max<std::int64_t>(total.Width, extent.cx);
    total.Height += extent.cy;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return total;
}

// A size in dialog units of the font in pixels. The horizontal base unit is
// the average width of the 52 letters rounded as the system rounds it, the
// vertical one the text height; a unit is a quarter and an eighth of them.
inline tessel::Size systemDialogUnitsToPixels(HFONT font, int width, int height) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE letters{};
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int baseX = (letters.cx / 26 + 1) / 2;
  return {MulDiv(width, baseX, 4), MulDiv(height, metrics.tmHeight, 8)};
}

}  // namespace testing_support
