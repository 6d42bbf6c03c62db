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
  // A visitor may publish events whose handlers delete windows, this one included.
  const std::weak_ptr<const void> alive = window.AsWindowBase()->watchLifetime();
  if (!visitor(window) || alive.expired()) return;
  auto* container = dynamic_cast<Container*>(&window);
  WidgetList* children = container ? container->Children() : nullptr;
  if (!children) return;
  // A copy, since a visitor may change the list; a child deleted meanwhile is passed over.
  std::vector<std::pair<WidgetBase*, std::weak_ptr<const void>>> items;
  items.reserve(static_cast<std::size_t>(children->Len()));
  for (WidgetBase* child : *children) items.emplace_back(child, child->watchLifetime());
  for (const auto& [child, childAlive] : items)
    if (!childAlive.expired()) visitDescendants(*child, visitor);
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
