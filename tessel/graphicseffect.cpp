/*
 * Holds the three process-wide effect settings as plain pointers, and keeps each widget's ordered
 * list of effects while telling the list's observer of each insertion. Add is Insert at the end,
 * so both share Insert's range check and observer rollback.
 */
#include "tessel/graphicseffect.h"

#include <algorithm>

namespace tessel {

namespace {
// The three settings; the user-interface thread only.
WidgetGraphicsEffect* focusedEffect = nullptr;
WidgetGraphicsEffect* activeEffect = nullptr;
WidgetGraphicsEffect* spareEffect = nullptr;
}  // namespace

WidgetGraphicsEffect* focusedWidgetEffect() noexcept { return focusedEffect; }
WidgetGraphicsEffect* activeWidgetEffect() noexcept { return activeEffect; }
WidgetGraphicsEffect* spareWidgetEffect() noexcept { return spareEffect; }
void setFocusedWidgetEffect(WidgetGraphicsEffect* effect) noexcept { focusedEffect = effect; }
void setActiveWidgetEffect(WidgetGraphicsEffect* effect) noexcept { activeEffect = effect; }
void setSpareWidgetEffect(WidgetGraphicsEffect* effect) noexcept { spareEffect = effect; }
bool anyWidgetEffectSet() noexcept { return focusedEffect || activeEffect || spareEffect; }

Result<void> WidgetGraphicsEffectList::Add(WidgetGraphicsEffect* effect) {
  if (!effect) return newError("effect == nil");
  return Insert(Len(), effect);
}

Result<void> WidgetGraphicsEffectList::Insert(int index, WidgetGraphicsEffect* effect) {
  if (!effect) return newError("effect == nil");
  if (index < 0 || index > Len()) return newError("index out of range");
  items_.insert(items_.begin() + index, effect);
  if (observer_)
    if (Result<void> told = observer_->onInsertedGraphicsEffect(index, effect); !told) {
      items_.erase(items_.begin() + index);
      return told;
    }
  return Ok();
}

bool WidgetGraphicsEffectList::Contains(const WidgetGraphicsEffect* effect) const noexcept {
  // Compares pointers only; Add and Insert reject null, so Contains(nullptr) is false.
  return std::find(items_.begin(), items_.end(), effect) != items_.end();
}

}  // namespace tessel
