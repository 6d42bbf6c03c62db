#include "tessel/windowbase.h"

#include "sysbind/user32.h"
#include "tessel/container.h"
#include "tessel/dpi.h"
#include "tessel/form.h"
#include "tessel/layoutperformer.h"
#include "tessel/lasterror.h"
#include "tessel/widget.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtree.h"

namespace tessel {

namespace {

Rectangle rectangleFromRECT(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

WindowBase::~WindowBase() {
  // An object deleted while still bound: release the native window so the
  // registry never points to a dead object. Owned<T> disposes before this.
  if (Handle()) WindowBase::Dispose();
}

// ---- Identity ----

Form* WindowBase::Form() {
  if (form_) return form_;
  if (auto* form = dynamic_cast<tessel::Form*>(this)) return form_ = form;
  // A widget's form is found by climbing its containers.
  auto* widget = dynamic_cast<Widget*>(this);
  Container* container = widget ? widget->Parent() : nullptr;
  while (container) {
    if (auto* form = dynamic_cast<tessel::Form*>(container)) return form_ = form;
    auto* containerWidget = dynamic_cast<Widget*>(container);
    container = containerWidget ? containerWidget->Parent() : nullptr;
  }
  // A container at the top that is no widget's parent (a form's client area
  // before the form adopts it): the form is the root of the native window chain.
  return form_ = widget ? ancestor(*widget) : nullptr;
}

int WindowBase::DPI() const { return static_cast<int>(sysbind::GetDpiForWindow(Handle())); }

// ---- Geometry ----

Rectangle WindowBase::BoundsPixels() const {
  RECT r{};
  if (!sysbind::GetWindowRect(Handle(), &r)) {
    (void)lastError("GetWindowRect");
    return {};
  }
  return rectangleFromRECT(r);
}

Result<void> WindowBase::SetBoundsPixels(Rectangle b) {
  if (!sysbind::MoveWindow(Handle(), static_cast<int>(b.X), static_cast<int>(b.Y), static_cast<int>(b.Width),
                           static_cast<int>(b.Height), TRUE))
    return lastError("MoveWindow");
  return Ok();
}

Rectangle WindowBase::ClientBoundsPixels() const {
  RECT r{};
  if (!sysbind::GetClientRect(Handle(), &r)) {
    (void)lastError("GetClientRect");
    return {};
  }
  return rectangleFromRECT(r);
}

Size WindowBase::SizePixels() const { return BoundsPixels().Size(); }

Size WindowBase::Size() const { return SizeTo96DPI(SizePixels()); }

Result<void> WindowBase::SetSizePixels(tessel::Size size) {
  Rectangle b = BoundsPixels();
  b.Width = size.Width;
  b.Height = size.Height;
  return SetBoundsPixels(b);
}

Result<void> WindowBase::SetXPixels(std::int64_t x) {
  Rectangle b = BoundsPixels();
  b.X = x;
  return SetBoundsPixels(b);
}

Result<void> WindowBase::SetYPixels(std::int64_t y) {
  Rectangle b = BoundsPixels();
  b.Y = y;
  return SetBoundsPixels(b);
}

Result<void> WindowBase::SetWidthPixels(std::int64_t width) {
  Rectangle b = BoundsPixels();
  b.Width = width;
  return SetBoundsPixels(b);
}

Result<void> WindowBase::SetHeightPixels(std::int64_t height) {
  Rectangle b = BoundsPixels();
  b.Height = height;
  return SetBoundsPixels(b);
}

Result<void> WindowBase::SetWidth(std::int64_t width) { return SetWidthPixels(IntFrom96DPI(width)); }

Result<void> WindowBase::SetHeight(std::int64_t height) { return SetHeightPixels(IntFrom96DPI(height)); }

Size WindowBase::sizeFromClientSizePixels(tessel::Size clientSize) const {
  const tessel::Size window = SizePixels();
  const tessel::Size client = ClientBoundsPixels().Size();
  return {clientSize.Width + window.Width - client.Width, clientSize.Height + window.Height - client.Height};
}

Size WindowBase::clientSizeFromSizePixels(tessel::Size size) const {
  const tessel::Size window = SizePixels();
  const tessel::Size client = ClientBoundsPixels().Size();
  return {size.Width + client.Width - window.Width, size.Height + client.Height - window.Height};
}

Size WindowBase::MinSizePixels() const { return SizeFrom96DPI(minSize96dpi_); }

Size WindowBase::MaxSizePixels() const { return SizeFrom96DPI(maxSize96dpi_); }

Result<void> WindowBase::SetMinMaxSize(tessel::Size min, tessel::Size max) {
  if (min.Width < 0 || min.Height < 0) return newError("min must be positive");
  if ((max.Width > 0 && max.Width < min.Width) || (max.Height > 0 && max.Height < min.Height))
    return newError("max must be greater as or equal to min");
  minSize96dpi_ = min;
  maxSize96dpi_ = max;
  return Ok();
}

std::int64_t WindowBase::IntFrom96DPI(std::int64_t value) const { return tessel::IntFrom96DPI(value, DPI()); }
std::int64_t WindowBase::IntTo96DPI(std::int64_t value) const { return tessel::IntTo96DPI(value, DPI()); }
Size WindowBase::SizeFrom96DPI(tessel::Size size) const { return tessel::SizeFrom96DPI(size, DPI()); }
Size WindowBase::SizeTo96DPI(tessel::Size size) const { return tessel::SizeTo96DPI(size, DPI()); }

// ---- State ----

bool WindowBase::Visible() const { return sysbind::IsWindowVisible(Handle()); }

void WindowBase::SetVisible(bool visible) {
  const bool wasVisible = Visible();
  (void)sysbind::ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
  visible_ = visible;

  // Everybody below hears about it, whether or not anything changed; a
  // handler may delete this window.
  const std::weak_ptr<const void> alive = watchLifetime();
  visitDescendants(*this, [](Window& window) {
    window.AsWindowBase()->publishVisibleChanged();
    return true;
  });
  if (alive.expired() || wasVisible == visible) return;

  if (auto* widget = dynamic_cast<WidgetBase*>(this)) {
    widget->invalidateBorderInParent();
    widget->RequestLayout();
  }
  publishVisibleChanged();
}

void WindowBase::SetEnabled(bool enabled) {
  enabled_ = enabled;
  applyEnabled(Enabled());
  if (auto* widget = dynamic_cast<WidgetBase*>(this)) widget->invalidateBorderInParent();
  enabledChangedPublisher_.Publish();
}

void WindowBase::applyEnabled(bool enabled) {
  (void)sysbind::EnableWindow(Handle(), enabled);
  (void)sysbind::UpdateWindow(Handle());
}

bool WindowBase::Focused() const { return Handle() && sysbind::GetFocus() == Handle(); }

Result<void> WindowBase::SetFocus() {
  // A null result also means "no window had the focus before": what counts
  // is whether the focus is here now.
  if (!sysbind::SetFocus(Handle()) && sysbind::GetFocus() != Handle()) return lastError("SetFocus");
  return Ok();
}

void WindowBase::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  if (visible_) (void)sysbind::SendMessage(Handle(), WM_SETREDRAW, suspended ? FALSE : TRUE, 0);
  suspended_ = suspended;
  if (!suspended && visible_) {
    (void)Invalidate();
    RequestLayout();
  }
}

Result<void> WindowBase::Invalidate() {
  if (!sysbind::InvalidateRect(Handle(), nullptr, TRUE)) return newError("InvalidateRect failed");
  return Ok();
}

void WindowBase::ApplySysColors() { (void)Invalidate(); }

Point WindowBase::ContextMenuLocation() const {
  RECT r{};
  if (!sysbind::GetWindowRect(Handle(), &r)) return {};
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// ---- Cross-thread ----

void WindowBase::Synchronize(std::function<void()> f) {
  // A window never bound, or disposed of, has nothing to run it against: f,
  // and whatever it holds (a promise a worker waits on), goes at once.
  const HWND hwnd = Handle();
  if (!group_ || !hwnd) return;
  (void)group_->Synchronize(std::move(f), reinterpret_cast<WindowHandle>(hwnd));
}

void WindowBase::synchronizeLayout(formLayoutResult result) {
  if (!group_ || !Handle()) return;
  (void)group_->synchronizeLayout(std::move(result));
}

// ---- Disposal ----

void WindowBase::Dispose() {
  // Steps that run on every call: each tolerates a second run.
  for (const std::unique_ptr<Disposable>& disposable : disposables_) disposable->Dispose();
  if (background_) background_->detachWindow(*this);

  // Once per binding: the native window and the group reference.
  const HWND hwnd = Handle();
  if (hwnd) {
    disposingPublisher_.Publish();
    hWnd_.store(nullptr, std::memory_order_release);
    // Calls queued for this window would run against it once it is gone.
    if (group_) group_->closeWindow(reinterpret_cast<WindowHandle>(hwnd));
    // Still registered: the native window is not being destroyed yet; its
    // WM_DESTROY re-enters here and finds the handle gone.
    if (windowRegistry::Find(hwnd) == this) (void)sysbind::DestroyWindow(hwnd);
  }

  if (contextMenu_) {
    contextMenu_->Dispose();
    contextMenu_.reset();
  }
  if (shortcutActions_) (void)shortcutActions_->Clear();
  // Properties held elsewhere (another property's source, an action's
  // condition) must not reach into a window that is gone: they turn inert
  // and stop following their sources.
  properties_.OwnerGone();

  if (hwnd && group_) group_->Done();
}

}  // namespace tessel
