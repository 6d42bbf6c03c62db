// LineEdit: the system "EDIT" control for one line of text. It reports text
// changes and the end of editing (Enter or loss of focus), has a read-only
// mode with its own event, selects all on Ctrl+A and sizes itself from the
// width of an "M" in its font and the control's text limit. "ReadOnly" and
// "Text" are bindable properties.
//
// The text, the read-only state, the selection and the text limit live in the
// native control; the object keeps the measured character width and the text
// colour. Ownership: the caller owns the line edit (Owned<LineEdit>).
// Threads: the user-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/color.h"
#include "tessel/container.h"
#include "tessel/textalignment.h"
#include "tessel/widget.h"

namespace tessel {

// The system class of line edits.
inline constexpr wchar_t lineEditWindowClass[] = L"EDIT";

// How the control changes the case of typed letters.
enum class CaseMode { Mixed, Upper, Lower };

class LineEdit : public WidgetBase,
                 public TextSelectable,
                 public TextColorer,
                 public ReadOnlyer,
                 public EditField,
                 public NeedsWmSizer {
 public:
  ~LineEdit() override = default;

  // The window text.
  std::string Text() const;
  // WM_SETTEXT; the control's own change notification publishes TextChanged.
  // Error "WM_SETTEXT failed".
  Result<void> SetText(std::string_view text);

  // The selection as start and end character positions (EM_GETSEL).
  std::pair<int, int> TextSelection() const;
  // EM_SETSEL; (0, -1) selects everything.
  void SetTextSelection(int start, int end) override;

  // The ES_READONLY bit of the control's style.
  bool ReadOnly() const override;
  // Sets the state, repaints the border in the parent when it changed and
  // publishes the read-only change (also when unchanged). Error
  // "SendMessage(EM_SETREADONLY)", nothing published.
  Result<void> SetReadOnly(bool readOnly);

  // The control's text limit in characters (EM_GETLIMITTEXT).
  int MaxLength() const;
  // EM_SETLIMITTEXT (0 restores the system's default) and a layout request,
  // since the size hint depends on the limit.
  void SetMaxLength(int length);

  // The grey hint shown while the field is empty (EM_SETCUEBANNER; needs
  // common controls 6). Error "EM_SETCUEBANNER failed".
  std::string CueBanner() const;
  Result<void> SetCueBanner(std::string_view text);

  // Whether typed characters show as bullets (EM_SETPASSWORDCHAR).
  bool PasswordMode() const;
  void SetPasswordMode(bool value);

  // ES_UPPERCASE or ES_LOWERCASE, or neither (mixed).
  tessel::CaseMode CaseMode() const;
  Result<void> SetCaseMode(tessel::CaseMode mode);

  // ES_LEFT, ES_CENTER or ES_RIGHT: near (and the default) is left, far is right.
  Alignment1D TextAlignment() const;
  // The control keeps the alignment it was created with: asking for another
  // one fails with "the text alignment of a line edit is fixed at its
  // creation" and changes nothing; the current one succeeds.
  Result<void> SetTextAlignment(Alignment1D alignment);

  // 0 means the system's window-text colour.
  COLORREF TextColor() const override { return textColor_; }
  // Stores the colour and repaints.
  void SetTextColor(Color color);

  Event& TextChanged() noexcept { return textChangedPublisher_.Event(); }
  Event& EditingFinished() noexcept { return editingFinishedPublisher_.Event(); }
  // The read-only change event (also handed out by the "ReadOnly" property).
  Event& ReadOnlyChanged() noexcept { return readOnlyChangedPublisher_.Event(); }

  // The layout sends this widget size messages.
  bool NeedsWmSize() const override { return true; }

  // Ideal 30 characters wide, minimum 2 (fewer when the limit is lower);
  // greedy horizontally unless the limit is below 30.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The size for limit characters (at most the text limit) plus one, and 12 dialog units high.
  tessel::Size sizeHintForLimit(int limit);
  // The measured width of an "M" in pixels (8 when measuring failed).
  std::int64_t charWidth() const noexcept { return charWidth_; }

 protected:
  LineEdit() = default;

 private:
  friend Result<void> InitLineEdit(LineEdit* edit, Window* parent);
  friend Result<Owned<LineEdit>> NewLineEdit(Window* parent);

  // Measures charWidth for the effective font and DPI unless it was measured for them already.
  void initCharWidth();
  // Registers "ReadOnly" and "Text".
  void registerProperties();

  EventPublisher editingFinishedPublisher_;
  EventPublisher readOnlyChangedPublisher_;
  EventPublisher textChangedPublisher_;
  tessel::Font* charWidthFont_ = nullptr;  // the font charWidth_ was measured for; shared, not owned
  int charWidthDPI_ = 0;                   // the DPI it was measured at
  std::int64_t charWidth_ = 8;
  Color textColor_ = 0;
};

// The item of a line edit: sizes in pixels measured on the user-interface thread.
class lineEditLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  lineEditLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::LayoutFlags flags, tessel::Size idealSize,
                     tessel::Size minSize)
      : LayoutItemBase(std::move(ctx)), layoutFlags(flags), idealSize(idealSize), minSize(minSize) {}

  tessel::LayoutFlags LayoutFlags() const override { return layoutFlags; }
  tessel::Size IdealSize() const override { return idealSize; }
  tessel::Size MinSize() const override { return minSize; }
  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }

  tessel::LayoutFlags layoutFlags;
  tessel::Size idealSize;
  tessel::Size minSize;
};

// The word-break procedure of multi-line text edits (EM_SETWORDBREAKPROC):
// words break only at blanks (wordBreakAtBlanks).
int CALLBACK textEditWordBreakProc(LPWSTR text, int position, int length, int code);

// A line edit at the end of parent's children; error "parent cannot be nil".
Result<Owned<LineEdit>> NewLineEdit(Window* parent);
// Makes edit's control in parent, adds the active and focus effects and registers its properties.
Result<void> InitLineEdit(LineEdit* edit, Window* parent);

}  // namespace tessel
