/*
 * Keeps one Font per distinct FontInfo in a process-wide map and makes native font handles for it.
 * NewFont returns the stored Font when an equal description exists, else makes and stores one. A
 * Font builds a LOGFONTW for a DPI, creates the handle from it and caches it per DPI until Dispose
 * deletes them all.
 */
#include "tessel/font.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "sysbind/gdi32.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "tessel/fault.h"

namespace tessel {
namespace {

// knownFonts: every font ever asked for, kept (never destroyed) for the whole run.
auto& knownFonts() {
  // Allocated once and never deleted, so the map and every Font in it outlive all other code, even
  // during static destruction at exit.
  static auto* fonts = new std::unordered_map<FontInfo, std::unique_ptr<Font>, FontInfoHash>();
  return *fonts;
}

}  // namespace

Result<Font*> NewFont(std::string family, int pointSize, FontStyle style) {
  if (style > FontStyleAll) return newError("invalid style");
  FontInfo info{std::move(family), pointSize, style};
  auto& fonts = knownFonts();
  // An equal family, size and style returns the same pointer, so callers may compare fonts by
  // address.
  if (auto found = fonts.find(info); found != fonts.end()) return found->second.get();
  auto font = std::unique_ptr<Font>(new Font(info));
  Font* result = font.get();
  fonts.emplace(std::move(info), std::move(font));
  return result;
}

Font& DefaultFont() {
  // The lambda runs only on the first call; later calls reuse the stored pointer.
  static Font* font = [] {
    auto made = NewFont("MS Shell Dlg 2", 8, 0);
    if (!made) FatalExit("failed to create default font");
    return *made;
  }();
  return *font;
}

LOGFONTW Font::logFontForDPI(int dpi) const {
  LOGFONTW lf{};
  // Negative height asks for the character height in pixels: 8 points at 96 DPI gives MulDiv(8,
  // 96, 72) = 11, so -11.
  lf.lfHeight = -sysbind::MulDiv(info_.PointSize, dpi, 72);
  lf.lfWeight = Bold() ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = Italic() ? 1 : 0;
  lf.lfUnderline = Underline() ? 1 : 0;
  lf.lfStrikeOut = StrikeOut() ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = 0;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // The face name must end in a NUL inside its 32 units: longer names are cut to 31.
  std::wstring face = sysbind::ToUtf16(info_.Family);
  std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  face.copy(lf.lfFaceName, length);
  lf.lfFaceName[length] = L'\0';
  return lf;
}

Result<HFONT> Font::createForDPI(int dpi) const {
  LOGFONTW lf = logFontForDPI(dpi);
  HFONT font = sysbind::CreateFontIndirect(&lf);
  if (!font) return newError("CreateFontIndirect failed");
  return font;
}

HFONT Font::handleForDPI(int dpi) {
  if (auto found = dpi2hFont_.find(dpi); found != dpi2hFont_.end()) return found->second;
  auto font = createForDPI(dpi);
  if (!font) return nullptr;  // the error was reported when it was made
  dpi2hFont_.emplace(dpi, *font);
  return *font;
}

void Font::Dispose() noexcept {
  // Clearing the map after deleting makes handleForDPI create fresh handles rather than return
  // deleted ones.
  for (auto& [dpi, handle] : dpi2hFont_) sysbind::DeleteObject(handle);
  dpi2hFont_.clear();
}

}  // namespace tessel
