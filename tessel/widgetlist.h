// An ordered list of a container's child widgets that tells an observer
// before and after every insertion and removal, so that the container can
// re-parent the native window and ask for a new layout. Platform-neutral: a
// template over the widget type (WidgetBase in the toolkit, widget.h; small
// fakes in the native tests).
//
// Ownership: the list holds plain pointers and owns neither the widgets nor
// the observer. A widget leaves its list when it is disposed of, so the list
// never holds a disposed widget.
//
// Threads: the user-interface thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tessel/result.h"

namespace tessel {

// Told about every change of a widget list. Returning an error from an
// "-ing" operation refuses the change; from an "-ed" one it undoes it.
template <typename W>
class BasicWidgetListObserver {
 public:
  // Clearing is part of the interface but no list operation calls it.
  virtual Result<void> onClearingWidgets() = 0;
  virtual Result<void> onClearedWidgets() = 0;
  virtual Result<void> onInsertingWidget(int index, W* widget) = 0;
  virtual Result<void> onInsertedWidget(int index, W* widget) = 0;
  virtual Result<void> onRemovingWidget(int index, W* widget) = 0;
  virtual Result<void> onRemovedWidget(int index, W* widget) = 0;

 protected:
  ~BasicWidgetListObserver() = default;
};

// W must offer forgetCachedForm(): a widget taken out of a list forgets the
// form it was found in.
template <typename W>
class BasicWidgetList {
 public:
  using Observer = BasicWidgetListObserver<W>;

  explicit BasicWidgetList(Observer* observer = nullptr) noexcept : observer_(observer) {}
  BasicWidgetList(const BasicWidgetList&) = delete;
  BasicWidgetList& operator=(const BasicWidgetList&) = delete;

  Observer* observer() const noexcept { return observer_; }
  // Replaces the observer (a form observes its client composite's list).
  void setObserver(Observer* observer) noexcept { observer_ = observer; }

  // The position of the widget, or -1.
  int Index(const W* widget) const noexcept {
    auto found = std::find(items_.begin(), items_.end(), widget);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
  }
  bool Contains(const W* widget) const noexcept { return Index(widget) >= 0; }
  int Len() const noexcept { return static_cast<int>(items_.size()); }
  // The widget at a position in 0..Len()-1.
  W* At(int index) const { return items_[static_cast<std::size_t>(index)]; }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

  // Inserts at index (0..Len()); the observer may refuse or undo it.
  Result<void> Insert(int index, W* widget) {
    if (!widget) return newError("widget must not be nil");
    if (Contains(widget)) return newError("cannot insert same widget multiple times");
    if (index < 0 || index > Len()) return newError("index out of range");
    // Ask, insert, tell; a refusal after the fact takes the entry out again.
    if (observer_)
      if (Result<void> asked = observer_->onInsertingWidget(index, widget); !asked) return asked;
    insertIntoSlice(index, widget);
    if (observer_)
      if (Result<void> told = observer_->onInsertedWidget(index, widget); !told) {
        eraseWidget(widget);
        return told;
      }
    return Ok();
  }

  // Appends at the end.
  Result<void> Add(W* widget) { return Insert(Len(), widget); }

  // Removes the widget; one that is not in the list is no error.
  Result<void> Remove(W* widget) {
    int index = Index(widget);
    if (index < 0) return Ok();
    return RemoveAt(index);
  }

  // Removes the widget at index (0..Len()-1); the observer may refuse or undo it.
  Result<void> RemoveAt(int index) {
    if (index < 0 || index >= Len()) return newError("index out of range");
    W* widget = At(index);
    // A removal of this widget is already running further up the call chain.
    if (widget == widgetInRemoval_) return Ok();
    RemovalScope scope(widgetInRemoval_, widget);
    // Ask, remove, tell; a refusal after the fact puts the entry back.
    if (observer_)
      if (Result<void> asked = observer_->onRemovingWidget(index, widget); !asked) return asked;
    eraseWidget(widget);
    if (observer_)
      if (Result<void> told = observer_->onRemovedWidget(index, widget); !told) {
        if (!Contains(widget)) insertIntoSlice(std::min(index, Len()), widget);
        return told;
      }
    widget->forgetCachedForm();
    return Ok();
  }

  // The bare insertion, without the observer; index is clamped to 0..Len().
  void insertIntoSlice(int index, W* widget) {
    index = std::clamp(index, 0, Len());
    items_.insert(items_.begin() + index, widget);
  }

  // The widget whose removal is under way, or null.
  W* widgetInRemoval() const noexcept { return widgetInRemoval_; }

 private:
  // Marks a removal for its duration and restores the previous mark after,
  // so a nested removal of another widget does not clear an outer one.
  class RemovalScope {
   public:
    RemovalScope(W*& slot, W* widget) noexcept : slot_(slot), previous_(std::exchange(slot, widget)) {}
    ~RemovalScope() { slot_ = previous_; }
    RemovalScope(const RemovalScope&) = delete;
    RemovalScope& operator=(const RemovalScope&) = delete;

   private:
    W*& slot_;
    W* previous_;
  };

  void eraseWidget(W* widget) {
    auto found = std::find(items_.begin(), items_.end(), widget);
    if (found != items_.end()) items_.erase(found);
  }

  std::vector<W*> items_;
  Observer* observer_ = nullptr;
  W* widgetInRemoval_ = nullptr;
};

}  // namespace tessel
