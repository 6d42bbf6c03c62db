/*
 * Keeps a splitter's widgets at the even places of its child list, with a handle at each odd place
 * between two neighbours; the insert and remove hooks make, place and drop handles to keep that
 * order. Each layout pass gets a splitterContainerLayoutItem built from the handle width, margins,
 * orientation and the size records. Dragging a handle moves it within its neighbours' minimums,
 * and releasing it stores both neighbours' sizes as explicit sizes. Saved state holds one part per
 * widget; shares read before the splitter has a size wait in pendingState_ until a resize gives it
 * one.
 */
#include "tessel/splitter.h"

#include <algorithm>
#include <cstdio>

#include "sysbind/user32.h"
#include "tessel/cursor.h"
#include "tessel/dpi.h"
#include "tessel/graphicseffect.h"
#include "tessel/layoutitemtree.h"
#include "tessel/onexit.h"
#include "tessel/windowstate.h"
#include "tessel/windowhandleof.h"

namespace tessel {

namespace {

// A point's coordinate along the main axis.
constexpr std::int64_t mainCoord(Point p, Orientation o) noexcept { return o == Orientation::Horizontal ? p.X : p.Y; }

// The far end of a rectangle along the main axis.
inline std::int64_t mainEnd(const Rectangle& r, Orientation o) noexcept {
  return mainOrigin(r, o) + mainExtent(r.Size(), o);
}

// The resize cursor of the handles of a splitter with orientation o.
std::shared_ptr<Cursor> handleCursor(Orientation o) {
  // A cursor that cannot be made becomes nullptr instead of an error, so setting the orientation
  // never fails because of it.
  Result<std::shared_ptr<Cursor>> cursor = NewStockCursor(o == Orientation::Horizontal ? IDC_SIZEWE : IDC_SIZENS);
  return cursor ? *cursor : nullptr;
}

// The effective minimum of a widget, from a throw-away layout item.
Size widgetMinSize(Widget& widget) {
  // The item is made only to read the minimum and is destroyed on return; a widget with no item
  // gives an empty Size.
  std::unique_ptr<LayoutItem> item = createLayoutItemForWidget(widget);
  return item ? minSizeEffective(*item) : Size{};
}

// The margin all around a container's children that leaves room for focus effects.
constexpr std::int64_t focusEffectMargin = 9;
// Moved inside the splitter when its children draw the effect: the parent's layout then keeps 9 -
// 5 = 4 and the splitter's own layout keeps 5.
constexpr std::int64_t focusEffectInset = 5;

}  // namespace

// ---- splitterLayout ----

splitterLayout::splitterLayout(Splitter* splitter) : splitter_(splitter) {}

// Setting the same container again does nothing; a container that has another layout is given this
// one and asked to lay out again.
void splitterLayout::SetContainer(LayoutContainer* container) {
  if (container == container_) return;
  container_ = container;
  if (container && container->Layout() != this) {
    (void)container->SetLayout(this);
    container->RequestLayout();
  }
}

// Stored unscaled and handed to each layout item as margins96dpi; the container lays out again to
// use them.
Result<void> splitterLayout::SetMargins(tessel::Margins margins) {
  margins96dpi_ = margins;
  if (container_) container_->RequestLayout();
  return Ok();
}

std::int64_t splitterLayout::Spacing() const { return splitter_->HandleWidth(); }

Result<void> splitterLayout::SetSpacing(std::int64_t) { return newError("not supported"); }

Result<void> splitterLayout::SetOrientation(tessel::Orientation orientation) {
  if (orientation == orientation_) return Ok();
  if (orientation != Orientation::Horizontal && orientation != Orientation::Vertical)
    return newError("invalid Orientation value");
  orientation_ = orientation;
  if (container_) container_->RequestLayout();
  return Ok();
}

// True as soon as one visible widget has no record or a record not marked fixed; handles and
// hidden widgets are skipped, so with none visible the answer is false.
bool splitterLayout::anyNonFixed() const {
  for (WidgetBase* child : *splitter_->Children()) {
    if (dynamic_cast<splitterHandle*>(child) || !child->visibleFlag()) continue;
    std::optional<splitterLayoutItem> record = records_->record(handleOf(*child));
    if (!record || !record->fixed) return true;
  }
  return false;
}

std::int64_t splitterLayout::spaceUnavailableToRegularWidgets() const {
  std::int64_t visibleHandles = 0;
  for (splitterHandle* handle : splitter_->handles())
    if (handle->visibleFlag()) ++visibleHandles;
  // The handle width, in 96-DPI units, times the visible handles, scaled to the splitter's DPI:
  // width 5 with 3 visible handles at 192 DPI gives about 30 pixels.
  return tessel::IntFrom96DPI(splitter_->HandleWidth() * visibleHandles, splitter_->DPI());
}

// Each pass gets a fresh item holding the current values and the same records_ the splitter reads
// and writes.
std::unique_ptr<ContainerLayoutItem> splitterLayout::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) const {
  auto item = std::make_unique<splitterContainerLayoutItem>(std::move(ctx), orientation_, records_);
  item->spaceUnavailableToRegularItems = spaceUnavailableToRegularWidgets();
  item->handleWidth96dpi = splitter_->HandleWidth();
  item->anyNonFixed = anyNonFixed();
  item->resetNeeded = resetNeeded;
  item->margins96dpi = margins96dpi_;
  return item;
}

// ---- Splitter ----

Result<void> Splitter::SetLayout(tessel::Layout* layout) {
  if (layout && layout == layout_) return ContainerBase::SetLayout(layout);
  return newError("not supported");
}

Result<void> Splitter::setOrientation(tessel::Orientation orientation) {
  std::shared_ptr<Cursor> cursor = handleCursor(orientation);
  for (splitterHandle* handle : handles()) handle->SetCursor(cursor);
  return layout_->SetOrientation(orientation);
}

std::vector<splitterHandle*> Splitter::handles() const {
  std::vector<splitterHandle*> found;
  for (WidgetBase* child : children())
    if (auto* handle = dynamic_cast<splitterHandle*>(child)) found.push_back(handle);
  return found;
}

// Set before the base disposes the children, so the remove hooks let the handles leave as well.
void Splitter::Dispose() {
  // Whatever leaves the list from now on, handles included, leaves with the splitter.
  removing_ = true;
  ContainerBase::Dispose();
}

Splitter::~Splitter() {
  removing_ = true;
  // A widget that outlives the splitter must not call back into it.
  for (WidgetBase* child : children())
    if (!dynamic_cast<splitterHandle*>(child)) detachVisibleChangedHandler(child);
  // The handles leave the list before they go.
  ownedHandles_.clear();
}

// Splits a 9-pixel margin for the focus effect between the parent's layout and the splitter's own:
// inset 0 gives the parent 9 and the splitter 0, inset 5 gives them 4 and 5.
void Splitter::updateMarginsForFocusEffect() {
  // The parent's layout, when its margins leave room for the effect.
  tessel::Layout* target = Parent() ? Parent()->Layout() : nullptr;
  if (target) {
    const tessel::Margins m = target->Margins();
    // A parent's layout with any margin under 9 is left alone, and only the splitter's own margins
    // change.
    if (std::min({m.HNear, m.VNear, m.HFar, m.VFar}) < focusEffectMargin) target = nullptr;
  }

  // Children with the focus effect draw it inside the splitter, unless only handles and containers have it.
  std::int64_t inset = 0;
  if (WidgetGraphicsEffect* effect = focusedWidgetEffect()) {
    bool anyHasEffect = false;
    bool anyPlain = false;
    for (WidgetBase* child : children()) {
      if (child->GraphicsEffects() && child->GraphicsEffects()->Contains(effect)) anyHasEffect = true;
      if (!dynamic_cast<splitterHandle*>(child) && !dynamic_cast<Container*>(child)) anyPlain = true;
    }
    if (anyHasEffect && anyPlain) inset = focusEffectInset;
  }

  const std::int64_t outer = focusEffectMargin - inset;
  if (target) (void)target->SetMargins({outer, outer, outer, outer});
  (void)layout_->SetMargins({inset, inset, inset, inset});
}

LRESULT Splitter::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A position change that also resizes the splitter clears resetNeeded and the records' explicit
  // sizes.
  if (msg == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0) {
    layout_->resetNeeded = false;
    layout_->records()->forgetExplicitSizes();
    // Shares restored before the first layout: now there is a space to share.
    if (pendingState_ && widgets().size() == pendingState_->size()) {
      const std::int64_t space = spaceForWidgets();
      if (space > 0) {
        // std::exchange empties pendingState_ first, so a later SaveState writes measured sizes
        // instead of the stored text.
        applyStateParts(*std::exchange(pendingState_, std::nullopt), space);
        layout_->resetNeeded = true;
        RequestLayout();
      }
    }
  }
  return ContainerBase::WndProc(hwnd, msg, wParam, lParam);
}

// ---- State ----

std::vector<WidgetBase*> Splitter::widgets() const {
  std::vector<WidgetBase*> result;
  WidgetList& list = children();
  // With three widgets the list is W H W H W, and this yields the children at places 0, 2 and 4.
  for (int i = 0; i < list.Len(); i += 2) result.push_back(list.At(i));
  return result;
}

// Walks every child, handles included, and stops at the first failure; the children before it keep
// what they already did.
Result<void> Splitter::forEveryPersistableChild(Result<void> (Persistable::*operation)()) {
  WidgetList& list = children();
  for (int i = 0; i < list.Len(); ++i)
    if (auto* persistable = dynamic_cast<Persistable*>(list.At(i)))
      if (Result<void> done = (persistable->*operation)(); !done) return done;
  return Ok();
}

Result<void> Splitter::SaveState() {
  std::vector<std::int64_t> sizes;
  for (WidgetBase* widget : widgets()) {
    const std::optional<splitterLayoutItem> record = layout_->records()->record(handleOf(*widget));
    // A nonzero oldExplicitSize wins over the laid-out size; a widget with no record saves 0.
    sizes.push_back(!record ? 0 : record->oldExplicitSize != 0 ? record->oldExplicitSize : record->size);
  }
  // The sizes not being stored does not keep the children from saving theirs;
  // a restored text that never took effect is kept as it was.
  (void)WriteState(pendingState_ ? pendingStateText_ : splitterStateText(sizes));
  return forEveryPersistableChild(&Persistable::SaveState);
}

std::int64_t Splitter::spaceForWidgets() const {
  // The client extent along the main axis less the handles: 600 pixels wide with 30 pixels of
  // handles leaves 570; before the first size this can be 0 or less.
  return mainExtent(ClientBoundsPixels().Size(), Orientation()) - layout_->spaceUnavailableToRegularWidgets();
}

void Splitter::applyStateParts(const std::vector<SplitterStatePart>& parts, std::int64_t space) {
  // No drawing and no layout until every size is in place.
  SetSuspended(true);
  layout_->suspended = true;
  onExit resume([this] {
    layout_->suspended = false;
    SetSuspended(false);
  });
  const std::vector<WidgetBase*> restored = widgets();
  // Extra parts or extra widgets are skipped; each widget's size comes from its part's
  // sizeIn(space).
  for (std::size_t i = 0; i < restored.size() && i < parts.size(); ++i)
    layout_->records()->setExplicitSize(handleOf(*restored[i]), parts[i].sizeIn(space));
}

Result<void> Splitter::RestoreState() {
  Result<std::string> saved = ReadState();
  if (!saved) return saved.error();
  // An empty text restores nothing and returns before the children are asked to restore theirs.
  if (saved->empty()) return Ok();

  Result<std::optional<std::vector<SplitterStatePart>>> parts = parseSplitterStateParts(*saved, widgets().size());
  if (!parts) return parts.error();
  // A text that does not fit the widget count is only reported on stderr; neither sizes nor
  // children are restored.
  if (!*parts) {
    std::fprintf(stderr, "*Splitter.RestoreState: failed due to unexpected child count (FIXME!)\n");
    return Ok();
  }

  // Shares of a space the splitter does not have yet wait for its first size.
  const std::int64_t space = spaceForWidgets();
  const bool anyShare =
      std::any_of((*parts)->begin(), (*parts)->end(), [](const SplitterStatePart& part) { return part.share.has_value(); });
  // Only shares wait: parts without a share are applied at once, even when the space is still 0 or
  // less.
  if (space <= 0 && anyShare) {
    pendingState_ = std::move(**parts);
    pendingStateText_ = *saved;
  } else {
    pendingState_.reset();
    applyStateParts(**parts, space);
  }
  return forEveryPersistableChild(&Persistable::RestoreState);
}

// ---- Children ----

Result<void> Splitter::onInsertingWidget(int index, WidgetBase* widget) {
  if (Result<void> asked = ContainerBase::onInsertingWidget(index, widget); !asked) return asked;
  // A handle is needed only when the list already has an odd length (n widgets, 2n - 1 entries);
  // making it here lets a failure refuse the widget before it is added.
  if (dynamic_cast<splitterHandle*>(widget) || (children().Len() + 1) % 2 != 0) return Ok();
  Result<Owned<splitterHandle>> made = newSplitterHandle(this);
  if (!made) return made.error();
  pendingHandle_ = std::move(*made);
  return Ok();
}

Result<void> Splitter::onInsertedWidget(int index, WidgetBase* widget) {
  if (auto* handle = dynamic_cast<splitterHandle*>(widget)) {
    handle->SetCursor(handleCursor(Orientation()));
    Result<void> inserted = ContainerBase::onInsertedWidget(index, widget);
    if (inserted) updateMarginsForFocusEffect();
    return inserted;
  }

  // The widget's record; a new widget means new sizes for all.
  const WindowHandle key = handleOf(*widget);
  layout_->records()->insert(key);
  layout_->resetNeeded = true;
  if (!layout_->suspended && widget->visibleFlag()) RequestLayout();
  const int slot = widget->VisibleChanged().Attach([this, widget] { onWidgetVisibleChanged(widget); });
  layout_->records()->setVisibleChangedHandle(key, slot);
  // The list takes a refused widget out again, and it may outlive the
  // splitter: it must not keep the splitter's handler.
  bool accepted = false;
  // On every early return below, the handler is detached and any handle made in onInsertingWidget
  // is dropped.
  onExit detachUnlessAccepted([&] {
    if (accepted) return;
    widget->VisibleChanged().Detach(slot);
    pendingHandle_.reset();
  });

  if (Result<void> inserted = ContainerBase::onInsertedWidget(index, widget); !inserted) return inserted;
  // An even length means the new widget has no handle yet: the second widget makes the list 2
  // long, and its handle makes it 3.
  if (children().Len() % 2 == 0)
    if (Result<void> made = insertHandle(static_cast<int>(splitterHandleInsertIndex(static_cast<std::size_t>(index))));
        !made)
      return made;
  accepted = true;
  updateMarginsForFocusEffect();
  return Ok();
}

Result<void> Splitter::insertHandle(int index) {
  // The one made while the widget was being inserted, else a new one.
  Owned<splitterHandle> made = std::move(pendingHandle_);
  if (!made) {
    Result<Owned<splitterHandle>> fresh = newSplitterHandle(this);
    if (!fresh) return fresh.error();
    made = std::move(*fresh);
  }
  splitterHandle* handle = made.get();
  ownedHandles_.push_back(std::move(made));
  if (Result<void> inserted = children().Insert(index, handle); !inserted) {
    ownedHandles_.pop_back();
    return inserted;
  }
  handle->MouseDown().Attach([this, handle](int x, int y, MouseButton button) {
    onHandleMouseDown(handle, x, y, button);
  });
  handle->MouseMove().Attach([this, handle](int x, int y, MouseButton) { onHandleMouseMove(handle, x, y); });
  handle->MouseUp().Attach([this, handle](int, int, MouseButton) { onHandleMouseUp(handle); });
  return Ok();
}

void Splitter::onWidgetVisibleChanged(WidgetBase* widget) {
  if (layout_->suspended) return;
  if (widget->visibleFlag() == layout_->records()->wasVisible(handleOf(*widget))) return;
  layout_->resetNeeded = true;
  RequestLayout();
}

void Splitter::detachVisibleChangedHandler(WidgetBase* widget) {
  if (std::optional<splitterLayoutItem> record = layout_->records()->record(handleOf(*widget)))
    widget->VisibleChanged().Detach(record->visibleChangedHandle);
}

Result<void> Splitter::onRemovingWidget(int index, WidgetBase* widget) {
  // Refused before the handle's window is detached, so a refusal changes nothing.
  if (dynamic_cast<splitterHandle*>(widget) && !removing_) return newError("cannot remove splitter handle");
  return ContainerBase::onRemovingWidget(index, widget);
}

Result<void> Splitter::onRemovedWidget(int index, WidgetBase* widget) {
  const bool isHandle = dynamic_cast<splitterHandle*>(widget) != nullptr;
  if (isHandle && !removing_) return newError("cannot remove splitter handle");

  if (!isHandle) detachVisibleChangedHandler(widget);
  RequestLayout();

  // Two or more entries left means one handle has lost a neighbour: removing B from A H B leaves A
  // H, and H goes; removing a lone widget leaves nothing to remove.
  if (!isHandle && children().Len() >= 2)
    if (Result<void> removed = removeHandle(static_cast<int>(splitterHandleRemoveIndex(static_cast<std::size_t>(index))));
        !removed)
      return removed;
  updateMarginsForFocusEffect();
  return Ok();
}

Result<void> Splitter::removeHandle(int index) {
  auto* handle = dynamic_cast<splitterHandle*>(children().At(index));
  if (!handle) return Ok();
  // removing_ is set only for this handle's own removal and then put back, so a Dispose already in
  // progress keeps it set.
  const bool wasRemoving = std::exchange(removing_, true);
  Result<void> detached = handle->SetParent(nullptr);
  removing_ = wasRemoving;
  if (!detached) return detached;

  // Sizes are recomputed for the new neighbours.
  layout_->records()->forgetExplicitAndKeptSizes();
  layout_->resetNeeded = true;
  RequestLayout();
  // A drag on this handle ends here; ownedHandles_ lets the handle go last, after it has left the
  // list.
  if (draggedHandle_ == handle) draggedHandle_ = nullptr;
  std::erase_if(ownedHandles_, [handle](const Owned<splitterHandle>& owned) { return owned.get() == handle; });
  return Ok();
}

// ---- Dragging ----

WidgetBase* Splitter::closestVisibleWidget(int index, int direction) const {
  // Steps away from index one child at a time; a visible handle counts as much as a widget, and
  // running off either end gives nullptr.
  for (int i = index + direction; i >= 0 && i < children().Len(); i += direction)
    if (children().At(i)->visibleFlag()) return children().At(i);
  return nullptr;
}

void Splitter::onHandleMouseDown(splitterHandle* handle, int x, int y, MouseButton button) {
  // Only the left button starts a drag; later moves are measured from the press position.
  if (button != LeftButton) return;
  draggedHandle_ = handle;
  mouseDownPos_ = {x, y};
  handle->SetBackground(splitterDragBrush());
}

void Splitter::onHandleMouseMove(splitterHandle* handle, int x, int y) {
  if (draggedHandle_ != handle) return;
  const int index = children().Index(handle);
  WidgetBase* prev = closestVisibleWidget(index, -1);
  WidgetBase* next = closestVisibleWidget(index, +1);
  if (!prev || !next) return;
  const tessel::Orientation o = Orientation();

  // The wanted position, kept within the neighbours' minimums.
  const Rectangle handleBounds = handle->BoundsPixels();
  const Rectangle prevBounds = prev->BoundsPixels();
  const Rectangle nextBounds = next->BoundsPixels();
  const std::int64_t hw = tessel::IntFrom96DPI(handleWidth_, handle->DPI());
  // The handle's origin moved by the mouse's travel since the press: a handle at 200, pressed at x
  // 3 and now at x 23, is wanted at 220.
  const std::int64_t wanted = mainOrigin(handleBounds, o) + (mainCoord({x, y}, o) - mainCoord(mouseDownPos_, o));
  // prev at 0 with minimum 50, next ending at 600 with minimum 100 and a handle width of 5 allow
  // positions 50 through 495.
  const std::int64_t lower = mainOrigin(prevBounds, o) + mainExtent(widgetMinSize(*prev), o);
  const std::int64_t upper = mainEnd(nextBounds, o) - mainExtent(widgetMinSize(*next), o) - hw;
  const std::int64_t position = wanted < lower ? lower : (wanted >= upper ? upper : wanted);
  Result<void> moved = o == Orientation::Horizontal ? handle->SetXPixels(position) : handle->SetYPixels(position);
  if (!moved) return;

  // Repaint where the handle was, in each neighbour, and the handle itself.
  for (WidgetBase* neighbour : {prev, next}) {
    const std::int64_t shift = mainOrigin(neighbour->BoundsPixels(), o);
    Rectangle old = handleBounds;
    if (o == Orientation::Horizontal)
      old.X -= shift;
    else
      old.Y -= shift;
    const RECT r{static_cast<LONG>(old.X), static_cast<LONG>(old.Y), static_cast<LONG>(old.X + old.Width),
                 static_cast<LONG>(old.Y + old.Height)};
    (void)sysbind::InvalidateRect(neighbour->Handle(), &r, TRUE);
  }
  (void)handle->Invalidate();
}

void Splitter::onHandleMouseUp(splitterHandle* handle) {
  if (draggedHandle_ != handle) return;
  const int index = children().Index(handle);
  WidgetBase* prev = closestVisibleWidget(index, -1);
  WidgetBase* next = closestVisibleWidget(index, +1);
  // The drag ends before the neighbour check, so the handle never stays marked as dragged.
  draggedHandle_ = nullptr;
  handle->SetBackground(sharedNullBrush());
  if (!prev || !next) return;
  prev->invalidateBorderInParent();
  next->invalidateBorderInParent();
  prev->SetSuspended(true);
  next->SetSuspended(true);

  // The neighbours' sizes are where the handle was left.
  const tessel::Orientation o = Orientation();
  const Rectangle handleBounds = handle->BoundsPixels();
  // prev runs from its origin to the handle, next from the handle's end to its own end: prev at 0,
  // a handle at 220 with width 5 and next ending at 600 give 220 and 375.
  layout_->records()->setExplicitSize(handleOf(*prev), mainOrigin(handleBounds, o) - mainOrigin(prev->BoundsPixels(), o));
  layout_->records()->setExplicitSize(handleOf(*next), mainEnd(next->BoundsPixels(), o) - mainEnd(handleBounds, o));

  next->SetSuspended(false);
  (void)next->Invalidate();
  prev->SetSuspended(false);
  (void)prev->Invalidate();
  RequestLayout();
}

// ---- Creation ----

Result<Owned<Splitter>> newSplitter(Window* parent, tessel::Orientation orientation) {
  // layout_ points at the layout before InitWidget runs; if InitWidget fails, the unique_ptr still
  // owns the layout and frees it.
  Owned<Splitter> splitter(new Splitter());
  auto layout = std::make_unique<splitterLayout>(splitter.get());
  splitter->layout_ = layout.get();
  if (Result<void> made = InitWidget(splitter.get(), parent, splitterWindowClass, WS_VISIBLE, WS_EX_CONTROLPARENT);
      !made)
    return made.error();
  // The container base owns the layout from now on.
  (void)splitter->ContainerBase::SetLayout(std::move(layout));
  splitter->SetBackground(sharedNullBrush());
  if (Result<void> oriented = splitter->setOrientation(orientation); !oriented) {
    splitter->Dispose();
    return oriented.error();
  }
  splitter->SetPersistent(true);
  return splitter;
}

}  // namespace tessel
