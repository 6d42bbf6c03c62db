/*
 * Wraps the system single-line edit control. Most getters and setters send edit messages to the
 * native window or read and write its style bits, so nearly all state lives in the control itself.
 * Layout sizing measures an "M" in the current font at the current DPI, caches that width against
 * the font and DPI, and multiplies it by a character count capped by the text limit. WndProc turns
 * Enter, focus loss and EN_CHANGE into the published events, then passes every message on to
 * WidgetBase. Creation runs NewLineEdit, then InitLineEdit, then InitWidget, then adds the
 * graphics effects and registers the properties.
 */
#include "tessel/lineedit.h"

#include <algorithm>

#include "sysbind/gdi32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/font.h"
#include "tessel/form.h"
#include "tessel/graphicseffect.h"
#include "tessel/windowdc.h"
#include "tessel/windowtext.h"
#include "tessel/wordbreak.h"

namespace tessel {

namespace {

// WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL; InitWidget adds WS_CHILD (and the creation WS_CLIPSIBLINGS).
constexpr DWORD lineEditStyle = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// Pins the combined child style, so any change to lineEditStyle's flags stops the build until this
// value is updated too.
static_assert((lineEditStyle | WS_CHILD) == 0x50010080);

// The size hint's height and the character counts of the ideal and minimum widths (plus one each).
constexpr Size lineEditBaseSizeDialogUnits{50, 12};
// sizeHintForLimit adds one, so these give widths of 30 and 2 characters: with a 7-pixel "M" and a
// large text limit, 210 and 14 pixels.
constexpr int idealLimit = 29;
constexpr int minLimit = 1;

// The character of password mode.
constexpr wchar_t passwordChar = L'\x25CF';

// The character width when the font cannot be measured.
constexpr std::int64_t fallbackCharWidth = 8;

}  // namespace

std::string LineEdit::Text() const { return windowText(Handle()); }

Result<void> LineEdit::SetText(std::string_view text) { return setWindowText(Handle(), text); }

std::pair<int, int> LineEdit::TextSelection() const {
  DWORD start = 0;
  DWORD end = 0;
  (void)sysbind::SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

void LineEdit::SetTextSelection(int start, int end) {
  (void)sysbind::SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

bool LineEdit::ReadOnly() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & ES_READONLY) != 0;
}

Result<void> LineEdit::SetReadOnly(bool readOnly) {
  // Read before the change so that the border is repainted only when the state really flips.
  const bool was = ReadOnly();
  // A zero reply means the control refused; the error returns before anything is published.
  if (sysbind::SendMessage(Handle(), EM_SETREADONLY, readOnly ? 1 : 0, 0) == 0)
    return newError("SendMessage(EM_SETREADONLY)");
  // The active-widget effect is not drawn around read-only widgets.
  if (readOnly != was) invalidateBorderInParent();
  // Published even when the state did not change.
  readOnlyChangedPublisher_.Publish();
  return Ok();
}

int LineEdit::MaxLength() const { return static_cast<int>(sysbind::SendMessage(Handle(), EM_GETLIMITTEXT, 0, 0)); }

void LineEdit::SetMaxLength(int length) {
  (void)sysbind::SendMessage(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(length, 0)), 0);
  RequestLayout();
}

std::string LineEdit::CueBanner() const {
  // A zero reply, as when no cue banner is set, yields an empty string.
  wchar_t buffer[512] = {};
  if (!sysbind::SendMessage(Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), std::size(buffer)))
    return {};
  return sysbind::ToUtf8(buffer);
}

Result<void> LineEdit::SetCueBanner(std::string_view text) {
  const std::wstring wide = sysbind::ToUtf16(text);
  // wParam TRUE: the hint stays while the empty field has the focus.
  if (!sysbind::SendMessage(Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(wide.c_str())))
    return newError("EM_SETCUEBANNER failed");
  return Ok();
}

// Password mode is on whenever the control has a nonzero password character.
bool LineEdit::PasswordMode() const { return sysbind::SendMessage(Handle(), EM_GETPASSWORDCHAR, 0, 0) != 0; }

void LineEdit::SetPasswordMode(bool value) {
  (void)sysbind::SendMessage(Handle(), EM_SETPASSWORDCHAR, value ? passwordChar : 0, 0);
  (void)Invalidate();
}

CaseMode LineEdit::CaseMode() const {
  const auto style = static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE));
  // Upper is tested first, so a style with both bits set reads as Upper.
  if (style & ES_UPPERCASE) return tessel::CaseMode::Upper;
  if (style & ES_LOWERCASE) return tessel::CaseMode::Lower;
  return tessel::CaseMode::Mixed;
}

Result<void> LineEdit::SetCaseMode(tessel::CaseMode mode) {
  const DWORD set = mode == tessel::CaseMode::Upper   ? ES_UPPERCASE
                    : mode == tessel::CaseMode::Lower ? ES_LOWERCASE
                                                      : 0;
  // Clears whichever case bit is not being set, so at most one remains. Upper sets ES_UPPERCASE
  // and clears ES_LOWERCASE, and Mixed clears both.
  return setAndClearWindowLongBits(Handle(), GWL_STYLE, set, (ES_UPPERCASE | ES_LOWERCASE) & ~set);
}

Alignment1D LineEdit::TextAlignment() const {
  const auto style = static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE));
  if (style & ES_CENTER) return Alignment1D::Align1DCenter;
  if (style & ES_RIGHT) return Alignment1D::Align1DFar;
  // ES_LEFT is zero, so a style without ES_CENTER or ES_RIGHT reads as Near.
  return Alignment1D::Align1DNear;
}

Result<void> LineEdit::SetTextAlignment(Alignment1D alignment) {
  // The edit control reads its alignment once, when it is created: a changed
  // style would report an alignment that the text is not drawn with.
  const Alignment1D wanted = alignment == Alignment1D::Align1DDefault ? Alignment1D::Align1DNear : alignment;
  if (wanted != TextAlignment()) return newError("the text alignment of a line edit is fixed at its creation");
  return Ok();
}

void LineEdit::SetTextColor(Color color) {
  textColor_ = color;
  (void)Invalidate();
}

void LineEdit::initCharWidth() {
  tessel::Font* font = Font();
  const int dpi = DPI();
  // Same font pointer and DPI: the cached width is still valid.
  if (font == charWidthFont_ && dpi == charWidthDPI_) return;
  charWidthFont_ = font;
  charWidthDPI_ = dpi;
  // The key is stored and the fallback set before measuring, so a failed measurement keeps 8 and
  // is not retried until the font or DPI changes.
  charWidth_ = fallbackCharWidth;
  if (!font) return;

  WindowDC dc(Handle());
  if (!dc) {
    (void)newError("GetDC failed");
    return;
  }
  // Measures with the font handle for this DPI, not the DC's default font.
  SelectedObject selected(dc.Get(), font->handleForDPI(dpi));
  SIZE extent{};
  if (!sysbind::GetTextExtentPoint32(dc.Get(), L"M", 1, &extent)) {
    (void)newError("GetTextExtentPoint32 failed");
    return;
  }
  charWidth_ = extent.cx;
}

Size LineEdit::sizeHintForLimit(int limit) {
  const std::int64_t height = dialogBaseUnitsToPixels(lineEditBaseSizeDialogUnits).Height;
  initCharWidth();
  const int textLimit = MaxLength();
  // With a limit of 29, a text limit of 10 and a 7-pixel "M", the width is 7 * (10 + 1) = 77.
  return {charWidth_ * (std::min(limit, textLimit) + 1), height};
}

std::unique_ptr<LayoutItem> LineEdit::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  const int textLimit = MaxLength();
  // A field for fewer than 30 characters is not worth spare width; one with more takes it first.
  const tessel::LayoutFlags flags =
      textLimit < idealLimit + 1 ? (HShrinkable | HGrowable) : (HShrinkable | HGrowable | HGreedy);
  return std::make_unique<lineEditLayoutItem>(std::move(ctx), flags, sizeHintForLimit(idealLimit),
                                              sizeHintForLimit(minLimit));
}

LRESULT LineEdit::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: {
      // In a dialog with a default button, Enter belongs to that button.
      auto* dialog = dynamic_cast<Dialogish*>(ancestor(*this));
      // Enter is claimed only when there is no dialog ancestor with a default button.
      if (!(dialog && dialog->DefaultButton()) && wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    }

    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        editingFinishedPublisher_.Publish();
      } else if (wParam == 'A' && sysbind::GetKeyState(VK_CONTROL) < 0) {
        SetTextSelection(0, -1);
      }
      break;

    case WM_KILLFOCUS:
      editingFinishedPublisher_.Publish();
      break;

    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) textChangedPublisher_.Publish();
      break;

    default:
      break;
  }
  // Every message, including those handled above, still reaches WidgetBase, so the cases here only
  // observe.
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

void LineEdit::registerProperties() {
  MustRegisterProperty("ReadOnly", NewBoolProperty([this] { return ReadOnly(); },
                                                   [this](bool readOnly) { return SetReadOnly(readOnly); },
                                                   readOnlyChangedPublisher_.Event()));
  MustRegisterProperty("Text", NewProperty([this] { return PropertyValue(Text()); },
                                           [this](const PropertyValue& value) {
                                             const auto* text = std::get_if<std::string>(&value);
                                             // A value that is not a string clears the text.
                                             return SetText(text ? *text : std::string());
                                           },
                                           textChangedPublisher_.Event()));
}

int CALLBACK textEditWordBreakProc(LPWSTR text, int position, int length, int code) {
  return wordBreakAtBlanks(text, position, length, code);
}

Result<void> InitLineEdit(LineEdit* edit, Window* parent) {
  if (Result<void> made = InitWidget(edit, parent, lineEditWindowClass, lineEditStyle, WS_EX_CLIENTEDGE); !made)
    return made;
  // Only the effects that are set: an unset one is no error, and asking the list would make one.
  for (WidgetGraphicsEffect* effect : {activeWidgetEffect(), focusedWidgetEffect()})
    if (effect) (void)edit->GraphicsEffects()->Add(effect);
  edit->registerProperties();
  return Ok();
}

Result<Owned<LineEdit>> NewLineEdit(Window* parent) {
  Owned<LineEdit> edit(new LineEdit());
  // On failure only the error is returned; the partly made line edit is not handed out.
  if (Result<void> made = InitLineEdit(edit.get(), parent); !made) return made.error();
  return edit;
}

}  // namespace tessel
