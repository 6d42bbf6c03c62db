// RequestLayout: the climb from a window to the form whose layout it affects.
#include "sysbind/user32.h"
#include "tessel/container.h"
#include "tessel/form.h"
#include "tessel/windowbase.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// The native parent of a window, or null for a top-level window (whose
// GetParent would be its owner, another form).
HWND nativeParent(HWND hwnd) {
  HWND parent = sysbind::GetAncestor(hwnd, GA_PARENT);
  return parent == sysbind::GetDesktopWindow() ? nullptr : parent;
}

}  // namespace

void WindowBase::RequestLayout() {
  // Climb: through widget parents, else native parents, to the top.
  WindowBase* window = this;
  WindowBase* lastRegistered = nullptr;
  HWND hwnd = Handle();
  while (hwnd) {
    if (!window) {
      // A native window of no toolkit object: a hidden one ends the climb.
      if (!sysbind::IsWindowVisible(hwnd)) return;
      hwnd = nativeParent(hwnd);
      window = windowRegistry::Find(hwnd);
      continue;
    }
    lastRegistered = window;
    // A hidden ancestor, a suspended window or a container without layout: nothing to do.
    const bool visible = dynamic_cast<tessel::Form*>(window) ? window->Visible() : window->visible_;
    if ((!visible && window != this) || window->Suspended()) return;
    if (auto* container = dynamic_cast<Container*>(window); container && !container->Layout()) return;
    auto* widget = dynamic_cast<Widget*>(window);
    if (Container* parent = widget ? widget->Parent() : nullptr) {
      window = parent->AsWindowBase();
      hwnd = window->Handle();
      continue;
    }
    hwnd = nativeParent(hwnd);
    window = windowRegistry::Find(hwnd);
  }

  // The top must be a form: lay it out now, or after the event being handled on it.
  auto* form = dynamic_cast<tessel::Form*>(lastRegistered);
  if (!form) return;
  WindowGroup* group = lastRegistered->group();
  if (!group || group->ActiveForm() != form || form->inProgressEventCount() == 0)
    (void)form->startLayout();
  else
    form->scheduleLayout();
}

}  // namespace tessel
