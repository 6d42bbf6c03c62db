// The status bar: parts from the items' widths, per-part icon, text and tool
// tip, visibility from the item count, and part clicks.
#include "tessel/statusbar.h"

#include <commctrl.h>

#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/dpi.h"
#include "tessel/error.h"
#include "tessel/layoutitem.h"
#include "tessel/statusbarparts.h"

namespace tessel {

namespace {

// The bar's item in a pass: no flags and no size, so layouts leave it out.
class statusBarLayoutItem : public LayoutItemBase, public IdealSizer {
 public:
  using LayoutItemBase::LayoutItemBase;
  tessel::LayoutFlags LayoutFlags() const override { return 0; }
  tessel::Size IdealSize() const override { return {}; }
  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
};

}  // namespace

// ---- StatusBar ----

Result<Owned<StatusBar>> NewStatusBar(Window* parent) {
  // The constructor is private; NewStatusBar is its friend.
  Owned<StatusBar> bar(new StatusBar());
  // If the control cannot be made, the error is returned and items_ is never created.
  if (Result<void> made = InitWidget(bar.get(), parent, statusBarWindowClass, SBARS_SIZEGRIP | SBARS_TOOLTIPS, 0); !made)
    return made.error();
  // items_ stays null until the control exists, so WndProc must check it for notifications that
  // arrive during InitWidget.
  bar->items_ = std::make_unique<StatusBarItemList>(bar.get());
  return bar;
}

Result<void> StatusBar::updateParts() {
  // The DPI is read from the window on every call, so the edges follow the monitor the bar is on
  // now.
  const int dpi = static_cast<int>(sysbind::GetDpiForWindow(Handle()));
  std::vector<std::int64_t> widths;
  for (int i = 0; i < items_->Len(); ++i) widths.push_back(items_->At(i)->Width());
  // Example: widths 100 and 50 at 144 dpi give edges 150 and 225; a single item gives -1.
  std::vector<int> edges = statusBarPartEdges(widths, dpi);
  // The control refuses zero parts; an empty (hidden) bar keeps its one default part.
  if (edges.empty()) edges.push_back(-1);
  // SB_SETPARTS answers zero on failure; the count goes in wParam and the array of right edges in
  // lParam.
  if (sysbind::SendMessage(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())) == 0)
    return newError("SB_SETPARTS");
  return Ok();
}

Result<void> StatusBar::update() {
  // Parts come first, because the per-part messages below address indices that exist only once the
  // control has one part per item.
  if (Result<void> parts = updateParts(); !parts) return parts;
  for (int i = 0; i < items_->Len(); ++i)
    if (Result<void> done = items_->At(i)->update(i); !done) return done;
  // Called even when the visibility is unchanged, so a layout request follows every update.
  SetVisible(items_->Len() > 0);
  return Ok();
}

void StatusBar::SetVisible(bool visible) {
  WindowBase::SetVisible(visible);
  // Showing or hiding the bar changes the client area the main window lays out, so a layout
  // request follows.
  RequestLayout();
}

void StatusBar::ApplyDPI(int dpi) {
  // Part edges are pixels and icon handles are chosen per DPI, so both are rebuilt at the new DPI.
  WidgetBase::ApplyDPI(dpi);
  // The control keeps whatever it accepted.
  (void)update();
}

LRESULT StatusBar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && items_) {
    // NMMOUSE begins with an NMHDR, so the same lParam is read as the header first and as NMMOUSE
    // once the code is known.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == static_cast<UINT>(NM_CLICK)) {
      const DWORD_PTR index = reinterpret_cast<const NMMOUSE*>(lParam)->dwItemSpec;
      // An index outside the list is ignored; an empty bar still has its one default part, index
      // 0.
      if (index < static_cast<DWORD_PTR>(items_->Len())) items_->At(static_cast<int>(index))->raiseClicked();
    }
  }
  // Every message, a handled click included, still goes on to the base window procedure.
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

std::unique_ptr<LayoutItem> StatusBar::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  return std::make_unique<statusBarLayoutItem>(std::move(ctx));
}

// ---- StatusBarItem ----

Result<void> StatusBarItem::maybeTry(Result<void> (StatusBarItem::*apply)(int index),
                                     const std::function<void()>& rollback) {
  // A detached item applies its values when it joins a bar.
  if (!sb_) return Ok();
  // The part index is looked up at each call because inserts and removals before the item shift
  // its position.
  if (Result<void> done = (this->*apply)(sb_->Items().Index(*this)); !done) {
    rollback();
    return done;
  }
  return Ok();
}

Result<void> StatusBarItem::update(int index) {
  // Icon, then text, then tool tip: a failure leaves the later ones as they were.
  if (Result<void> done = updateIcon(index); !done) return done;
  if (Result<void> done = updateText(index); !done) return done;
  return updateToolTipText(index);
}

Result<void> StatusBarItem::updateIcon(int index) {
  // With no icon, or one whose handle cannot be made at this DPI, a null handle is sent and the
  // part shows no icon.
  HICON handle = nullptr;
  if (icon_)
    if (Result<HICON> made = icon_->handleForDPIWithError(static_cast<int>(sysbind::GetDpiForWindow(sb_->Handle()))))
      handle = *made;
  if (sysbind::SendMessage(sb_->Handle(), SB_SETICON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(handle)) == 0)
    return newError("SB_SETICON");
  return Ok();
}

Result<void> StatusBarItem::updateText(int index) {
  // The string is converted to UTF-16 for the wide message and must stay alive until SendMessage
  // returns.
  const std::wstring text = sysbind::ToUtf16(text_);
  // Part index in the low byte, drawing type 0 in the high byte.
  if (sysbind::SendMessage(sb_->Handle(), SB_SETTEXTW, static_cast<WPARAM>(index & 0xFF),
                           reinterpret_cast<LPARAM>(text.c_str())) == 0)
    return newError("SB_SETTEXT");
  return Ok();
}

Result<void> StatusBarItem::updateToolTipText(int index) {
  const std::wstring text = sysbind::ToUtf16(toolTipText_);
  // The control answers nothing useful here.
  (void)sysbind::SendMessage(sb_->Handle(), SB_SETTIPTEXTW, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(text.c_str()));
  return Ok();
}

Result<void> StatusBarItem::SetToolTipText(std::string text) {
  if (text == toolTipText_) return Ok();
  // The old value is kept so that the rollback can restore it; the lambda captures it by
  // reference, which is valid because maybeTry runs it before returning.
  std::string old = std::exchange(toolTipText_, std::move(text));
  return maybeTry(&StatusBarItem::updateToolTipText, [&] { toolTipText_ = std::move(old); });
}

Result<void> StatusBarItem::SetText(std::string text) {
  if (text == text_) return Ok();
  std::string old = std::exchange(text_, std::move(text));
  return maybeTry(&StatusBarItem::updateText, [&] { text_ = std::move(old); });
}

Result<void> StatusBarItem::SetIcon(std::shared_ptr<tessel::Icon> icon) {
  // Compares pointer identity, so a different Icon object with the same picture still counts as a
  // change.
  if (icon == icon_) return Ok();
  std::shared_ptr<tessel::Icon> old = std::exchange(icon_, std::move(icon));
  return maybeTry(&StatusBarItem::updateIcon, [&] { icon_ = std::move(old); });
}

Result<void> StatusBarItem::SetWidth(std::int64_t width) {
  if (width == width_) return Ok();
  const std::int64_t old = std::exchange(width_, width);
  if (!sb_) return Ok();
  // The width changes every edge after this part, so the whole bar is updated rather than this
  // part alone.
  if (Result<void> done = sb_->update(); !done) {
    width_ = old;
    (void)sb_->update();
    return done;
  }
  return Ok();
}

// ---- StatusBarItemList ----

StatusBarItemList::~StatusBarItemList() {
  // Items kept alive elsewhere through their shared pointers then report no bar, and their setters
  // only store values.
  for (auto& item : items_) item->sb_ = nullptr;
}

std::shared_ptr<StatusBarItem> StatusBarItemList::At(int index) const {
  if (index < 0 || index >= Len()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

// Linear search by address: position is identity within the list.
int StatusBarItemList::Index(const StatusBarItem& item) const noexcept {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return static_cast<int>(i);
  return -1;
}

Result<void> StatusBarItemList::Insert(int index, std::shared_ptr<StatusBarItem> item) {
  if (!item) return newError("item must not be nil");
  // An index equal to Len() appends.
  if (index < 0 || index > Len()) return newError("index out of range");
  // This refuses an item already in this same bar as well, so an item appears at most once.
  if (item->sb_) return newError("item already in a status bar");
  items_.insert(items_.begin() + index, item);
  // The item stays inserted and linked even when the update below fails.
  item->sb_ = sb_;
  return sb_->update();
}

Result<void> StatusBarItemList::RemoveAt(int index) {
  if (index < 0 || index >= Len()) return newError("index out of range");
  // The link is cleared before the erase, because the erase may drop the last reference to the
  // item.
  items_[static_cast<std::size_t>(index)]->sb_ = nullptr;
  items_.erase(items_.begin() + index);
  return sb_->update();
}

Result<void> StatusBarItemList::Remove(const StatusBarItem& item) {
  const int index = Index(item);
  // Removing an item that is not in the list succeeds and does nothing.
  if (index < 0) return Ok();
  return RemoveAt(index);
}

Result<void> StatusBarItemList::Clear() {
  // Every item is detached before the vector releases its references.
  for (auto& item : items_) item->sb_ = nullptr;
  items_.clear();
  return sb_->update();
}

}  // namespace tessel
