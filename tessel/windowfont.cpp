// The window base's fonts, DPI changes and text measurement; the measuring
// itself is textmeasure.h's.
#include "sysbind/user32.h"
#include "tessel/dialogunits.h"
#include "tessel/font.h"
#include "tessel/textmeasure.h"
#include "tessel/widget.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtext.h"

namespace tessel {

void SetWindowFont(HWND hwnd, Font& font) {
  setWindowFont(hwnd, font.handleForDPI(static_cast<int>(sysbind::GetDpiForWindow(hwnd))));
}

void setWindowFont(HWND hwnd, HFONT handle) {
  (void)sysbind::SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
  // A widget's size hints follow its font.
  if (auto* widget = dynamic_cast<WidgetBase*>(windowRegistry::Find(hwnd))) widget->RequestLayout();
}

tessel::Font* WindowBase::Font() const { return font_ ? font_ : &DefaultFont(); }

void WindowBase::SetFont(tessel::Font* font) {
  font_ = font;
  applyFont(Font());
}

void WindowBase::applyFont(tessel::Font* font) {
  if (!font) return;
  HFONT handle = font->handleForDPI(DPI());
  if (handle != hFont_) {
    hFont_ = handle;
    setWindowFont(Handle(), handle);
  }
  if (auto* fonter = dynamic_cast<ApplyFonter*>(this)) fonter->ApplyFont(font);
}

void WindowBase::ApplyDPI(int) {
  // The current font again: its handle for the new DPI.
  applyFont(Font());
}

Size WindowBase::calculateTextSizeImplForWidth(std::string_view text, std::int64_t width) {
  tessel::Font& font = *Font();
  const int dpi = DPI();
  // Unwrapped text is keyed by the window's width but measured without wrapping.
  TextSizeKey key{width != 0 ? width : SizePixels().Width, font.Info(), std::string(text), dpi};
  return calcTextSizeInfo2TextSize_.GetOrMeasure(key, [&] { return tessel::calculateTextSize(text, font, dpi, width, Handle()); });
}

Size WindowBase::calculateTextSizeForWidth(std::int64_t width) {
  return calculateTextSizeImplForWidth(windowText(Handle()), width);
}

Size WindowBase::dialogBaseUnits() const { return dialogBaseUnitsForFont(*Font(), DPI(), Handle()); }

Size WindowBase::dialogBaseUnitsToPixels(tessel::Size dialogUnits) const {
  return tessel::dialogBaseUnitsToPixels(dialogUnits, dialogBaseUnits());
}

}  // namespace tessel
