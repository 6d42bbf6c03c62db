// The thin window between two neighbouring widgets of a splitter. It paints
// nothing while idle (the splitter's background shows through) and the shared
// shadow brush while dragged; the splitter listens to its mouse events.
//
// Ownership: made and owned by its splitter, which disposes of it when the
// widget it separates leaves. Threads: the user-interface thread only.
#pragma once

#include <memory>

#include "tessel/brush.h"
#include "tessel/widget.h"

namespace tessel {

class Splitter;

inline constexpr wchar_t splitterHandleWindowClass[] = L"\\o/ Tessel_SplitterHandle_Class \\o/";

class splitterHandle : public WidgetBase {
 public:
  ~splitterHandle() override = default;

  // Takes orientation and width from the parent splitter (0 and 0 outside one).
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  // Idle (null background): validates paints and skips erasing; dragged: the window base paints.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A pane with no name.
  LONG accessibleRole() const override;

 private:
  friend Result<Owned<splitterHandle>> newSplitterHandle(Splitter* splitter);
  splitterHandle() = default;
};

// A handle window in the splitter's window (not yet in its list); error "splitter cannot be nil".
Result<Owned<splitterHandle>> newSplitterHandle(Splitter* splitter);

// The shadow-coloured brush of a dragged handle, shared by all splitters.
const std::shared_ptr<Brush>& splitterDragBrush();

}  // namespace tessel
