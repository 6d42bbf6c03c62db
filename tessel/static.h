// Static text: the base of labels. Two native windows make one: the outer
// window of the toolkit's static class takes part in layout, colouring and
// tool tips like every widget; the inner system "static" control inside it
// draws the text and is moved within the outer window to realise the
// vertical part of the text alignment.
//
// Ownership: the object owns both windows; the inner control is a child of
// the outer one and is destroyed first (Dispose). The inner control is
// sub-classed with staticWndProc, which finds its owner through the outer
// window's registry entry. Threads: the user-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "tessel/color.h"
#include "tessel/textalignment.h"
#include "tessel/tooltip.h"
#include "tessel/widget.h"

namespace tessel {

// The outer window's class, registered by the toolkit's start-up (toolkitinit.cpp).
inline constexpr wchar_t staticWindowClass[] = L"\\o/ Tessel_Static_Class \\o/";

// The inner control's ellipsis style bits.
enum class EllipsisMode : std::int32_t {
  EllipsisNone = 0,
  EllipsisEnd = 0x4000,   // SS_ENDELLIPSIS
  EllipsisPath = 0x8000,  // SS_PATHELLIPSIS
  EllipsisWord = 0xC000,  // SS_WORDELLIPSIS
};

class Static : public WidgetBase, public ToolTipHandleProvider, public TextColorer {
 public:
  ~Static() override;

  // The inner control, so that tool tips react to the pointer over the text.
  HWND handleForToolTip() const override { return hwndStatic_; }
  // Registers the inner control below its sub-classing procedure, where a tool added at creation sits.
  Result<void> addToolMadeLater(ToolTip& toolTip) override;
  // 0 means the system's window-text colour.
  COLORREF TextColor() const override { return textColor_; }

  // The flags and unwrapped text size, measured now.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The widget's font, then the same font on the inner control.
  void applyFont(tessel::Font* font) override;
  // The outer window's enabled state, then the inner control's.
  void applyEnabled(bool enabled) override;
  // Destroys the inner control, then disposes of the widget.
  void Dispose() override;
  // The outer window is a pane with no name: the inner control tells the text.
  LONG accessibleRole() const override;

  // The two-dimensional text placement.
  Alignment2D textAlignment() const noexcept { return textAlignment_; }
  // Whether the label may be narrower than its text (it shortens it with an ellipsis).
  virtual bool shrinkable() const { return false; }
  // Moves the inner control to where the text alignment puts it in the client area.
  void updateStaticBounds();

 protected:
  Static() = default;

  using WidgetBase::init;
  // Creates the outer window in parent (WS_BORDER of style on it) and the
  // inner control (the rest of style), sub-classes the inner control and
  // applies the font. Errors: the widget's, "creating static failed", "SetWindowLongPtr".
  Result<void> init(Window* parent, DWORD style);

  // Sets the text of both windows; false when it was already the text.
  Result<bool> setText(std::string_view text);
  // The inner control's horizontal style and the stored placement; the stored
  // value is kept when the style cannot be written.
  Result<void> setTextAlignment(Alignment2D alignment);
  Result<void> setTextAlignment1D(Alignment1D alignment) { return setTextAlignment(alignment2DFrom1D(alignment)); }
  // Stores the colour and repaints.
  void setTextColor(Color color);

  HWND hwndStatic() const noexcept { return hwndStatic_; }

 private:
  friend LRESULT CALLBACK staticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Gives the inner control its own procedure back and destroys it.
  void destroyInnerControl();

  HWND hwndStatic_ = nullptr;
  WNDPROC origStaticWndProcPtr_ = nullptr;
  Alignment2D textAlignment_ = Alignment2D::AlignDefault;
  Color textColor_ = 0;
};

// The inner control's procedure: mouse messages go to the group's tool tip
// only; everything else to the control's own procedure.
LRESULT CALLBACK staticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace tessel
