// StatusBar: a widget over the system's status-bar control, divided into
// parts described by StatusBarItems (a width in 96-dpi units, a text, an
// optional icon and a tool tip, a clicked event). The bar shows itself
// exactly while it has at least one item. It takes no space in layouts: the
// main window places it along the bottom of its client area itself.
//
// Ownership. The bar owns its item list; the list owns its items (shared, so
// that callers may keep an item while it is detached). An item refers back
// to its bar without owning it; the list clears that link when the item
// leaves it or the bar goes.
//
// Threads: the user-interface thread only; nothing is locked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tessel/event.h"
#include "tessel/icon.h"
#include "tessel/widget.h"

namespace tessel {

class StatusBar;

inline constexpr wchar_t statusBarWindowClass[] = L"msctls_statusbar32";

class StatusBarItem {
 public:
  StatusBarItem() = default;
  StatusBarItem(const StatusBarItem&) = delete;  // the bar's list refers to the object
  StatusBarItem& operator=(const StatusBarItem&) = delete;

  const std::string& Text() const noexcept { return text_; }
  const std::shared_ptr<tessel::Icon>& Icon() const noexcept { return icon_; }
  // The part's width in 96-dpi units.
  std::int64_t Width() const noexcept { return width_; }
  const std::string& ToolTipText() const noexcept { return toolTipText_; }
  tessel::Event& Clicked() noexcept { return clickedPublisher_.Event(); }
  // The bar the item belongs to, or null while detached.
  StatusBar* Bar() const noexcept { return sb_; }

  // Each setter does nothing for an unchanged value; otherwise it stores the
  // value and, for an attached item, applies it to the control, putting the
  // old value back when that fails.
  Result<void> SetText(std::string text);
  Result<void> SetIcon(std::shared_ptr<tessel::Icon> icon);
  Result<void> SetToolTipText(std::string text);
  // A new width re-divides the whole bar.
  Result<void> SetWidth(std::int64_t width);

 private:
  friend class StatusBar;
  friend class StatusBarItemList;

  // Applies to the control for an attached item (detached: stored only);
  // runs rollback and returns the error when apply fails.
  Result<void> maybeTry(Result<void> (StatusBarItem::*apply)(int index), const std::function<void()>& rollback);
  // Icon, text and tool tip of part index, stopping at the first error.
  Result<void> update(int index);
  Result<void> updateIcon(int index);
  Result<void> updateText(int index);
  Result<void> updateToolTipText(int index);
  void raiseClicked() { clickedPublisher_.Publish(); }

  StatusBar* sb_ = nullptr;
  std::shared_ptr<tessel::Icon> icon_;
  std::string text_;
  std::string toolTipText_;
  std::int64_t width_ = 0;
  EventPublisher clickedPublisher_;
};

// The bar's ordered items; an item's position is its part index.
class StatusBarItemList {
 public:
  explicit StatusBarItemList(StatusBar* sb) : sb_(sb) {}
  StatusBarItemList(const StatusBarItemList&) = delete;
  StatusBarItemList& operator=(const StatusBarItemList&) = delete;
  // Detaches every item.
  ~StatusBarItemList();

  int Len() const noexcept { return static_cast<int>(items_.size()); }
  // The item at the position, or null outside 0..Len()-1.
  std::shared_ptr<StatusBarItem> At(int index) const;
  // The item's position, or -1.
  int Index(const StatusBarItem& item) const noexcept;
  bool Contains(const StatusBarItem& item) const noexcept { return Index(item) >= 0; }

  // The changing operations end with the bar's update, so parts, texts and
  // visibility follow the list. Errors: "index out of range", "item already
  // in a status bar", "item must not be nil".
  Result<void> Add(std::shared_ptr<StatusBarItem> item) { return Insert(Len(), std::move(item)); }
  Result<void> Insert(int index, std::shared_ptr<StatusBarItem> item);
  Result<void> Remove(const StatusBarItem& item);
  Result<void> RemoveAt(int index);
  Result<void> Clear();

 private:
  StatusBar* sb_;
  std::vector<std::shared_ptr<StatusBarItem>> items_;
};

class StatusBar : public WidgetBase {
 public:
  ~StatusBar() override = default;

  StatusBarItemList& Items() noexcept { return *items_; }

  // The window base's SetVisible, then a layout request so the main window
  // re-measures its client area.
  void SetVisible(bool visible) override;
  // The window base's DPI handling, then the parts again (errors dropped).
  void ApplyDPI(int dpi) override;
  // NM_CLICK on a part publishes that item's Clicked.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Flags 0 and ideal size 0 x 0: layouts leave the bar out.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;

  // Parts, then every item's icon, text and tool tip; shows the bar when it
  // has items and hides it otherwise. Stops at the first error.
  Result<void> update();
  // SB_SETPARTS with the running sums of the widths; one item reaches the right
  // border, and no items leave the control its single default part.
  Result<void> updateParts();

 private:
  friend Result<Owned<StatusBar>> NewStatusBar(Window* parent);
  StatusBar() = default;

  std::unique_ptr<StatusBarItemList> items_;
};

// A hidden status bar in parent.
Result<Owned<StatusBar>> NewStatusBar(Window* parent);

}  // namespace tessel
