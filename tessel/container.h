// Containers: widgets that hold an ordered list of child widgets and a
// layout, hand out control identifiers to adopted children, and route the
// notifications that native child controls send to their parent window back
// to the child's own object.
//
// Ownership. The container owns its widget list (the list refers to the
// children without owning them) and the last layout it was given as a
// std::unique_ptr, until it is given another one that way or is destroyed; a
// layout linked by pointer only (SetLayout(Layout*), the layout's own
// SetContainer) stays its owner's. Layout links are never left dangling: the
// container unlinks its layouts when it goes. Threads: the user-interface
// thread only.
#pragma once

#include <memory>

#include "tessel/layout.h"
#include "tessel/widget.h"

namespace tessel {

class ContainerBase;

class Container : public virtual Window, public LayoutContainer {
 public:
  virtual ContainerBase* AsContainerBase() noexcept = 0;
  // The child widgets in layout order, or null for a container without a list.
  virtual WidgetList* Children() noexcept = 0;
  // LayoutContainer: Layout(), SetLayout(Layout*), RequestLayout(), DPI().
};

// A push button as a dialog's default or cancel button (buttons implement it).
class Clickable : public virtual Widget {
 public:
  virtual void raiseClicked() = 0;
};

// A form with default and cancel buttons, pressed by the menu commands IDOK and IDCANCEL.
class Dialogish {
 public:
  virtual Clickable* DefaultButton() const = 0;
  virtual Clickable* CancelButton() const = 0;

 protected:
  ~Dialogish() = default;
};

// A radio button; only a checked one takes part in the first-focus search.
class RadioButtonish {
 public:
  virtual bool radioButton() const = 0;

 protected:
  ~RadioButtonish() = default;
};

// A widget whose text can be selected (line edits): selected whole after it
// receives the first focus.
class TextSelectable {
 public:
  virtual void SetTextSelection(int start, int end) = 0;

 protected:
  ~TextSelectable() = default;
};

// A tool bar: receives WM_COMMAND from its buttons through its container
// even though it is not found by control identifier.
class ToolBarish {
 protected:
  ~ToolBarish() = default;
};

class ContainerBase : public WidgetBase, public virtual Container, public Persistable, private WidgetListObserver {
 public:
  ~ContainerBase() override;

  // ---- Container ----
  ContainerBase* AsContainerBase() noexcept override { return this; }
  WidgetList* Children() noexcept override { return &children_; }
  tessel::Layout* Layout() const override { return layout_; }
  // Links a layout (the container does not own it); keeps the layout's link consistent.
  Result<void> SetLayout(tessel::Layout* layout) override;
  // Gives the container a layout it owns from now on.
  Result<void> SetLayout(std::unique_ptr<tessel::Layout> layout);
  int DPI() const override { return WindowBase::DPI(); }
  void RequestLayout() override { WindowBase::RequestLayout(); }

  // ---- Widget ----
  // The layout's container item; a container without a layout has none.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;

  // ---- Persistable ----
  bool Persistent() const override { return persistent_; }
  void SetPersistent(bool value) override { persistent_ = value; }
  Result<void> SaveState() override;
  Result<void> RestoreState() override;
  // Calls f for each persistent child in order; stops at and returns the first error.
  Result<void> forEachPersistableChild(const std::function<Result<void>(Persistable&)>& f);

  // ---- Window overrides ----
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A grouping with no name: its children tell what it holds.
  LONG accessibleRole() const override;
  void applyEnabled(bool enabled) override;
  void applyFont(tessel::Font* font) override;
  void ApplySysColors() override;
  void ApplyDPI(int dpi) override;

  // ---- Container internals ----
  // The next control identifier for an adopted child: 1, 2, 3, ... never
  // reused while a child of this container has it.
  int takeNextChildID() noexcept { return ++nextChildID_; }
  // The last control identifier handed out (0 before the first).
  int lastChildID() const noexcept { return nextChildID_; }
  // Hands out the identifiers after last again: for a child made here and
  // moved away, whose identifiers were set aside before (a main window's bars).
  void forgetChildIDsAfter(int last) noexcept { nextChildID_ = last; }
  // Focuses the first focusable descendant; selects a text field's text shortly after.
  void focusFirstCandidateDescendant();
  // Paints the children's effects (only while an effect setting is set).
  Result<void> doPaint();

 protected:
  ContainerBase() = default;

  // WidgetListObserver: re-parent native windows and request layouts
  // (containers with their own bookkeeping extend these).
  Result<void> onClearingWidgets() override { return Ok(); }
  Result<void> onClearedWidgets() override { return Ok(); }
  Result<void> onInsertingWidget(int index, WidgetBase* widget) override;
  Result<void> onInsertedWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovingWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovedWidget(int index, WidgetBase* widget) override;

 private:
  friend class FormBase;  // a form passes its client composite's list events on


  // Message routing helpers.
  LRESULT forwardTo(HWND target, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handleCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
  // Triggers the action registered under a menu command identifier; false when there is none.
  static bool triggerActionWithID(WORD id);

  tessel::Layout* layout_ = nullptr;
  std::unique_ptr<tessel::Layout> ownedLayout_;
  bool changingLayout_ = false;
  WidgetList children_{this};
  int nextChildID_ = 0;
  bool persistent_ = false;
};

// The window that should receive the focus first inside container: the first
// visible, enabled tab stop in the system's order (radio buttons only when
// checked), as its nearest toolkit object; null when there is none.
Window* firstFocusableDescendant(Container& container);

}  // namespace tessel
