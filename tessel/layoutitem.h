// Layout items: the snapshot of a widget tree that a layout pass computes on.
//
// The UI thread builds a fresh tree of items before every pass, copying into
// each item everything its size questions will need, and hands the tree to
// the form's layout performer. From then on only that pass touches the items:
// its tasks ask size questions concurrently (one task per container subtree)
// and write each item's new size before laying out the item's children.
// Items never touch live windows.
//
// Units: pixels at the context's DPI, unless a name ends in "96dpi".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tessel/cachedminsize.h"
#include "tessel/geometry.h"
#include "tessel/layoutcontext.h"
#include "tessel/layoutflags.h"
#include "tessel/windowhandle.h"

namespace tessel {

class ContainerLayoutItem;
class ContainerLayoutItemBase;
class LayoutItemBase;
class spacerLayoutItem;
class splitterHandleLayoutItem;

// The geometry a widget's item carries into the pass.
struct Geometry {
  Alignment2D Alignment = Alignment2D::AlignDefault;
  tessel::Size MinSize;     // 0 means none
  tessel::Size MaxSize;     // a dimension below 1 means unlimited
  tessel::Size IdealSize;   // carried along; the layouts do not read it
  tessel::Size Size;        // the size the item had, then the size the pass gives it
  tessel::Size ClientSize;  // of a container: the area its children are placed in
  bool ConsumingSpaceWhenInvisible = false;
};

// Optional capabilities, asked for at the moment of use through the
// As... operations of LayoutItem.
class IdealSizer {
 public:
  virtual tessel::Size IdealSize() const = 0;

 protected:
  ~IdealSizer() = default;
};

class MinSizer {
 public:
  virtual tessel::Size MinSize() const = 0;

 protected:
  ~MinSizer() = default;
};

class HeightForWidther {
 public:
  virtual bool HasHeightForWidth() const = 0;
  virtual std::int64_t HeightForWidth(std::int64_t width) const = 0;

 protected:
  ~HeightForWidther() = default;
};

// One placed child of a container within a pass: the item and its bounds
// relative to the container's client area.
struct LayoutResultItem {
  LayoutItem* Item = nullptr;
  Rectangle Bounds;
};

// The interface of every item. Size questions (LayoutFlags and the
// capabilities) may be asked from any layout task, concurrently for
// different items; they must not change anything but the item's own caches.
class LayoutItem {
 public:
  virtual ~LayoutItem() = default;

  // The common base record of the item.
  virtual LayoutItemBase* AsLayoutItemBase() noexcept = 0;
  virtual const LayoutItemBase* AsLayoutItemBase() const noexcept = 0;
  // The pass's context, shared by the whole tree.
  virtual LayoutContext* Context() const noexcept = 0;
  // The item's own geometry record; the pass writes the new sizes into it.
  virtual tessel::Geometry& Geometry() noexcept = 0;
  virtual const tessel::Geometry& Geometry() const noexcept = 0;
  // The item's window, or zero.
  virtual WindowHandle Handle() const noexcept = 0;
  // What the item allows its layout to do with it.
  virtual tessel::LayoutFlags LayoutFlags() const = 0;
  // The container item the item belongs to, or null at the root.
  virtual ContainerLayoutItem* Parent() const noexcept = 0;
  // The widget's own visible flag at snapshot time.
  virtual bool Visible() const noexcept = 0;

  // The capabilities and the item kinds layouts treat specially; null when
  // the item lacks them (cheaper than dynamic_cast on every size question).
  virtual const IdealSizer* AsIdealSizer() const noexcept { return nullptr; }
  virtual const MinSizer* AsMinSizer() const noexcept { return nullptr; }
  virtual const HeightForWidther* AsHeightForWidther() const noexcept { return nullptr; }
  virtual ContainerLayoutItem* AsContainer() noexcept { return nullptr; }
  virtual const ContainerLayoutItem* AsContainer() const noexcept { return nullptr; }
  virtual const spacerLayoutItem* AsSpacer() const noexcept { return nullptr; }
  virtual const splitterHandleLayoutItem* AsSplitterHandle() const noexcept { return nullptr; }
};

// The base record of every item. The widget's CreateLayoutItem makes the
// item with the pass's context; the tree builder fills the other fields.
// (LayoutItem is a virtual base so that a container item, which is both a
// LayoutItemBase and a ContainerLayoutItem, is one LayoutItem.)
class LayoutItemBase : public virtual LayoutItem {
 public:
  // Raises a Fault when ctx is null: every item belongs to a pass.
  explicit LayoutItemBase(std::shared_ptr<LayoutContext> ctx);

  LayoutItemBase* AsLayoutItemBase() noexcept override { return this; }
  const LayoutItemBase* AsLayoutItemBase() const noexcept override { return this; }
  LayoutContext* Context() const noexcept override { return ctx.get(); }
  tessel::Geometry& Geometry() noexcept override { return geometry; }
  const tessel::Geometry& Geometry() const noexcept override { return geometry; }
  WindowHandle Handle() const noexcept override { return handle; }
  ContainerLayoutItem* Parent() const noexcept override { return parent; }
  bool Visible() const noexcept override { return visible; }

  std::shared_ptr<LayoutContext> ctx;
  WindowHandle handle = 0;  // zero for items without a window
  tessel::Geometry geometry;
  ContainerLayoutItem* parent = nullptr;
  bool visible = true;  // the widget's own visible flag at snapshot time
  // The context's cache entry for this item (LayoutContext), written by the pass's tasks.
  mutable CachedMinSize minSizeEffectiveCache;
};

// The interface of an item whose children a layout places.
class ContainerLayoutItem : public virtual LayoutItem, public MinSizer, public HeightForWidther {
 public:
  // The common container record of the item.
  virtual ContainerLayoutItemBase* AsContainerLayoutItemBase() noexcept = 0;
  // The children, in the container's widget-list order.
  virtual const std::vector<std::unique_ptr<LayoutItem>>& Children() const noexcept = 0;
  // The only way layouts ask for a child's minimum: cached per pass.
  virtual tessel::Size MinSizeEffectiveForChild(const LayoutItem& child) const = 0;
  // MinSizeEffectiveForChild of several children at once (sizes[i] for children[i]).
  virtual void MinSizesEffectiveForChildren(std::span<LayoutItem* const> children,
                                            std::span<tessel::Size> sizes) const = 0;
  // The container's minimum when laid out at the given size.
  virtual tessel::Size MinSizeForSize(tessel::Size size) const = 0;
  // The bounds of the children this layout places, for the current ClientSize.
  virtual std::vector<LayoutResultItem> PerformLayout() = 0;
  // Whether this item or one below it has the window handle.
  virtual bool containsHandle(WindowHandle handle) const = 0;
  // The number of items below this one: its children and everything below them.
  virtual std::size_t ItemsBelow() const = 0;
};

// The common part of every container item: its children and the layout's
// margins, spacing and default alignment, copied by the tree builder.
class ContainerLayoutItemBase : public LayoutItemBase, public ContainerLayoutItem {
 public:
  using LayoutItemBase::LayoutItemBase;

  ContainerLayoutItemBase* AsContainerLayoutItemBase() noexcept override { return this; }
  const std::vector<std::unique_ptr<LayoutItem>>& Children() const noexcept override { return children; }
  tessel::Size MinSizeEffectiveForChild(const LayoutItem& child) const override;
  void MinSizesEffectiveForChildren(std::span<LayoutItem* const> children,
                                    std::span<tessel::Size> sizes) const override;
  // True when any child has height-for-width. Remembered from the first
  // question on: a pass asks it of every container many times, and the
  // children of a snapshot stay as they are (AddChild forgets it).
  bool HasHeightForWidth() const override;
  bool containsHandle(WindowHandle handle) const override;
  // Counted by AddChild, so that a pass need not walk the tree to ask.
  std::size_t ItemsBelow() const noexcept override { return itemsBelow; }

  const MinSizer* AsMinSizer() const noexcept override { return this; }
  const HeightForWidther* AsHeightForWidther() const noexcept override { return this; }
  ContainerLayoutItem* AsContainer() noexcept override { return this; }
  const ContainerLayoutItem* AsContainer() const noexcept override { return this; }

  // Appends a child, making this item its parent and sharing this item's
  // context, and adds its items to the counts of this item and its ancestors.
  LayoutItem& AddChild(std::unique_ptr<LayoutItem> child);

  std::vector<std::unique_ptr<LayoutItem>> children;  // in the container's widget-list order
  Margins margins96dpi;
  std::int64_t spacing96dpi = 0;
  Alignment2D alignment = Alignment2D::AlignDefault;  // the default for the children

 private:
  std::size_t itemsBelow = 0;  // ItemsBelow

 protected:
  // An answer that depends only on the children, remembered as HasHeightForWidth is:
  // -1 until first asked. Any task may ask, so the memo is atomic; a race computes it twice.
  template <typename Compute>
  static int remembered(std::atomic<int>& memo, Compute compute) {
    int value = memo.load(std::memory_order_relaxed);
    if (value < 0) memo.store(value = compute(), std::memory_order_relaxed);
    return value;
  }
  void forgetRemembered() noexcept;

  mutable std::atomic<int> hasHeightForWidthMemo{-1};
  mutable std::atomic<int> layoutFlagsMemo{-1};  // for layouts whose flags depend only on the children
};

// The item's own minimum (MinSize, else IdealSize, else 0 × 0) raised to the
// geometry's minimum; a geometry maximum of at least 1 that is smaller wins.
Size minSizeEffective(const LayoutItem& item);

// Whether the item has height-for-width.
bool hasHeightForWidth(const LayoutItem& item);

// The ideal size layouts work with: IdealSize() of an IdealSizer without
// height-for-width, else 0 × 0.
Size idealSizeForLayout(const LayoutItem& item);
// The same when whether the item has height-for-width is already known.
Size idealSizeForLayout(const LayoutItem& item, bool heightForWidth);

// Whether a layout places the item: spacers always; other items when visible
// or marked to consume space when invisible.
bool shouldLayoutItem(const LayoutItem* item);

// The items a layout places, in order: shouldLayoutItem, except items with no
// ideal size and no flags.
std::vector<LayoutItem*> itemsToLayout(const std::vector<std::unique_ptr<LayoutItem>>& items);
// The same into `chosen`, replacing its contents (a caller's list, reused to spare an allocation).
void itemsToLayout(const std::vector<std::unique_ptr<LayoutItem>>& items, std::vector<LayoutItem*>& chosen);

// Whether the item, or for a container any item below it, is visible and not
// a spacer.
bool anyVisibleItemInHierarchy(const LayoutItem* item);

}  // namespace tessel
