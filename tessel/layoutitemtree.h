// Building the layout item tree of a pass: a snapshot of the widget tree,
// one item per widget that takes part, made on the user-interface thread
// before the pass so that the pass never reads a live widget.
//
// Threads: the user-interface thread only. The items made are handed to the
// form's layout performer and belong to the pass from then on.
#pragma once

#include <memory>

#include "tessel/layoutcontext.h"
#include "tessel/layoutitem.h"

namespace tessel {

class Container;
class Widget;

// The widget's item in a fresh context with the DPI of the widget's window,
// or null for a container without a layout.
std::unique_ptr<LayoutItem> createLayoutItemForWidget(Widget& widget);
// The widget's item in ctx: a container's whole subtree, any other widget's
// own item; then the base fields copied from the widget. Null for a
// container without a layout (it is neither measured nor moved).
std::unique_ptr<LayoutItem> createLayoutItemForWidgetWithContext(Widget& widget, std::shared_ptr<LayoutContext> ctx);

// The item tree of a container (a form lays out its client composite) in a
// fresh context with the DPI of the container's window.
std::unique_ptr<ContainerLayoutItem> CreateLayoutItemsForContainer(Container& container);
// The item tree of a container in ctx. A container without a layout, or
// without children, is laid out by a horizontal box with no margins and
// spacing 6. Null only for a widget container without a layout.
std::unique_ptr<ContainerLayoutItem> CreateLayoutItemsForContainerWithContext(Container& container,
                                                                              std::shared_ptr<LayoutContext> ctx);

}  // namespace tessel
