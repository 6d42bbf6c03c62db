#include "tessel/container.h"

#include <chrono>
#include <thread>

#include "sysbind/oleacc.h"
#include "sysbind/user32.h"
#include "tessel/action.h"
#include "tessel/form.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtree.h"

namespace tessel {

ContainerBase::~ContainerBase() {
  // Children outlive a deleted container unbound: they forget it.
  for (WidgetBase* child : children_) child->setParentField(nullptr);
  // No layout keeps pointing to this container, and none that it owns to another.
  if (layout_ && layout_->Container() == this) layout_->SetContainer(nullptr);
  if (ownedLayout_ && ownedLayout_->Container()) ownedLayout_->SetContainer(nullptr);
}

// ---- Layout ----

Result<void> ContainerBase::SetLayout(tessel::Layout* layout) {
  // The layout's SetContainer calls back into this; a call back during a change is ignored.
  if (layout == layout_ || changingLayout_) return Ok();
  changingLayout_ = true;
  tessel::Layout* old = std::exchange(layout_, layout);
  if (old && old->Container() == this) old->SetContainer(nullptr);
  if (layout && layout->Container() != this) layout->SetContainer(this);
  changingLayout_ = false;
  return Ok();
}

Result<void> ContainerBase::SetLayout(std::unique_ptr<tessel::Layout> layout) {
  tessel::Layout* raw = layout.get();
  std::unique_ptr<tessel::Layout> previous = std::exchange(ownedLayout_, std::move(layout));
  Result<void> set = SetLayout(raw);
  // The previous owned layout goes only after every link to it is gone (it
  // may have moved to another container meanwhile).
  if (previous && previous->Container()) previous->SetContainer(nullptr);
  return set;
}

std::unique_ptr<LayoutItem> ContainerBase::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  if (!layout_) return nullptr;
  return layout_->CreateLayoutItem(std::move(ctx));
}

// ---- State ----

Result<void> ContainerBase::forEachPersistableChild(const std::function<Result<void>(Persistable&)>& f) {
  for (WidgetBase* child : children_)
    if (auto* persistable = dynamic_cast<Persistable*>(child); persistable && persistable->Persistent())
      if (Result<void> done = f(*persistable); !done) return done;
  return Ok();
}

Result<void> ContainerBase::SaveState() {
  return forEachPersistableChild([](Persistable& child) { return child.SaveState(); });
}

Result<void> ContainerBase::RestoreState() {
  return forEachPersistableChild([](Persistable& child) { return child.RestoreState(); });
}

// ---- Settings pushed down the tree ----

void ContainerBase::applyEnabled(bool enabled) {
  applyEnabledToDescendants(*this, enabled);
  // Editable children show their active effect only while enabled.
  if (WidgetGraphicsEffect* active = activeWidgetEffect())
    for (WidgetBase* child : children_)
      if (child->GraphicsEffects() && child->GraphicsEffects()->Contains(active)) child->invalidateBorderInParent();
}

void ContainerBase::applyFont(tessel::Font* font) {
  WidgetBase::applyFont(font);
  applyFontToDescendants(*this, font);
}

void ContainerBase::ApplySysColors() { applySysColorsToDescendants(*this); }

void ContainerBase::ApplyDPI(int dpi) {
  WindowBase::ApplyDPI(dpi);
  applyDPIToDescendants(*this, dpi);
  if (!layout_) return;
  if (LayoutBase* base = layout_->asLayoutBase()) {
    base->updateMargins();
    base->updateSpacing();
  }
  RequestLayout();
}

// ---- The widget list's observer ----

Result<void> ContainerBase::onInsertingWidget(int, WidgetBase*) { return Ok(); }

Result<void> ContainerBase::onInsertedWidget(int, WidgetBase* widget) {
  if (widget->Parent() != static_cast<Container*>(this))
    if (Result<void> moved = widget->SetParent(this); !moved) return moved;
  RequestLayout();
  widget->applyFont(Font());
  return Ok();
}

Result<void> ContainerBase::onRemovingWidget(int, WidgetBase* widget) {
  if (widget->Parent() == static_cast<Container*>(this)) return widget->SetParent(nullptr);
  return Ok();
}

Result<void> ContainerBase::onRemovedWidget(int, WidgetBase*) {
  RequestLayout();
  return Ok();
}

// ---- Message routing ----

LRESULT ContainerBase::forwardTo(HWND target, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowBase* object = windowRegistry::Find(target);
  if (object && object != this) return object->WndProc(hwnd, msg, wParam, lParam);
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

bool ContainerBase::triggerActionWithID(WORD id) {
  std::shared_ptr<Action> action = idToAction().Find(id);
  if (!action) return false;
  action->raiseTriggered();
  return true;
}

LRESULT ContainerBase::handleCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(wParam);

  // From a control: its object, found by control identifier (tool bars by handle).
  if (lParam != 0) {
    WindowBase* target = nullptr;
    if (HWND child = sysbind::GetDlgItem(Handle(), id))
      target = windowRegistry::Find(child);
    else if (WindowBase* sender = windowRegistry::Find(reinterpret_cast<HWND>(lParam));
             dynamic_cast<ToolBarish*>(sender))
      target = sender;
    if (!target || target == this) return WidgetBase::WndProc(hwnd, WM_COMMAND, wParam, lParam);
    (void)target->WndProc(hwnd, WM_COMMAND, wParam, lParam);
    return 0;
  }

  // Accelerators are not ours.
  if (HIWORD(wParam) != 0) return WidgetBase::WndProc(hwnd, WM_COMMAND, wParam, lParam);

  // From a menu: OK and Cancel press a dialog's default and cancel buttons.
  if (id == IDOK || id == IDCANCEL)
    if (auto* dialog = dynamic_cast<Dialogish*>(ancestor(*this))) {
      Clickable* button = id == IDOK ? dialog->DefaultButton() : dialog->CancelButton();
      if (button && button->Visible() && button->Enabled()) button->raiseClicked();
    }
  if (triggerActionWithID(id)) return 0;
  return WidgetBase::WndProc(hwnd, WM_COMMAND, wParam, lParam);
}

LONG ContainerBase::accessibleRole() const { return ROLE_SYSTEM_GROUPING; }

LRESULT ContainerBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      // Only effects make a container paint for itself.
      if (anyWidgetEffectSet()) {
        (void)doPaint();
        return 0;
      }
      break;

    case WM_DRAWITEM:
      return forwardTo(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem, hwnd, msg, wParam, lParam);

    case WM_MEASUREITEM:
      return forwardTo(sysbind::GetDlgItem(Handle(), static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID)),
                       hwnd, msg, wParam, lParam);

    case WM_NOTIFY:
      return forwardTo(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom, hwnd, msg, wParam, lParam);

    case WM_HSCROLL:
    case WM_VSCROLL:
      return forwardTo(reinterpret_cast<HWND>(lParam), hwnd, msg, wParam, lParam);

    case WM_COMMAND:
      return handleCommand(hwnd, wParam, lParam);

    case WM_WINDOWPOSCHANGED:
      // A transparent container with a layout repaints whole when resized.
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0 && layout_ && hasNullBackground())
        (void)Invalidate();
      break;

    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = handleWMCTLCOLOR(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(brush);
      break;

    default:
      break;
  }
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

// ---- Focus ----

namespace {

// EnumChildWindows' callback of the first-focus search: the result travels in the parameter.
BOOL CALLBACK findFocusCandidate(HWND hwnd, LPARAM param) {
  if (!sysbind::IsWindowVisible(hwnd) || !sysbind::IsWindowEnabled(hwnd)) return TRUE;
  if ((sysbind::GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) == 0) return TRUE;
  if (auto* radio = dynamic_cast<RadioButtonish*>(windowRegistry::Find(hwnd));
      radio && radio->radioButton() && sysbind::SendMessage(hwnd, BM_GETCHECK, 0, 0) != BST_CHECKED)
    return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

}  // namespace

Window* firstFocusableDescendant(Container& container) {
  HWND found = nullptr;
  (void)sysbind::EnumChildWindows(container.Handle(), findFocusCandidate, reinterpret_cast<LPARAM>(&found));
  // The nearest window with a toolkit object (a control inside a widget counts as the widget).
  for (HWND hwnd = found; hwnd; hwnd = sysbind::GetParent(hwnd))
    if (WindowBase* window = windowRegistry::Find(hwnd)) return window;
  return nullptr;
}

void ContainerBase::focusFirstCandidateDescendant() {
  Window* window = firstFocusableDescendant(*this);
  if (!window || !window->SetFocus()) return;
  if (!dynamic_cast<TextSelectable*>(window)) return;

  // Select the whole text shortly after the focus settled: the control's own
  // focus handling would undo an immediate selection. The timer thread only
  // queues the step; it carries the group and the handle, never the object.
  std::shared_ptr<WindowGroup> group = window->AsWindowBase()->sharedGroup();
  const HWND hwnd = window->Handle();
  if (!group) return;
  std::thread([group, hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)group->Synchronize(
        [hwnd] {
          WindowBase* target = windowRegistry::Find(hwnd);
          if (!target || !target->Focused()) return;
          if (auto* selectable = dynamic_cast<TextSelectable*>(target)) selectable->SetTextSelection(0, -1);
        },
        reinterpret_cast<WindowHandle>(hwnd));
  }).detach();
}

}  // namespace tessel
