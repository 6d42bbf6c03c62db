#include "tessel/layoutitemtree.h"

#include "tessel/boxlayout.h"
#include "tessel/container.h"
#include "tessel/widget.h"
#include "tessel/windowhandleof.h"

namespace tessel {

namespace {

// The layout a container without children, or without a layout, is laid out by.
std::unique_ptr<BoxLayout> newDefaultLayout() {
  auto box = NewHBoxLayout();
  (void)box->SetMargins({});
  (void)box->SetSpacing(6);
  return box;
}

// The base fields every widget's item carries, copied from the widget.
void copyWidgetBase(LayoutItemBase& base, Widget& widget) {
  WidgetBase& w = *widget.AsWidgetBase();
  base.handle = handleOf(w);
  base.visible = w.visibleFlag();
  base.geometry = w.geometry();
  base.geometry.Alignment = w.Alignment();
  base.geometry.MinSize = w.MinSizePixels();
  base.geometry.MaxSize = w.MaxSizePixels();
  base.geometry.ConsumingSpaceWhenInvisible = w.AlwaysConsumeSpace();
}

}  // namespace

std::unique_ptr<LayoutItem> createLayoutItemForWidget(Widget& widget) {
  return createLayoutItemForWidgetWithContext(widget, std::make_shared<LayoutContext>(widget.DPI()));
}

std::unique_ptr<LayoutItem> createLayoutItemForWidgetWithContext(Widget& widget, std::shared_ptr<LayoutContext> ctx) {
  std::unique_ptr<LayoutItem> item;
  if (auto* container = dynamic_cast<Container*>(&widget)) {
    if (!container->Layout()) return nullptr;
    item = CreateLayoutItemsForContainerWithContext(*container, std::move(ctx));
  } else {
    item = widget.CreateLayoutItem(std::move(ctx));
  }
  if (item) copyWidgetBase(*item->AsLayoutItemBase(), widget);
  return item;
}

std::unique_ptr<ContainerLayoutItem> CreateLayoutItemsForContainer(Container& container) {
  return CreateLayoutItemsForContainerWithContext(container, std::make_shared<LayoutContext>(static_cast<Window&>(container).DPI()));
}

std::unique_ptr<ContainerLayoutItem> CreateLayoutItemsForContainerWithContext(Container& container,
                                                                              std::shared_ptr<LayoutContext> ctx) {
  // A form answers with its client composite's list and base, under its own window.
  ContainerBase* base = container.AsContainerBase();
  WidgetList* children = container.Children();
  if (!base || !children) return nullptr;

  // Choose the layout: the container's own only when there is something to arrange.
  std::unique_ptr<BoxLayout> madeOnTheSpot;
  Layout* chosen = container.Layout();
  if (!chosen || children->Len() == 0) chosen = (madeOnTheSpot = newDefaultLayout()).get();

  // Create the item: a widget container asks its own layout, so that its
  // orientation and stretch factors hold even when the default was chosen.
  std::unique_ptr<ContainerLayoutItem> item;
  if (auto* widget = dynamic_cast<Widget*>(&container)) {
    if (!container.Layout()) return nullptr;
    std::unique_ptr<LayoutItem> made = widget->CreateLayoutItem(ctx);
    if (made && made->AsContainer()) item.reset(made.release()->AsContainer());
  } else {
    item = chosen->CreateLayoutItem(ctx);
  }
  if (!item) return nullptr;

  // Fill the base from the container.
  LayoutItemBase& itemBase = *item->AsLayoutItemBase();
  itemBase.handle = handleOf(container);
  itemBase.visible = base->visibleFlag();
  itemBase.geometry = base->geometry();
  itemBase.geometry.ConsumingSpaceWhenInvisible = base->AlwaysConsumeSpace();

  // Copy the chosen layout's margins, spacing and alignment.
  ContainerLayoutItemBase& containerBase = *item->AsContainerLayoutItemBase();
  if (const LayoutBase* layoutBase = chosen->asLayoutBase()) {
    containerBase.alignment = layoutBase->Alignment();
    containerBase.margins96dpi = layoutBase->Margins();
    containerBase.spacing96dpi = layoutBase->Spacing();
  }

  // Build the children's items, unless the layout made them itself.
  if (containerBase.children.empty()) {
    for (WidgetBase* child : *children)
      if (std::unique_ptr<LayoutItem> childItem = createLayoutItemForWidgetWithContext(*child, ctx))
        containerBase.AddChild(std::move(childItem));
  }
  return item;
}

}  // namespace tessel
