// Walking the toolkit's widget tree and pushing settings down it: enabled
// state, font, system colours and DPI. The tree is the containers' widget
// lists, not the native window tree.
//
// Threads: the user-interface thread only.
#pragma once

#include <functional>
#include <memory>

namespace tessel {

class Font;
class Window;

// Pre-order: the window first, then each child's subtree in list order. A
// visitor returning false keeps the walk out of that window's subtree. A
// window deleted during the walk (by a handler of an event a visitor
// published) is not reached any more, nor are its children.
void visitDescendants(Window& window, const std::function<bool(Window&)>& visitor);

// The window itself gets EnableWindow and UpdateWindow; every descendant its
// applyEnabled, except that when enabling, a descendant disabled by itself
// keeps itself and its subtree disabled.
void applyEnabledToDescendants(Window& window, bool enabled);
// The window itself gets the window base's applyFont; every descendant
// without a font of its own (and its subtree) gets its applyFont.
void applyFontToDescendants(Window& window, Font* font);
// The window itself is invalidated; every descendant gets ApplySysColors.
void applySysColorsToDescendants(Window& window);
// The window itself gets the window base's ApplyDPI; every descendant its ApplyDPI.
void applyDPIToDescendants(Window& window, int dpi);

struct DPIChangeSets;

// While one exists (a form handling WM_DPICHANGED), the font and DPI
// traversals treat each window once: windows already handled are skipped,
// their subtrees still walked. A change that arrives inside another is a new
// change with sets of its own; the outer change's sets come back after it.
class DPIChangeScope {
 public:
  DPIChangeScope();
  ~DPIChangeScope();
  DPIChangeScope(const DPIChangeScope&) = delete;
  DPIChangeScope& operator=(const DPIChangeScope&) = delete;

 private:
  std::unique_ptr<DPIChangeSets> outer_;
};

}  // namespace tessel
