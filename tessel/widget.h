// Widgets: native child windows that live in a container. WidgetBase adds to
// the window base a parent container, the geometry record the layout reads,
// an alignment, tool-tip text and graphics effects.
//
// Ownership. A widget is created with a parent (InitWidget) and joins the end
// of the parent's widget list; the list refers to it without owning it, and
// the widget's owner (an Owned<T>, see window.h) decides its lifetime.
// SetParent moves the widget to another container, or with none detaches it
// (hidden, a pop-up window). Dispose detaches the widget from its container
// first, so no list ever holds a disposed widget.
//
// Threads: the user-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tessel/graphicseffect.h"
#include "tessel/layoutcontext.h"
#include "tessel/layoutflags.h"
#include "tessel/layoutitem.h"
#include "tessel/widgetlist.h"
#include "tessel/windowbase.h"

namespace tessel {

class Container;
class Label;
class WidgetBase;

using WidgetList = BasicWidgetList<WidgetBase>;
using WidgetListObserver = BasicWidgetListObserver<WidgetBase>;

class Widget : public virtual Window {
 public:
  virtual WidgetBase* AsWidgetBase() noexcept = 0;
  // The container the widget belongs to, or null.
  virtual Container* Parent() const noexcept = 0;
  // Moves the widget into container, or detaches it (null).
  virtual Result<void> SetParent(Container* container) = 0;

  virtual Alignment2D Alignment() const = 0;
  // Error "invalid Alignment value" above AlignBottomRight.
  virtual Result<void> SetAlignment(Alignment2D alignment) = 0;
  // Whether the widget keeps its space in the layout while hidden.
  virtual bool AlwaysConsumeSpace() const = 0;
  virtual Result<void> SetAlwaysConsumeSpace(bool value) = 0;

  // The widget's layout item for one pass, measured now on the user-interface thread.
  virtual std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) = 0;
  // The flags of a throw-away layout item of the widget.
  virtual tessel::LayoutFlags LayoutFlags() = 0;
  virtual tessel::Size MinSizeHint() = 0;
  virtual tessel::Size SizeHint() = 0;

  virtual WidgetGraphicsEffectList* GraphicsEffects() noexcept = 0;
  virtual std::string ToolTipText() const = 0;
  virtual Result<void> SetToolTipText(std::string_view text) = 0;
};

class WidgetBase : public WindowBase, public virtual Widget, private WidgetGraphicsEffectListObserver {
 public:
  ~WidgetBase() override;

  // ---- Widget ----
  WidgetBase* AsWidgetBase() noexcept override { return this; }
  Container* Parent() const noexcept override { return parent_; }
  Result<void> SetParent(Container* container) override;
  Alignment2D Alignment() const override { return alignment_; }
  Result<void> SetAlignment(Alignment2D alignment) override;
  bool AlwaysConsumeSpace() const override { return alwaysConsumeSpace_; }
  Result<void> SetAlwaysConsumeSpace(bool value) override;
  tessel::LayoutFlags LayoutFlags() override;
  // No hint of its own: zero.
  tessel::Size MinSizeHint() override { return {}; }
  tessel::Size SizeHint() override { return {}; }
  WidgetGraphicsEffectList* GraphicsEffects() noexcept override { return graphicsEffects_.get(); }
  std::string ToolTipText() const override;
  Result<void> SetToolTipText(std::string_view text) override;

  // ---- Window overrides ----
  void Dispose() override;
  // Own flag and, with a parent, the parent's Enabled() as well.
  bool Enabled() const override;
  // Own font, else the parent's, else the default font.
  tessel::Font* Font() const override;
  // The window base's font application, then a layout request.
  void applyFont(tessel::Font* font) override;
  // Relative to the parent's client area when there is a parent.
  Rectangle BoundsPixels() const override;

  // ---- Widget internals ----
  // Set-up once the native window exists (run by initWindowWithCfg).
  Result<void> init();
  // The layout geometry the window procedure and the layout pass keep up to date.
  tessel::Geometry& geometry() noexcept { return geometry_; }
  const tessel::Geometry& geometry() const noexcept { return geometry_; }
  // Calls f for every registered ancestor window, nearest first, until f returns false.
  void ForEachAncestor(const std::function<bool(WindowBase&)>& f) const;
  // Invalidates the strips around the widget where its parent paints effects.
  void invalidateBorderInParent();
  // Whether the background behind the widget needs per-window painting.
  bool hasComplexBackground() const;

  // The tool-tip text changed event.
  Event& ToolTipTextChanged() noexcept { return toolTipTextChangedPublisher_.Event(); }

  // ---- Accessibility ----
  // The label whose current text names this widget for screen readers, or
  // null (Label::SetLabelFor links them).
  tessel::Label* AccessibleLabel() const noexcept { return accessibleLabel_; }
  // WM_GETOBJECT: the client object named after the label, or with the role
  // of a layout part; everything else goes to the window base.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  WidgetBase() = default;
  // The role (ROLE_SYSTEM_...) that a window of the toolkit's layout (a row,
  // a splitter handle, a label's outer window) reports with no name, so that
  // screen readers meet each text once; 0: the system's standard answer.
  virtual LONG accessibleRole() const { return 0; }

 private:
  friend class Label;  // links and unlinks accessibleLabel_
  friend class ContainerBase;
  friend class MainWindow;  // adopts its bars as direct children, outside any widget list
  friend Result<void> initWindowWithCfg(const WindowCfg& cfg);
  void setParentField(Container* container) noexcept { parent_ = container; }

  // WidgetGraphicsEffectListObserver.
  Result<void> onInsertedGraphicsEffect(int index, WidgetGraphicsEffect* effect) override;
  Result<void> onRemovedGraphicsEffect(int index, WidgetGraphicsEffect* effect) override;
  Result<void> onClearedGraphicsEffects() override;

  tessel::Geometry geometry_;
  Container* parent_ = nullptr;
  EventPublisher toolTipTextChangedPublisher_;
  std::unique_ptr<WidgetGraphicsEffectList> graphicsEffects_;
  Alignment2D alignment_ = Alignment2D::AlignDefault;
  bool alwaysConsumeSpace_ = false;
  tessel::Label* accessibleLabel_ = nullptr;
};

// Creates the native child window of widget (style | WS_CHILD) and adds the
// widget to the end of parent's list; error "parent cannot be nil".
Result<void> InitWidget(Widget* widget, Window* parent, std::wstring className, DWORD style, DWORD exStyle);

// The form at the root of the widget's native window chain, or null.
Form* ancestor(Widget& widget);

}  // namespace tessel
