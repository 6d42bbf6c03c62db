#include "tessel/applylayoutresults.h"

#include <string>

#include "sysbind/user32.h"
#include "tessel/container.h"
#include "tessel/form.h"
#include "tessel/lasterror.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

const std::string applyingSubject = "applyLayoutResults";

HWND hwndOf(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

// Times one application when there is a stopwatch; stops on every way out.
class StopwatchScope {
 public:
  StopwatchScope(stopwatch* watch, const std::string& subject) : watch(watch), subject(subject) {
    if (watch) watch->Start(subject);
  }
  ~StopwatchScope() {
    if (watch) watch->Stop(subject);
  }
  StopwatchScope(const StopwatchScope&) = delete;
  StopwatchScope& operator=(const StopwatchScope&) = delete;

 private:
  stopwatch* const watch;
  const std::string& subject;
};

// After a pass, gives the focus back to the form when no window of it has
// the focus (the pass may have hidden the focused one). Runs when the
// application ends, on every way out, once a form has been found.
class FocusCheck {
 public:
  FocusCheck() = default;
  FocusCheck(const FocusCheck&) = delete;
  FocusCheck& operator=(const FocusCheck&) = delete;
  ~FocusCheck() {
    if (form) run();
  }

  bool Arranged() const noexcept { return arranged; }
  // Arranges the check for the form of the first widget met (none: no check).
  void Arrange(Form* widgetForm) noexcept {
    arranged = true;
    form = widgetForm;
  }

 private:
  void run() {
    HWND focused = sysbind::GetFocus();
    if (focused && focused != form->Handle() && formOfRoot(focused) == form) return;
    if (auto* container = dynamic_cast<Container*>(form))
      if (ContainerBase* client = container->AsContainerBase()) client->focusFirstCandidateDescendant();
  }
  // The form whose window is the root of hwnd's window chain, or null.
  static Form* formOfRoot(HWND hwnd) {
    return dynamic_cast<Form*>(windowRegistry::Find(sysbind::GetAncestor(hwnd, GA_ROOT)));
  }

  bool arranged = false;
  Form* form = nullptr;
};

// A combo box sizes its own window: a height one pixel off what the layout
// asks for would only make it flicker back and forth.
bool comboBoxKeepsOwnHeight(WidgetBase& widget, const Rectangle& current, const Rectangle& next) {
  return dynamic_cast<ComboBoxish*>(&widget) && current.X == next.X && current.Y == next.Y &&
         current.Width == next.Width && next.Height == current.Height + 1;
}

// The container whose children a result places: the container's own base,
// or a form's client composite; null when the container is gone.
ContainerBase* placingContainerOf(WindowHandle handle) {
  auto* container = dynamic_cast<Container*>(windowRegistry::Find(hwndOf(handle)));
  return container ? container->AsContainerBase() : nullptr;
}

// Whether the widget is still a child of the container the result was computed for.
bool stillChildOf(const WidgetBase& widget, const ContainerBase* placing) {
  Container* parent = widget.Parent();
  return placing && parent && parent->AsContainerBase() == placing;
}

// Moves the children of one container in one deferred window positioning.
Result<void> applyOne(const LayoutResult& result, FocusCheck& focusCheck) {
  HDWP hdwp = sysbind::BeginDeferWindowPos(static_cast<int>(result.items.size()));
  if (!hdwp) return lastError("BeginDeferWindowPos");

  // Note whether moved children must repaint the background they show.
  ContainerBase* const placing = placingContainerOf(result.container);
  const bool complexBackground = placing && placing->hasComplexBackground();

  for (const LayoutResultWindow& placed : result.items) {
    if (placed.Handle == 0) continue;
    auto* widget = dynamic_cast<WidgetBase*>(windowRegistry::Find(hwndOf(placed.Handle)));
    // A result computed before the widget changed parents is not its layout.
    if (!widget || !stillChildOf(*widget, placing)) continue;
    if (!focusCheck.Arranged()) focusCheck.Arrange(widget->Form());

    const Rectangle current = widget->BoundsPixels();
    const Rectangle& next = placed.Bounds;
    if (current == next || comboBoxKeepsOwnHeight(*widget, current, next)) continue;
    if (complexBackground && current.Size() == next.Size()) (void)widget->Invalidate();

    hdwp = sysbind::DeferWindowPos(hdwp, hwndOf(placed.Handle), nullptr, static_cast<int>(next.X),
                                   static_cast<int>(next.Y), static_cast<int>(next.Width),
                                   static_cast<int>(next.Height), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // A failed DeferWindowPos has freed the positioning already.
    if (!hdwp) return lastError("DeferWindowPos");

    if (WidgetGraphicsEffectList* effects = widget->GraphicsEffects(); effects && effects->Len() > 0)
      widget->invalidateBorderInParent();
  }

  if (!sysbind::EndDeferWindowPos(hdwp)) return lastError("EndDeferWindowPos");
  return Ok();
}

// Applies every result; the focus check only when asked for.
Result<void> applyAll(const std::vector<LayoutResult>& results, stopwatch* watch, bool checkFocus) {
  StopwatchScope timing(watch, applyingSubject);
  FocusCheck focusCheck;  // declared after timing: the check runs before the stop
  if (!checkFocus) focusCheck.Arrange(nullptr);  // arranged for no form: nothing to check
  for (const LayoutResult& result : results) {
    if (result.items.empty()) continue;
    if (Result<void> applied = applyOne(result, focusCheck); !applied) return applied;
  }
  return Ok();
}

}  // namespace

Result<void> applyLayoutResults(const std::vector<LayoutResult>& results, stopwatch* watch) {
  return applyAll(results, watch, true);
}

Result<void> placeLayoutResultsOfHiddenForm(const std::vector<LayoutResult>& results, stopwatch* watch) {
  return applyAll(results, watch, false);
}

void installLayoutResultsApplier() {
  WindowGroup::SetLayoutResultsApplier([](formLayoutResult& pending) {
    // Failures are reported where they are made; the next pass tries again.
    (void)applyLayoutResults(pending.results, pending.stopwatch.get());
  });
}

}  // namespace tessel
