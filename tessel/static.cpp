#include "tessel/static.h"

#include <cstdint>
#include <utility>

#include "sysbind/gdi32.h"
#include "sysbind/oleacc.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/brush.h"
#include "tessel/font.h"
#include "tessel/lasterror.h"
#include "tessel/staticlayoutitem.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtext.h"

namespace tessel {

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOTIFY: the inner control's fixed style.
constexpr DWORD innerControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOTIFY;
static_assert(innerControlStyle == 0x54000100);

// The static control's horizontal alignment bits.
constexpr DWORD horizontalStyleMask = SS_LEFT | SS_CENTER | SS_RIGHT;

// The horizontal style bits for a placement: SS_CENTER, SS_RIGHT or SS_LEFT.
DWORD horizontalStyleFor(Alignment2D alignment) {
  switch (alignment1DFrom2D(alignment)) {
    case Alignment1D::Align1DCenter: return SS_CENTER;
    case Alignment1D::Align1DFar: return SS_RIGHT;
    default: return SS_LEFT;
  }
}

// The signed halves of a mouse message's coordinates.
LONG lowWordSigned(LPARAM value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }
LONG highWordSigned(LPARAM value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF)); }

}  // namespace

Static::~Static() {
  // Deleted without Owned<T>: the inner control still goes first.
  if (Handle()) Static::Dispose();
}

Result<void> Static::init(Window* parent, DWORD style) {
  // The outer window: only the border of the caller's style.
  if (Result<void> made = InitWidget(this, parent, staticWindowClass, WS_VISIBLE | (style & WS_BORDER),
                                     WS_EX_CONTROLPARENT);
      !made)
    return made;

  hwndStatic_ = sysbind::CreateWindowEx(0, L"static", nullptr, (style & ~static_cast<DWORD>(WS_BORDER)) | innerControlStyle,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                        nullptr, nullptr);
  if (!hwndStatic_) return newError("creating static failed");

  // The tool is the inner control, which only exists now.
  if (WindowGroup* g = group(); g && g->ToolTip())
    if (Result<void> added = g->ToolTip()->AddTool(*this); !added) return added;

  const LONG_PTR previous =
      sysbind::SetWindowLongPtr(hwndStatic_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&staticWndProc));
  if (previous == 0) return lastError("SetWindowLongPtr");
  origStaticWndProcPtr_ = reinterpret_cast<WNDPROC>(previous);

  applyFont(Font());
  // The parent's background shows through.
  SetBackground(sharedNullBrush());
  return SetAlignment(Alignment2D::AlignCenterLeft);
}

Result<void> Static::addToolMadeLater(ToolTip& toolTip) {
  if (!hwndStatic_) return Ok();
  // The tool tip watches the control by sub-classing it; our procedure comes
  // off for that and goes back on top, so the mouse still reaches the tool
  // tip once (relayed by us) and disposal still finds our procedure first.
  const bool ours =
      sysbind::GetWindowLongPtr(hwndStatic_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&staticWndProc);
  if (ours)
    (void)sysbind::SetWindowLongPtr(hwndStatic_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(origStaticWndProcPtr_));
  Result<void> added = toolTip.addTool(hwndStatic_, false);
  if (ours) {
    const LONG_PTR previous =
        sysbind::SetWindowLongPtr(hwndStatic_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&staticWndProc));
    if (previous == 0) return lastError("SetWindowLongPtr");
    origStaticWndProcPtr_ = reinterpret_cast<WNDPROC>(previous);
  }
  return added;
}

LONG Static::accessibleRole() const { return ROLE_SYSTEM_PANE; }

void Static::Dispose() {
  destroyInnerControl();
  WidgetBase::Dispose();
}

void Static::destroyInnerControl() {
  if (!hwndStatic_) return;
  HWND inner = std::exchange(hwndStatic_, nullptr);
  // Last in, first out: our procedure, then the tool tip's watch, then the window.
  if (sysbind::GetWindowLongPtr(inner, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&staticWndProc))
    (void)sysbind::SetWindowLongPtr(inner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(origStaticWndProcPtr_));
  origStaticWndProcPtr_ = nullptr;
  if (WindowGroup* g = group(); g && g->ToolTip()) (void)g->ToolTip()->removeTool(inner);
  (void)sysbind::DestroyWindow(inner);
}

Result<bool> Static::setText(std::string_view text) {
  if (windowText(Handle()) == text) return false;
  if (Result<void> set = setWindowText(Handle(), text); !set) return set.error();
  if (Result<void> set = setWindowText(hwndStatic_, text); !set) return set.error();
  RequestLayout();
  return true;
}

Result<void> Static::setTextAlignment(Alignment2D alignment) {
  if (alignment == textAlignment_) return Ok();
  if (Result<void> styled =
          setAndClearWindowLongBits(hwndStatic_, GWL_STYLE, horizontalStyleFor(alignment), horizontalStyleMask);
      !styled)
    return styled;
  textAlignment_ = alignment;
  (void)Invalidate();
  return Ok();
}

void Static::setTextColor(Color color) {
  textColor_ = color;
  (void)Invalidate();
  if (hwndStatic_) (void)sysbind::InvalidateRect(hwndStatic_, nullptr, TRUE);
}

void Static::updateStaticBounds() {
  if (!hwndStatic_) return;
  RECT rc{};
  (void)sysbind::GetClientRect(Handle(), &rc);
  const Rectangle client{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};

  Rectangle bounds = client;
  const bool shrink = shrinkable();
  if (shrink || alignsVertically(textAlignment_)) {
    // Unwrapped: a label computes no height for a width.
    const tessel::Size text = calculateTextSize();
    // A shortened text shows whole in the tool tip.
    if (shrink) (void)SetToolTipText(client.Width < text.Width ? windowText(Handle()) : std::string());
    bounds = staticTextBounds(client, textAlignment_, text.Height);
  }
  (void)sysbind::MoveWindow(hwndStatic_, static_cast<int>(bounds.X), static_cast<int>(bounds.Y),
                            static_cast<int>(bounds.Width), static_cast<int>(bounds.Height), TRUE);
  (void)Invalidate();
}

std::unique_ptr<LayoutItem> Static::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  const tessel::LayoutFlags flags = staticLayoutFlags(alignment1DFrom2D(textAlignment_), shrinkable());
  const bool bordered = (sysbind::GetWindowLong(Handle(), GWL_STYLE) & WS_BORDER) != 0;
  const tessel::Size ideal = staticIdealSize(calculateTextSize(), bordered ? IntFrom96DPI(1) : 0);
  return std::make_unique<staticLayoutItem>(std::move(ctx), flags, ideal);
}

LRESULT Static::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED:
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0) updateStaticBounds();
      break;

    case WM_CTLCOLORSTATIC: {
      // The inner control's colours: ours, over the background that shows through.
      const HDC hdc = reinterpret_cast<HDC>(wParam);
      const COLORREF color = textColor_ ? textColor_ : sysbind::GetSysColor(COLOR_WINDOWTEXT);
      (void)sysbind::SetTextColor(hdc, color);
      if (HBRUSH brush = handleWMCTLCOLOR(hdc, reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(brush);
      // No background up the parents: the system's brush, which also resets
      // the text colour, so ours goes on again.
      const LRESULT systemBrush = WidgetBase::WndProc(hwnd, msg, wParam, lParam);
      (void)sysbind::SetTextColor(hdc, color);
      return systemBrush;
    }

    default:
      break;
  }
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

void Static::applyFont(tessel::Font* font) {
  WidgetBase::applyFont(font);
  if (font && hwndStatic_) SetWindowFont(hwndStatic_, *font);
}

void Static::applyEnabled(bool enabled) {
  WidgetBase::applyEnabled(enabled);
  if (!hwndStatic_) return;
  (void)sysbind::EnableWindow(hwndStatic_, enabled);
  (void)sysbind::UpdateWindow(hwndStatic_);
}

LRESULT CALLBACK staticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GuardFaults(
      [&]() -> LRESULT {
        auto* owner = dynamic_cast<Static*>(windowRegistry::Find(sysbind::GetParent(hwnd)));
        if (!owner) return 0;
        switch (msg) {
          case WM_NCHITTEST:
            // The control takes the mouse, so that its tool tip sees it.
            return HTCLIENT;

          case WM_MOUSEMOVE:
          case WM_LBUTTONDOWN:
          case WM_LBUTTONUP:
          case WM_RBUTTONDOWN:
          case WM_RBUTTONUP:
          case WM_MBUTTONDOWN:
          case WM_MBUTTONUP: {
            // Only the tool tip hears of the mouse over the text.
            WindowGroup* g = owner->group();
            ToolTip* toolTip = g ? g->ToolTip() : nullptr;
            if (!toolTip) return 0;
            MSG relayed{};
            relayed.hwnd = hwnd;
            relayed.message = msg;
            relayed.wParam = wParam;
            relayed.lParam = lParam;
            relayed.time = 0;
            relayed.pt = POINT{lowWordSigned(lParam), highWordSigned(lParam)};
            return sysbind::SendMessage(toolTip->Handle(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
          }

          default:
            if (!owner->origStaticWndProcPtr_) return sysbind::DefWindowProc(hwnd, msg, wParam, lParam);
            return sysbind::CallWindowProc(owner->origStaticWndProcPtr_, hwnd, msg, wParam, lParam);
        }
      },
      LRESULT{0});
}

}  // namespace tessel
