// ToolBar: a widget over the system's tool-bar control that mirrors an
// action list, like a menu: each visible action is one button at the same
// relative position (the action's indexInObserver), built from its image,
// text, shortcut and state; the tool bar registers itself with each action
// so that changes reach the button. Actions with a submenu open it as a
// drop-down. The bar starts hidden and shows itself with its first button.
//
// Ownership. The tool bar owns its action list (the list holds the actions
// shared) and its image list; Dispose clears the list while the control
// still exists, then destroys the control and the image list.
//
// Threads: the user-interface thread only; nothing is locked.
#pragma once

#include <memory>
#include <string>

#include "tessel/actionlist.h"
#include "tessel/container.h"
#include "tessel/imagelist.h"
#include "tessel/orientation.h"
#include "tessel/widget.h"

namespace tessel {

inline constexpr wchar_t toolBarWindowClass[] = L"ToolbarWindow32";

// How buttons show their action.
enum ToolBarButtonStyle : int {
  ToolBarButtonImageOnly = 0,
  ToolBarButtonTextOnly = 1,
  ToolBarButtonImageBeforeText = 2,
  ToolBarButtonImageAboveText = 3,
};

// The fields of a button that initButtonForAction fills.
struct ToolBarButtonFields {
  BYTE state = 0;
  BYTE style = 0;
  int image = 0;
  std::wstring text;  // empty: the button has no string
};

class ToolBar : public WidgetBase, public ToolBarish, public actionListObserver, public actionChangedHandler {
 public:
  // A clear that failed in Dispose leaves actions behind; none keeps this bar as a handler.
  ~ToolBar() override;

  ActionList& Actions() noexcept { return *actions_; }
  ToolBarButtonStyle ButtonStyle() const noexcept { return buttonStyle_; }
  // The fixed button width in 96-dpi units; 0 lets buttons size to their content.
  int DefaultButtonWidth() const noexcept { return defaultButtonWidth_; }
  tessel::ImageList* ImageList() const noexcept { return imageList_.get(); }
  int MaxTextRows() const noexcept { return maxTextRows_; }
  // Vertical when the window style has CCS_VERT.
  tessel::Orientation Orientation() const;

  // Sets the list on the control (none for text-only buttons) and keeps it either way.
  void SetImageList(std::unique_ptr<tessel::ImageList> list);

  // ---- Window overrides ----
  // A new image list and font for dpi; the buttons' images again.
  void ApplyDPI(int dpi) override;
  // The widget's font handling, then the default button width again.
  void applyFont(tessel::Font* font) override;
  // Clears the actions while the control exists, then the widget and the image list.
  void Dispose() override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;

  // ---- actionListObserver ----
  Result<void> onClearingActions() override;
  Result<void> onInsertedAction(Action& action) override { return insertAction(action, false); }
  Result<void> onRemovingAction(Action& action) override { return removeAction(action, false); }
  // ---- actionChangedHandler ----
  Result<void> onActionChanged(Action& action) override;
  Result<void> onActionVisibleChanged(Action& action) override;

  // The state, style, image index and text of the action's button.
  Result<ToolBarButtonFields> initButtonForAction(Action& action);

 private:
  friend Result<Owned<ToolBar>> NewToolBarWithOrientationAndButtonStyle(Window* parent, tessel::Orientation orientation,
                                                                         ToolBarButtonStyle buttonStyle);
  ToolBar() = default;

  Result<void> insertAction(Action& action, bool visibleChanged);
  Result<void> removeAction(Action& action, bool visibleChanged);
  // The image's index in the image list (made on first use); -1 for none.
  Result<int> imageIndex(const std::shared_ptr<Image>& image);
  // TB_SETBUTTONWIDTH and TB_SETBUTTONSIZE for a fixed button width.
  Result<void> applyDefaultButtonWidth();
  int windowDPI() const;

  std::unique_ptr<tessel::ImageList> imageList_;
  std::unique_ptr<ActionList> actions_;
  int defaultButtonWidth_ = 0;
  int maxTextRows_ = 0;
  ToolBarButtonStyle buttonStyle_ = ToolBarButtonImageOnly;
};

// A hidden tool bar in parent.
Result<Owned<ToolBar>> NewToolBarWithOrientationAndButtonStyle(Window* parent, tessel::Orientation orientation,
                                                                ToolBarButtonStyle buttonStyle);
// A horizontal tool bar of image-only buttons.
Result<Owned<ToolBar>> NewToolBar(Window* parent);

}  // namespace tessel
