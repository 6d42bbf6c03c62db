/*
 * Makes the handle windows a splitter puts between its widgets and gives them their behaviour. The
 * factory creates a visible child window of the splitter with a null background. The layout item
 * takes its orientation and width from the parent splitter. While the background is null, the
 * window procedure handles painting and erasing itself, so nothing is drawn over the splitter; any
 * other background goes to the base window procedure.
 */
#include "tessel/splitterhandle.h"

#include "sysbind/oleacc.h"
#include "sysbind/user32.h"
#include "tessel/splitter.h"

namespace tessel {

const std::shared_ptr<Brush>& splitterDragBrush() {
  // Made once, on first use by the user-interface thread; a failure leaves the null brush.
  static const std::shared_ptr<Brush> brush = [] {
    Result<std::shared_ptr<SolidColorBrush>> made = NewSolidColorBrush(sysbind::GetSysColor(COLOR_BTNSHADOW));
    return made ? std::shared_ptr<Brush>(*made) : std::shared_ptr<Brush>(sharedNullBrush());
  }();
  return brush;
}

std::unique_ptr<LayoutItem> splitterHandle::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  // Outside a splitter the item gets the default orientation and width 0, so the handle takes no
  // space along the main axis.
  if (auto* splitter = dynamic_cast<Splitter*>(Parent()))
    return std::make_unique<splitterHandleLayoutItem>(std::move(ctx), splitter->Orientation(), splitter->HandleWidth());
  return std::make_unique<splitterHandleLayoutItem>(std::move(ctx), Orientation{}, 0);
}

LONG splitterHandle::accessibleRole() const { return ROLE_SYSTEM_PANE; }

LRESULT splitterHandle::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hasNullBackground()) {
    switch (msg) {
      case WM_PAINT: {
        // BeginPaint and EndPaint validate the update region without drawing; skipping them would
        // make Windows send WM_PAINT again and again.
        PAINTSTRUCT ps;
        (void)sysbind::BeginPaint(hwnd, &ps);
        (void)sysbind::EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so nothing is drawn.
        return 1;
      default:
        break;
    }
  }
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

Result<Owned<splitterHandle>> newSplitterHandle(Splitter* splitter) {
  if (!splitter) return newError("splitter cannot be nil");
  Owned<splitterHandle> handle(new splitterHandle());
  // Made directly in the splitter's window: the splitter inserts it into its list itself.
  WindowCfg cfg;
  cfg.Window = handle.get();
  cfg.Parent = splitter;
  cfg.ClassName = splitterHandleWindowClass;
  cfg.Style = WS_CHILD | WS_VISIBLE;
  if (Result<void> made = initWindowWithCfg(cfg); !made) return made.error();
  handle->SetBackground(sharedNullBrush());
  // Clears WS_CLIPSIBLINGS from the handle's style; a failure here returns the error even though
  // the window already exists.
  if (Result<void> styled = setAndClearWindowLongBits(handle->Handle(), GWL_STYLE, 0, WS_CLIPSIBLINGS); !styled)
    return styled.error();
  return handle;
}

}  // namespace tessel
