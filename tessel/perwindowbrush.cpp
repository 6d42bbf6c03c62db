#include "tessel/perwindowbrush.h"

#include <algorithm>

#include "tessel/bitmap.h"
#include "tessel/canvas.h"

namespace tessel {

perWindowBrush::~perWindowBrush() {
  // Windows detach before they go; a brush that goes first leaves no handler behind.
  for (auto& [window, info] : wb2info_) window->brushAreaChanged().Detach(info.SizeChangedHandle);
}

void perWindowBrush::Dispose() {
  for (auto& [window, info] : wb2info_) info.Delegate.reset();
  brushBase::Dispose();
}

void perWindowBrush::attachWindow(BrushUser& window) {
  brushBase::attachWindow(window);
  if (wb2info_.contains(&window)) return;
  // A new size needs a new picture: drop the delegate, the next paint draws one.
  const int handle = window.brushAreaChanged().Attach([this, user = &window] {
    if (auto found = wb2info_.find(user); found != wb2info_.end()) found->second.Delegate.reset();
  });
  wb2info_.emplace(&window, windowBrushInfo{handle, nullptr});
}

void perWindowBrush::detachWindow(BrushUser& window) {
  if (auto found = wb2info_.find(&window); found != wb2info_.end()) {
    window.brushAreaChanged().Detach(found->second.SizeChangedHandle);
    wb2info_.erase(found);
  }
  brushBase::detachWindow(window);
}

const windowBrushInfo* perWindowBrush::infoForWindow(const BrushUser& window) const {
  auto found = wb2info_.find(const_cast<BrushUser*>(&window));
  return found == wb2info_.end() ? nullptr : &found->second;
}

Result<std::shared_ptr<BitmapBrush>> perWindowBrush::delegateForWindow(BrushUser& window) {
  auto found = wb2info_.find(&window);
  if (found == wb2info_.end()) return newError("window not attached");
  windowBrushInfo& info = found->second;
  if (info.Delegate) return info.Delegate;

  // An empty area still gets a one-pixel picture, so that a later paint has a brush.
  Size area = window.brushAreaPixels();
  area = {std::max<std::int64_t>(area.Width, 1), std::max<std::int64_t>(area.Height, 1)};
  auto bitmap = newBitmap(area, false, window.brushAreaDPI());
  if (!bitmap) return bitmap.error();
  {
    auto canvas = NewCanvasFromImage(**bitmap);
    if (!canvas) return canvas.error();
    if (auto drawn = drawForArea(*canvas, area); !drawn) return drawn.error();
  }
  auto delegate = NewBitmapBrush(std::move(*bitmap));
  if (!delegate) return delegate.error();
  info.Delegate = std::move(*delegate);
  return info.Delegate;
}

}  // namespace tessel
