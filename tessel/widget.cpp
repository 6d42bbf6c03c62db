#include "tessel/widget.h"

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/accessibleobject.h"
#include "tessel/container.h"
#include "tessel/form.h"
#include "tessel/label.h"
#include "tessel/lasterror.h"
#include "tessel/layoutitemtree.h"
#include "tessel/tooltip.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtext.h"

namespace tessel {

WidgetBase::~WidgetBase() {
  // Deleted without Owned<T>: still leave the parent's list and the native window.
  if (Handle()) WidgetBase::Dispose();
  if (parent_) (void)WidgetBase::SetParent(nullptr);
}

Result<void> WidgetBase::init() {
  graphicsEffects_ = std::make_unique<WidgetGraphicsEffectList>(static_cast<WidgetGraphicsEffectListObserver*>(this));
  // Every widget is a tool of its group's tool tip: at once when the tool tip
  // exists, else when the first tip text makes it (SetToolTipText).
  if (tessel::ToolTip* toolTip = group()->ToolTip())
    if (Result<void> added = toolTip->AddTool(*this); !added) return added;

  // "ToolTipText" writes through the Widget interface, so a widget type may replace SetToolTipText.
  Widget* self = this;
  MustRegisterProperty("ToolTipText",
                       NewProperty([this] { return PropertyValue(ToolTipText()); },
                                   [self](const PropertyValue& value) {
                                     const auto* text = std::get_if<std::string>(&value);
                                     return self->SetToolTipText(text ? *text : std::string());
                                   },
                                   ToolTipTextChanged()));
  return Ok();
}

void WidgetBase::Dispose() {
  if (!Handle()) return;
  // The label names nothing any more, and the annotated name goes with the window.
  if (accessibleLabel_) {
    accessibleLabel_->labelFor_ = nullptr;
    accessibleLabel_ = nullptr;
    (void)clearAccessibleName(Handle());
  }
  // Leave the container first, so no widget list holds a disposed widget.
  if (parent_) (void)SetParent(nullptr);
  if (WindowGroup* g = group(); g && g->ToolTip()) (void)g->ToolTip()->RemoveTool(*this);
  WindowBase::Dispose();
}

LRESULT WidgetBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && (accessibleLabel_ || accessibleRole() != 0)) {
    AccessibleOverride override;
    override.role = accessibleRole();
    if (override.role == 0) {
      // The label's text is its outer window's: read when asked, so the name
      // follows the text, and a label gone since names nothing.
      const HWND label = accessibleLabel_->Handle();
      override.name = [label] { return windowText(label); };
    }
    if (const LRESULT answer = answerGetObject(hwnd, wParam, lParam, std::move(override))) return answer;
  }
  return WindowBase::WndProc(hwnd, msg, wParam, lParam);
}

Result<void> WidgetBase::SetParent(Container* container) {
  if (container == parent_) return Ok();

  // The native part, unless the window is gone or being destroyed (then only the lists change).
  const HWND hwnd = Handle();
  if (hwnd && windowRegistry::Find(hwnd) == this) {
    const LONG style = sysbind::GetWindowLong(hwnd, GWL_STYLE);
    if (style == 0) return lastError("GetWindowLong");
    if (container) {
      // A child of the new container, with the container's next control identifier.
      sysbind::SetLastError(0);
      if (sysbind::SetWindowLong(hwnd, GWL_STYLE, (style & ~static_cast<LONG>(WS_POPUP)) | WS_CHILD) == 0)
        return lastError("SetWindowLong");
      if (!sysbind::SetParent(hwnd, container->Handle())) return lastError("SetParent");
      if (ContainerBase* cb = container->AsContainerBase())
        (void)sysbind::SetWindowLongPtr(hwnd, GWLP_ID, cb->takeNextChildID());
    } else {
      // Detached: a hidden pop-up window. The style read above still has
      // WS_VISIBLE; writing it back would make the hidden window visible again.
      SetVisible(false);
      if (!sysbind::SetParent(hwnd, nullptr)) return lastError("SetParent");
      sysbind::SetLastError(0);
      if (sysbind::SetWindowLong(hwnd, GWL_STYLE, (style & ~static_cast<LONG>(WS_CHILD | WS_VISIBLE)) | WS_POPUP) == 0)
        return lastError("SetWindowLong");
    }
    // Bounds relative to the previous parent, kept at the same offset in the
    // new one. Never activated: a detached widget must not take the
    // activation from its form.
    const Rectangle b = BoundsPixels();
    if (!sysbind::SetWindowPos(hwnd, HWND_BOTTOM, static_cast<int>(b.X), static_cast<int>(b.Y),
                               static_cast<int>(b.Width), static_cast<int>(b.Height),
                               SWP_FRAMECHANGED | SWP_NOACTIVATE))
      return lastError("SetWindowPos");
  }

  Container* old = std::exchange(parent_, container);

  // The lists: out of the old one, into the new one unless already there.
  WidgetList* oldList = old ? old->Children() : nullptr;
  WidgetList* newList = container ? container->Children() : nullptr;
  if (oldList == newList) return Ok();
  if (oldList)
    if (Result<void> removed = oldList->Remove(this); !removed) return removed;
  if (newList && !newList->Contains(this)) {
    for (WidgetBase* entry : *newList)
      if (hwnd && entry->Handle() == hwnd) return Ok();
    return newList->Add(this);
  }
  return Ok();
}

Result<void> WidgetBase::SetAlignment(Alignment2D alignment) {
  if (alignment == alignment_) return Ok();
  if (static_cast<std::uintptr_t>(alignment) > static_cast<std::uintptr_t>(Alignment2D::AlignBottomRight))
    return newError("invalid Alignment value");
  alignment_ = alignment;
  RequestLayout();
  return Ok();
}

Result<void> WidgetBase::SetAlwaysConsumeSpace(bool value) {
  if (value == alwaysConsumeSpace_) return Ok();
  alwaysConsumeSpace_ = value;
  RequestLayout();
  return Ok();
}

tessel::LayoutFlags WidgetBase::LayoutFlags() {
  // The tree builder's item: a container answers with its children and base fields.
  std::unique_ptr<LayoutItem> item = createLayoutItemForWidget(*this);
  return item ? item->LayoutFlags() : 0;
}

std::string WidgetBase::ToolTipText() const {
  WindowGroup* g = group();
  ToolTip* toolTip = g ? g->ToolTip() : nullptr;
  return toolTip ? toolTip->Text(const_cast<WidgetBase&>(*this)) : std::string();
}

Result<void> WidgetBase::SetToolTipText(std::string_view text) {
  WindowGroup* g = group();
  tessel::ToolTip* toolTip = g ? g->ToolTip() : nullptr;
  // The first text makes the group's tool tip; an empty text needs none, as a tool without text shows nothing.
  if (!toolTip && g && !text.empty()) {
    Result<tessel::ToolTip*> made = g->CreateToolTip();
    if (!made) return made.error();
    toolTip = *made;
  }
  if (toolTip)
    if (Result<void> set = toolTip->SetText(*this, text); !set) return set;
  toolTipTextChangedPublisher_.Publish();
  return Ok();
}

bool WidgetBase::Enabled() const { return enabledFlag() && (!parent_ || parent_->Enabled()); }

tessel::Font* WidgetBase::Font() const {
  if (hasOwnFont() || !parent_) return WindowBase::Font();
  return parent_->Font();
}

void WidgetBase::applyFont(tessel::Font* font) {
  WindowBase::applyFont(font);
  RequestLayout();
}

Rectangle WidgetBase::BoundsPixels() const {
  Rectangle b = WindowBase::BoundsPixels();
  if (!parent_) return b;
  // In the parent's client coordinates.
  POINT topLeft{static_cast<LONG>(b.X), static_cast<LONG>(b.Y)};
  if (!sysbind::ScreenToClient(parent_->Handle(), &topLeft)) {
    (void)newError("ScreenToClient failed");
    return {};
  }
  b.X = topLeft.x;
  b.Y = topLeft.y;
  return b;
}

void WidgetBase::ForEachAncestor(const std::function<bool(WindowBase&)>& f) const {
  // Windows of no toolkit object are passed over, not ends.
  for (HWND hwnd = sysbind::GetParent(Handle()); hwnd; hwnd = sysbind::GetParent(hwnd))
    if (WindowBase* ancestorWindow = windowRegistry::Find(hwnd))
      if (!f(*ancestorWindow)) return;
}

void WidgetBase::invalidateBorderInParent() {
  if (!graphicsEffects_ || !parent_) return;
  // The effects in force: a setting that is none paints nothing.
  int count = graphicsEffects_->Len();
  for (WidgetGraphicsEffect* setting : {activeWidgetEffect(), focusedWidgetEffect(), spareWidgetEffect()})
    if (!setting && graphicsEffects_->Contains(nullptr)) --count;
  if (count <= 0) return;
  tessel::Layout* layout = parent_->Layout();
  if (!layout) return;

  // The four strips around the widget, one layout spacing wide.
  const Rectangle b = BoundsPixels();
  const auto s = static_cast<LONG>(layout->Spacing());
  const auto x = static_cast<LONG>(b.X), y = static_cast<LONG>(b.Y);
  const auto w = static_cast<LONG>(b.Width), h = static_cast<LONG>(b.Height);
  const RECT strips[] = {
      {x - s, y - s, x, y + h + s},          // left
      {x + w, y - s, x + w + s, y + h + s},  // right
      {x, y - s, x + w, y},                  // top
      {x, y + h, x + w, y + h + s},          // bottom
  };
  for (const RECT& strip : strips) (void)sysbind::InvalidateRect(parent_->Handle(), &strip, TRUE);
}

Result<void> WidgetBase::onInsertedGraphicsEffect(int, WidgetGraphicsEffect*) {
  invalidateBorderInParent();
  return Ok();
}

Result<void> WidgetBase::onRemovedGraphicsEffect(int, WidgetGraphicsEffect*) { return Ok(); }

Result<void> WidgetBase::onClearedGraphicsEffects() { return Ok(); }

Result<void> InitWidget(Widget* widget, Window* parent, std::wstring className, DWORD style, DWORD exStyle) {
  if (!parent) return newError("parent cannot be nil");
  if (Result<void> made = InitWindow(widget, parent, std::move(className), style | WS_CHILD, exStyle); !made)
    return made;
  // Join the end of the parent's list; a container without a list adopts the native window only.
  auto* container = dynamic_cast<Container*>(parent);
  if (!container) return Ok();
  if (WidgetList* children = container->Children()) return children->Add(widget->AsWidgetBase());
  if (!sysbind::SetParent(widget->Handle(), parent->Handle())) return lastError("SetParent");
  return Ok();
}

Form* ancestor(Widget& widget) {
  return dynamic_cast<Form*>(windowRegistry::Find(sysbind::GetAncestor(widget.Handle(), GA_ROOT)));
}

}  // namespace tessel
