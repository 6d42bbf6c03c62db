#include "tessel/windowtree.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "sysbind/user32.h"
#include "tessel/container.h"
#include "tessel/windowbase.h"

namespace tessel {

// The windows handled during a DPI change; null outside one. User-interface thread only.
struct DPIChangeSets {
  std::unordered_set<const Window*> fontApplied;
  std::unordered_set<const Window*> dpiApplied;
};

namespace {

std::unique_ptr<DPIChangeSets>& dpiChangeSets() {
  static std::unique_ptr<DPIChangeSets> sets;
  return sets;
}

// Whether a descendant was handled already during the DPI change; marks it otherwise.
bool alreadyHandled(std::unordered_set<const Window*> DPIChangeSets::*set, const Window& window) {
  auto& sets = dpiChangeSets();
  if (!sets) return false;
  return !((*sets).*set).insert(&window).second;
}

// A container's own override already walks its subtree; the caller's walk must not repeat it.
bool walksItsOwnSubtree(Window& window) { return dynamic_cast<Container*>(&window) != nullptr; }

}  // namespace

void visitDescendants(Window& window, const std::function<bool(Window&)>& visitor) {
  if (!visitor(window)) return;
  auto* container = dynamic_cast<Container*>(&window);
  WidgetList* children = container ? container->Children() : nullptr;
  if (!children) return;
  // A copy: a visitor may change the list.
  std::vector<WidgetBase*> items(children->begin(), children->end());
  for (WidgetBase* child : items) visitDescendants(*child, visitor);
}

void applyEnabledToDescendants(Window& window, bool enabled) {
  (void)sysbind::EnableWindow(window.Handle(), enabled);
  (void)sysbind::UpdateWindow(window.Handle());
  visitDescendants(window, [&](Window& descendant) {
    if (&descendant == &window) return true;
    if (enabled && !descendant.AsWindowBase()->enabledFlag()) return false;
    descendant.applyEnabled(enabled);
    return !walksItsOwnSubtree(descendant);
  });
}

void applyFontToDescendants(Window& window, Font* font) {
  window.AsWindowBase()->WindowBase::applyFont(font);
  visitDescendants(window, [&](Window& descendant) {
    if (&descendant == &window) return true;
    if (descendant.AsWindowBase()->hasOwnFont()) return false;
    if (alreadyHandled(&DPIChangeSets::fontApplied, descendant)) return true;
    descendant.applyFont(font);
    return !walksItsOwnSubtree(descendant);
  });
}

void applySysColorsToDescendants(Window& window) {
  (void)window.Invalidate();
  visitDescendants(window, [&](Window& descendant) {
    if (&descendant == &window) return true;
    descendant.ApplySysColors();
    return !walksItsOwnSubtree(descendant);
  });
}

void applyDPIToDescendants(Window& window, int dpi) {
  window.AsWindowBase()->WindowBase::ApplyDPI(dpi);
  visitDescendants(window, [&](Window& descendant) {
    if (&descendant == &window) return true;
    if (alreadyHandled(&DPIChangeSets::dpiApplied, descendant)) return true;
    descendant.ApplyDPI(dpi);
    return !walksItsOwnSubtree(descendant);
  });
}

DPIChangeScope::DPIChangeScope() : outer_(std::exchange(dpiChangeSets(), std::make_unique<DPIChangeSets>())) {}

DPIChangeScope::~DPIChangeScope() { dpiChangeSets() = std::move(outer_); }

}  // namespace tessel
