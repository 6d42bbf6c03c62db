// Window backgrounds: erasing, the colours of child controls (WM_CTLCOLOR…)
// and the brush that shows through transparent widgets.
#include <optional>

#include "sysbind/gdi32.h"
#include "sysbind/user32.h"
#include "tessel/canvas.h"
#include "tessel/container.h"
#include "tessel/perwindowbrush.h"
#include "tessel/widget.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// The colour of a brush of one colour (the system-colour and solid brushes).
std::optional<Color> brushColor(const Brush& brush) {
  if (auto* system = dynamic_cast<const SystemColorBrush*>(&brush)) return system->Color();
  if (auto* solid = dynamic_cast<const SolidColorBrush*>(&brush)) return solid->Color();
  return std::nullopt;
}

}  // namespace

void WindowBase::SetBackground(std::shared_ptr<Brush> brush) {
  if (background_) background_->detachWindow(*this);
  background_ = std::move(brush);
  if (background_) background_->attachWindow(*this);
  (void)Invalidate();
}

bool WindowBase::hasNullBackground() const noexcept { return background_ && background_ == sharedNullBrush(); }

std::pair<Brush*, WindowBase*> WindowBase::backgroundEffective() {
  // A transparent widget shows the first background up its native parents.
  Brush* brush = Background();
  WindowBase* owner = this;
  while (brush && brush == sharedNullBrush().get() && dynamic_cast<Widget*>(owner)) {
    WindowBase* parent = windowRegistry::Find(sysbind::GetParent(owner->Handle()));
    if (!parent) break;
    owner = parent;
    brush = parent->Background();
  }
  // A brush drawn per window paints with the picture made for the owner's area;
  // without one the brush's own handle still paints.
  if (auto* perWindow = dynamic_cast<perWindowBrush*>(brush)) {
    if (auto delegate = perWindow->delegateForWindow(*owner)) brush = delegate->get();
  }
  return {brush, owner};
}

void WindowBase::prepareDCForBackground(HDC hdc, HWND hwnd, WindowBase& owner) {
  if (dynamic_cast<Container*>(&owner)) (void)sysbind::SetBkMode(hdc, TRANSPARENT);
  // Patterned brushes line up across child windows: the origin is the owner's corner.
  RECT ownerRect{}, windowRect{};
  (void)sysbind::GetWindowRect(owner.Handle(), &ownerRect);
  (void)sysbind::GetWindowRect(hwnd, &windowRect);
  (void)sysbind::SetBrushOrgEx(hdc, ownerRect.left - windowRect.left, ownerRect.top - windowRect.top, nullptr);
}

HBRUSH WindowBase::handleWMCTLCOLOR(HDC hdc, HWND child) {
  // The window whose background and colours apply: the child's object, else this window.
  WindowBase* reference = windowRegistry::Find(child);
  if (reference) {
    if (auto* colorer = dynamic_cast<TextColorer*>(reference)) {
      const COLORREF color = colorer->TextColor();
      (void)sysbind::SetTextColor(hdc, color ? color : sysbind::GetSysColor(COLOR_WINDOWTEXT));
    }
  } else {
    // A combo box's inner edit keeps the system's colours.
    if (dynamic_cast<ComboBoxish*>(windowRegistry::Find(sysbind::GetParent(child)))) return nullptr;
    reference = this;
  }

  auto [brush, owner] = reference->backgroundEffective();
  if (brush) {
    prepareDCForBackground(hdc, child, *owner);
    if (std::optional<Color> color = brushColor(*brush)) (void)sysbind::SetBkColor(hdc, *color);
    return brush->handle();
  }

  // Edit fields without a background look like the system's: button face when read-only.
  if (dynamic_cast<EditField*>(reference)) {
    auto* readOnlyer = dynamic_cast<ReadOnlyer*>(reference);
    const int sysColor = readOnlyer && readOnlyer->ReadOnly() ? COLOR_BTNFACE : COLOR_WINDOW;
    (void)sysbind::SetBkColor(hdc, sysbind::GetSysColor(sysColor));
    return sysbind::GetSysColorBrush(sysColor);
  }
  return nullptr;
}

LRESULT WindowBase::handleEraseBackground(HWND hwnd, HDC hdc, WNDPROC previous, WPARAM wParam, LPARAM lParam) {
  // Forms and other top-level windows leave erasing to their painting.
  WindowBase* registered = windowRegistry::Find(hwnd);
  if (!dynamic_cast<Widget*>(registered)) return 0;

  auto [brush, owner] = registered->backgroundEffective();
  if (brush) {
    Result<Canvas> canvas = newCanvasFromHDC(hdc);
    if (canvas) {
      prepareDCForBackground(hdc, hwnd, *owner);
      if (canvas->FillRectanglePixels(*brush, registered->ClientBoundsPixels())) return 1;
    }
  }
  return callPrevious(previous, hwnd, WM_ERASEBKGND, wParam, lParam);
}

bool WidgetBase::hasComplexBackground() const {
  Brush* own = Background();
  if (own && own != sharedNullBrush().get()) return !own->simple();
  // The first ancestor with a background that is not simple decides.
  bool complex = false;
  ForEachAncestor([&](WindowBase& ancestorWindow) {
    Brush* brush = ancestorWindow.Background();
    if (brush && !brush->simple()) {
      complex = true;
      return false;
    }
    return true;
  });
  return complex;
}

Result<void> ContainerBase::doPaint() {
  // Painting with an end on every way out.
  PAINTSTRUCT paint{};
  const HWND hwnd = Handle();
  HDC hdc = sysbind::BeginPaint(hwnd, &paint);
  struct EndPaintOnExit {
    HWND hwnd;
    PAINTSTRUCT* paint;
    ~EndPaintOnExit() { (void)sysbind::EndPaint(hwnd, paint); }
  } endPaint{hwnd, &paint};
  Result<Canvas> canvas = newCanvasFromHDC(hdc);
  if (!canvas) return canvas.error();

  // Each effect is drawn around its child, outside the child's own area.
  auto draw = [&](WidgetBase& child, WidgetGraphicsEffect& effect) -> Result<void> {
    const Rectangle b = child.BoundsPixels();
    (void)sysbind::ExcludeClipRect(hdc, static_cast<int>(b.X), static_cast<int>(b.Y), static_cast<int>(b.X + b.Width),
                                   static_cast<int>(b.Y + b.Height));
    return effect.Draw(child, *canvas);
  };

  // The children's effects, the focus effect left out.
  for (WidgetBase* child : children_) {
    WidgetGraphicsEffectList* effects = child->GraphicsEffects();
    if (!effects) continue;
    for (WidgetGraphicsEffect* effect : *effects) {
      if (effect == focusedWidgetEffect()) continue;
      if (effect == activeWidgetEffect()) {
        auto* readOnlyer = dynamic_cast<ReadOnlyer*>(child);
        if ((readOnlyer && readOnlyer->ReadOnly()) || !sysbind::IsWindowEnabled(child->Handle()) ||
            !sysbind::IsWindowVisible(child->Handle()))
          continue;
      }
      if (Result<void> drawn = draw(*child, *effect); !drawn) return drawn;
    }
  }

  // The focus effect around the focused widget, if it is a child of this container.
  WidgetGraphicsEffect* focused = focusedWidgetEffect();
  if (!focused) return Ok();
  for (HWND h = sysbind::GetFocus(); h; h = sysbind::GetParent(h)) {
    auto* widget = dynamic_cast<WidgetBase*>(windowRegistry::Find(h));
    if (!widget || !widget->Parent()) continue;
    if (widget->Parent() != static_cast<Container*>(this) || !widget->GraphicsEffects()) return Ok();
    for (WidgetGraphicsEffect* effect : *widget->GraphicsEffects())
      if (effect == focused)
        if (Result<void> drawn = draw(*widget, *effect); !drawn) return drawn;
    return Ok();
  }
  return Ok();
}

}  // namespace tessel
