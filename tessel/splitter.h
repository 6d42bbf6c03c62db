// Splitter: a container that lines its widgets up in a row or a column with a
// handle window between every two neighbours; dragging a handle moves space
// from one neighbour to the other. Its layout is always its own
// splitterLayout, which keeps one record per widget (splitterlayout.h) so
// sizes survive from one pass to the next.
//
// The child list alternates: widgets at even positions, handles at odd ones.
// The splitter makes a handle when an insertion leaves an even child count
// and removes one with each widget that leaves; nothing else may remove a
// handle.
//
// Ownership: the caller owns the splitter (Owned<Splitter>); the splitter owns
// its handles and, through its container base, its layout. The records are
// shared with the layout passes under their own lock. Threads: the
// user-interface thread only (the records excepted, see splitterlayout.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessel/container.h"
#include "tessel/orientation.h"
#include "tessel/splitterhandle.h"
#include "tessel/splitterlayout.h"
#include "tessel/windowstate.h"

namespace tessel {

class Splitter;

inline constexpr wchar_t splitterWindowClass[] = L"\\o/ Tessel_Splitter_Class \\o/";

// The splitter's layout: orientation, margins and the shared records; it
// makes each pass's splitterContainerLayoutItem.
class splitterLayout : public Layout {
 public:
  explicit splitterLayout(Splitter* splitter);

  LayoutBase* asLayoutBase() override { return nullptr; }
  LayoutContainer* Container() const override { return container_; }
  // Links the container; asks it to take this layout only when it has another.
  void SetContainer(LayoutContainer* container) override;
  tessel::Margins Margins() const override { return margins96dpi_; }
  // Stores the margins and requests a layout.
  Result<void> SetMargins(tessel::Margins margins) override;
  // The splitter's handle width (96 dpi).
  std::int64_t Spacing() const override;
  // The handle width is fixed: error "not supported".
  Result<void> SetSpacing(std::int64_t value) override;
  tessel::Orientation Orientation() const noexcept { return orientation_; }
  // Unchanged does nothing; error "invalid Orientation value"; else stores it and requests a layout.
  Result<void> SetOrientation(tessel::Orientation orientation);
  std::unique_ptr<ContainerLayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) const override;

  // True when some visible widget has no record or one that is not fixed.
  bool anyNonFixed() const;
  // The pixels the visible handles take at the splitter's DPI.
  std::int64_t spaceUnavailableToRegularWidgets() const;

  const std::shared_ptr<splitterRecords>& records() const noexcept { return records_; }
  bool resetNeeded = false;  // the next pass recomputes every size
  bool suspended = false;    // visibility changes and insertions request no layouts

 private:
  Splitter* splitter_;
  LayoutContainer* container_ = nullptr;
  tessel::Orientation orientation_ = tessel::Orientation::Horizontal;
  tessel::Margins margins96dpi_;
  std::shared_ptr<splitterRecords> records_ = std::make_shared<splitterRecords>();
};

class Splitter : public ContainerBase {
 public:
  ~Splitter() override;

  // Only the splitter's own layout: error "not supported" for any other.
  Result<void> SetLayout(tessel::Layout* layout) override;
  tessel::Orientation Orientation() const noexcept { return layout_->Orientation(); }
  // Gives the handles their cursor and the layout the orientation.
  Result<void> setOrientation(tessel::Orientation orientation);
  // Width of every handle, 96 dpi.
  std::int64_t HandleWidth() const noexcept { return handleWidth_; }
  splitterLayout& layout() const noexcept { return *layout_; }
  // The handles, in child order.
  std::vector<splitterHandle*> handles() const;

  // The parent's margins make room for focus effects around the children.
  void updateMarginsForFocusEffect();

  // The widgets' sizes (explicit ones first) as one decimal integer per
  // widget in child order; then every persistable child's state, whatever its
  // Persistent flag. A failed write of the sizes is not reported.
  Result<void> SaveState() override;
  // The stored sizes become explicit sizes (fractions: shares of the space
  // left by the handles, kept until the splitter has its size); a text with
  // another number of sizes is logged and changes nothing; a part that is no
  // size fails and changes nothing. Then every persistable child restores
  // its state.
  Result<void> RestoreState() override;

  // Handles leave with the splitter.
  void Dispose() override;
  // A resize forgets explicit sizes; the next pass does not reset for it,
  // unless sizes restored before the splitter had its size take effect now.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend Result<Owned<Splitter>> newSplitter(Window* parent, tessel::Orientation orientation);
  Splitter() = default;

  // The widget list's observer: records and handles follow the widgets. A
  // widget that will need a handle gets it made before it is inserted, so
  // that a handle that cannot be made refuses the insertion before anything
  // changed.
  Result<void> onInsertingWidget(int index, WidgetBase* widget) override;
  Result<void> onInsertedWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovingWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovedWidget(int index, WidgetBase* widget) override;
  Result<void> insertHandle(int index);
  Result<void> removeHandle(int index);
  void onWidgetVisibleChanged(WidgetBase* widget);
  // Empties the splitter's slot in the widget's visibility event.
  void detachVisibleChangedHandler(WidgetBase* widget);

  // The widgets (the children at even positions).
  std::vector<WidgetBase*> widgets() const;
  // Makes the parts explicit sizes of the widgets in `space` pixels, with drawing and layouts held back.
  void applyStateParts(const std::vector<SplitterStatePart>& parts, std::int64_t space);
  // The space the widgets share: the client extent less the visible handles.
  std::int64_t spaceForWidgets() const;
  // Runs the operation on every persistable child; the first error ends it.
  Result<void> forEveryPersistableChild(Result<void> (Persistable::*operation)());

  // Dragging.
  void onHandleMouseDown(splitterHandle* handle, int x, int y, MouseButton button);
  void onHandleMouseMove(splitterHandle* handle, int x, int y);
  void onHandleMouseUp(splitterHandle* handle);
  // The first visible child from index stepping by direction (-1 or +1), or null.
  WidgetBase* closestVisibleWidget(int index, int direction) const;
  WidgetList& children() const noexcept { return const_cast<Splitter*>(this)->ContainerBase::Children()[0]; }

  splitterLayout* layout_ = nullptr;  // owned by the container base
  std::vector<Owned<splitterHandle>> ownedHandles_;
  Owned<splitterHandle> pendingHandle_;  // made for the insertion under way
  std::int64_t handleWidth_ = 5;
  Point mouseDownPos_;
  splitterHandle* draggedHandle_ = nullptr;
  bool removing_ = false;
  // A restored text with shares, read before the splitter had its size.
  std::optional<std::vector<SplitterStatePart>> pendingState_;
  std::string pendingStateText_;
};

// A splitter in parent lining its children up along orientation.
Result<Owned<Splitter>> newSplitter(Window* parent, tessel::Orientation orientation);
inline Result<Owned<Splitter>> NewHSplitter(Window* parent) { return newSplitter(parent, Orientation::Horizontal); }
inline Result<Owned<Splitter>> NewVSplitter(Window* parent) { return newSplitter(parent, Orientation::Vertical); }

}  // namespace tessel
