// Fonts: a shared, device-independent description (family, points, style)
// that makes one native font handle per DPI on demand, and the process-wide
// registry that gives equal descriptions the same Font.
//
// Threads: fonts, their handles and the registry belong to the
// user-interface thread and carry no locks.
#pragma once

#include <map>
#include <string>

#include "sysbind/win32.h"
#include "tessel/fontinfo.h"
#include "tessel/result.h"

namespace tessel {

class Font {
 public:
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() { Dispose(); }

  const FontInfo& Info() const noexcept { return info_; }
  const std::string& Family() const noexcept { return info_.Family; }
  int PointSize() const noexcept { return info_.PointSize; }
  FontStyle Style() const noexcept { return info_.Style; }
  bool Bold() const noexcept { return (info_.Style & FontBold) != 0; }
  bool Italic() const noexcept { return (info_.Style & FontItalic) != 0; }
  bool Underline() const noexcept { return (info_.Style & FontUnderline) != 0; }
  bool StrikeOut() const noexcept { return (info_.Style & FontStrikeOut) != 0; }

  // The native font for dpi, made on the first request and kept until
  // Dispose; null when it cannot be made (nothing is stored then, so the next
  // request tries again).
  HFONT handleForDPI(int dpi);
  // Makes a new native font for dpi; the caller owns it.
  Result<HFONT> createForDPI(int dpi) const;
  // Deletes every native handle. The font stays registered and makes new
  // handles on the next request.
  void Dispose() noexcept;

  // The description of the native font for dpi that createForDPI asks for.
  LOGFONTW logFontForDPI(int dpi) const;

 private:
  friend Result<Font*> NewFont(std::string family, int pointSize, FontStyle style);
  explicit Font(FontInfo info) : info_(std::move(info)) {}

  std::map<int, HFONT> dpi2hFont_;
  FontInfo info_;
};

// The registered Font for these values, registered now if new. Fails with
// "invalid style" (registering nothing) when style is above FontStyleAll.
// Fonts stay registered for the whole process; nobody deletes them.
Result<Font*> NewFont(std::string family, int pointSize, FontStyle style);

// "MS Shell Dlg 2" at 8 points: the font of every window without a font of
// its own or of its parent. Made by the first call (the toolkit start-up
// calls it); ends the process with "failed to create default font" if it
// cannot be made.
Font& DefaultFont();

}  // namespace tessel
