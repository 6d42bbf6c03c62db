// The layout side of the splitter: the per-widget records that carry sizes
// from one pass to the next, the splitter's container item that recomputes
// them (reset) and nudges them toward the available space one pixel at a
// time (PerformLayout; the rule is in splitterdistribution.h), and the items
// of the handles between the widgets.
//
// Sharing the records. A splitter's records are used by the UI thread
// (insertions, drags, restores, resizes) and by the layout tasks of any pass
// whose tree contains the splitter (a cancelled pass may still be finishing
// while the next one runs). Every access goes through one lock per splitter,
// owned by its splitterRecords: UI-thread operations take it for a few field
// updates; a pass first asks the children everything it needs (minimums,
// ideal sizes, flags, visibility) without it, then takes it once for the
// whole reset and distribution, so a drag's sizes are either all seen by a
// distribution or all applied after it, never half. Nothing is asked of any
// other item while the lock is held, so it is a leaf lock: it cannot take
// part in a deadlock, whatever the shapes of the trees of concurrent passes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tessel/layoutitem.h"
#include "tessel/orientation.h"

namespace tessel {

// One widget's record; sizes in pixels along the splitter's main axis.
struct splitterLayoutItem {
  std::int64_t size = 0;             // the splitter's memory of the widget's size
  std::int64_t oldExplicitSize = 0;  // set by a drag or a restore; 0 for none
  int stretchFactor = 1;
  std::int64_t growth = 0;        // pixels added (or, negative, taken) by distributions since the last reset
  int visibleChangedHandle = -1;  // the splitter's handler slot in the widget's visibility event
  bool fixed = false;
  bool keepSize = false;   // the distribution leaves this size alone
  bool wasVisible = true;  // visibility seen by the last reset
};

using splitterRecordMap = std::unordered_map<WindowHandle, std::shared_ptr<splitterLayoutItem>>;

// A splitter's records and the lock that serialises every access to them.
// The splitter keeps it for its whole life; each pass's item shares it.
class splitterRecords {
 public:
  // Makes the record of an inserted widget unless it has one.
  void insert(WindowHandle widget);
  // A copy of a widget's record, if it has one.
  std::optional<splitterLayoutItem> record(WindowHandle widget) const;
  // Whether the widget's record saw it visible at the last reset (true without a record).
  bool wasVisible(WindowHandle widget) const;
  // Stores a size chosen by a drag or a restore as size and explicit size.
  void setExplicitSize(WindowHandle widget, std::int64_t size);
  // Remembers the slot of the splitter's handler in the widget's visibility event.
  void setVisibleChangedHandle(WindowHandle widget, int handle);
  // Forgets every explicit size (the splitter was resized).
  void forgetExplicitSizes();
  // Forgets every explicit size and every kept size (a handle was removed).
  void forgetExplicitAndKeptSizes();
  // The map of records for a new pass item: a copy whose records are the shared ones.
  splitterRecordMap snapshot() const;

 private:
  friend class splitterContainerLayoutItem;
  mutable std::mutex mutex;
  splitterRecordMap hwnd2Item;  // under mutex, like every record in it
};

// The splitter's container item for one pass. Children alternate: widgets at
// even positions, handles at odd ones.
class splitterContainerLayoutItem : public ContainerLayoutItemBase {
 public:
  splitterContainerLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Orientation orientation,
                              std::shared_ptr<splitterRecords> records);

  // The record's stretch factor, or 1 without a record or for 0.
  int StretchFactor(const LayoutItem& item) const;
  // The union of the widgets' flags (boxLayoutFlags; handles never count).
  tessel::LayoutFlags LayoutFlags() const override;
  // MinSizeForSize(ClientSize).
  tessel::Size MinSize() const override;
  // The height of MinSizeForSize(width, ClientSize.Height).
  std::int64_t HeightForWidth(std::int64_t width) const override;
  // The margins plus the visible children's minimums; the size is ignored.
  tessel::Size MinSizeForSize(tessel::Size size) const override;
  // Resets when needed, nudges the sizes to fill the space and places the
  // visible children end to end, handles included.
  std::vector<LayoutResultItem> PerformLayout() override;
  // Recomputes every visible widget's size from explicit sizes, stretch
  // factors and minimums.
  void reset();

  // Copied from the splitter and its layout when the item is made.
  const tessel::Orientation orientation;
  splitterRecordMap hwnd2Item;                      // the records are the shared ones
  std::int64_t spaceUnavailableToRegularItems = 0;  // pixels taken by visible handles
  std::int64_t handleWidth96dpi = 0;
  bool anyNonFixed = false;
  bool resetNeeded = false;

 private:
  // What a pass asks of one child before it takes the records' lock; sizes
  // along the main axis, filled for visible widgets.
  struct childFacts {
    bool visible = false;  // anyVisibleItemInHierarchy, before a reset
    tessel::LayoutFlags flags = 0;
    std::int64_t min = 0;   // effective minimum
    std::int64_t max = 0;   // the geometry's maximum; 0 for none
    std::int64_t pref = 0;  // height-for-width in a column, else ideal, else minimum size
  };

  // The facts of every child; space2 is the cross extent for height-for-width.
  std::vector<childFacts> askChildren(std::int64_t space2) const;
  // The client extent across the main axis, less the margins.
  std::int64_t crossSpace() const;
  // StretchFactor with the records' lock held.
  int stretchFactorLocked(const LayoutItem& item) const;
  // The child's record; a widget without one gets a fresh record in this item's map.
  splitterLayoutItem& recordForWidget(const LayoutItem& child);
  // reset with the records' lock held and the children already asked.
  void resetLocked(const std::vector<childFacts>& facts);

  const std::shared_ptr<splitterRecords> records;  // for its lock
};

// The item of a handle between two widgets.
class splitterHandleLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  // Orientation and width (96 dpi) are the parent splitter's (0 and 0 outside a splitter).
  splitterHandleLayoutItem(std::shared_ptr<LayoutContext> ctx, tessel::Orientation orientation,
                           std::int64_t handleWidth)
      : LayoutItemBase(std::move(ctx)), orientation(orientation), handleWidth(handleWidth) {}

  // Fills the splitter across and takes no part along it.
  tessel::LayoutFlags LayoutFlags() const override;
  // The scaled handle width along the main axis, 0 across.
  tessel::Size IdealSize() const override;
  tessel::Size MinSize() const override { return IdealSize(); }

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }
  const splitterHandleLayoutItem* AsSplitterHandle() const noexcept override { return this; }

  const tessel::Orientation orientation;
  const std::int64_t handleWidth;  // 96 dpi
};

// The position at which a splitter inserts the handle after a widget was
// inserted at widgetIndex and left an even child count: directly after a
// widget at an even position, directly before one at an odd position.
constexpr std::size_t splitterHandleInsertIndex(std::size_t widgetIndex) noexcept {
  return widgetIndex - widgetIndex % 2 + 1;
}

// The position of the handle to remove after the widget at removedIndex was
// removed: the handle after the first widget, else the one before the widget.
constexpr std::size_t splitterHandleRemoveIndex(std::size_t removedIndex) noexcept {
  return removedIndex == 0 ? 0 : removedIndex - 1;
}

}  // namespace tessel
