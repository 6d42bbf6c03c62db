// Graphics effects: decorations a container paints around a child widget
// (a focus frame, a border for editable fields), and each widget's list of
// them. Three process-wide settings name the effects in use; all are none in
// this program, so containers paint nothing of their own.
//
// Ownership: effects are shared objects (the settings hold them); a widget's
// list refers to them without owning them. Threads: the user-interface thread only.
#pragma once

#include <vector>

#include "tessel/result.h"

namespace tessel {

class Canvas;
class Widget;

class WidgetGraphicsEffect {
 public:
  virtual ~WidgetGraphicsEffect() = default;
  // Paints around widget on its parent's canvas.
  virtual Result<void> Draw(Widget& widget, Canvas& canvas) = 0;
};

// Painted around the widget that holds the keyboard focus.
WidgetGraphicsEffect* focusedWidgetEffect() noexcept;
// Painted around every enabled, visible, editable child.
WidgetGraphicsEffect* activeWidgetEffect() noexcept;
// Counted like the others; added by no widget.
WidgetGraphicsEffect* spareWidgetEffect() noexcept;
void setFocusedWidgetEffect(WidgetGraphicsEffect* effect) noexcept;
void setActiveWidgetEffect(WidgetGraphicsEffect* effect) noexcept;
void setSpareWidgetEffect(WidgetGraphicsEffect* effect) noexcept;
// Whether any of the three settings is set.
bool anyWidgetEffectSet() noexcept;

class WidgetGraphicsEffectListObserver {
 public:
  virtual Result<void> onInsertedGraphicsEffect(int index, WidgetGraphicsEffect* effect) = 0;
  virtual Result<void> onRemovedGraphicsEffect(int index, WidgetGraphicsEffect* effect) = 0;
  virtual Result<void> onClearedGraphicsEffects() = 0;

 protected:
  ~WidgetGraphicsEffectListObserver() = default;
};

class WidgetGraphicsEffectList {
 public:
  explicit WidgetGraphicsEffectList(WidgetGraphicsEffectListObserver* observer) noexcept : observer_(observer) {}

  // Appends; error "effect == nil" for none.
  Result<void> Add(WidgetGraphicsEffect* effect);
  // Inserts at index (0..Len()); an observer's refusal takes it out again.
  Result<void> Insert(int index, WidgetGraphicsEffect* effect);
  int Len() const noexcept { return static_cast<int>(items_.size()); }
  WidgetGraphicsEffect* At(int index) const { return items_[static_cast<std::size_t>(index)]; }
  bool Contains(const WidgetGraphicsEffect* effect) const noexcept;
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

 private:
  std::vector<WidgetGraphicsEffect*> items_;
  WidgetGraphicsEffectListObserver* observer_;
};

}  // namespace tessel
