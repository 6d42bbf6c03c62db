// FormBase: set-up, showing, running, geometry, the icon and closing.
#include "tessel/formbase.h"

#include <algorithm>
#include <cmath>

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/applylayoutresults.h"
#include "tessel/iconcache.h"
#include "tessel/lasterror.h"
#include "tessel/layoutitemtree.h"
#include "tessel/layoutpass.h"
#include "tessel/onexit.h"
#include "tessel/property.h"
#include "tessel/registeredmessages.h"
#include "tessel/startuptrace.h"
#include "tessel/windowgroup.h"
#include "tessel/windowstate.h"
#include "tessel/windowtext.h"
#include "tessel/windowtree.h"
#include "tessel/winversion.h"

namespace tessel {

namespace {

// The image a property value stands for, as an image value; error for a flag or a binding source.
Result<ImageValue> imageValueOf(const PropertyValue& value) {
  struct Convert {
    Result<ImageValue> operator()(std::monostate) const { return ImageValue{}; }
    Result<ImageValue> operator()(const std::shared_ptr<Image>& image) const { return ImageValue{image}; }
    Result<ImageValue> operator()(const std::string& name) const { return ImageValue{name}; }
    Result<ImageValue> operator()(std::int64_t id) const { return ImageValue{id}; }
    Result<ImageValue> operator()(bool) const { return newError("Icon: a bool is no image"); }
    Result<ImageValue> operator()(const std::shared_ptr<Expression>&) const {
      return newError("Icon: an expression is no image");
    }
  };
  return std::visit(Convert{}, value);
}

// The larger of two sizes in each dimension.
Size atLeast(Size size, Size minimum) {
  return {std::max(size.Width, minimum.Width), std::max(size.Height, minimum.Height)};
}

// The border strips of every widget of a form, where their parents paint effects.
void invalidateWidgetBorders(Window& form) {
  visitDescendants(form, [](Window& window) {
    if (auto* widget = dynamic_cast<WidgetBase*>(&window)) widget->invalidateBorderInParent();
    return true;
  });
}

// The DPI at which an image of the given height fills a system icon metric.
int iconDPI(int metricPixels, std::int64_t imageHeight) {
  return static_cast<int>(std::lround(static_cast<double>(metricPixels) / static_cast<double>(imageHeight) * 96.0));
}

}  // namespace

FormBase::~FormBase() {
  // Deleted without Owned<T>: the form's own disposal still runs, and the
  // window group never keeps it as the active form.
  if (Handle()) FormBase::Dispose();
  if (WindowGroup* g = group(); g && g->ActiveForm() == static_cast<tessel::Form*>(this)) g->SetActiveForm(nullptr);
  // The composite outlives this object's observer part only by a moment;
  // it must not report to a destroyed form meanwhile.
  if (clientComposite_) clientComposite_->Children()->setObserver(clientComposite_.get());
}

// ---- Set-up ----

Result<void> FormBase::init() {
  // The client composite: a child of the form that holds its children.
  Result<Owned<Composite>> composite = NewComposite(this);
  if (!composite) return composite.error();
  clientComposite_ = std::move(*composite);
  clientComposite_->SetName("clientComposite");
  clientComposite_->SetBackground(nullptr);
  clientComposite_->Children()->setObserver(this);
  TraceStartupStep("client composite");

  registerFormProperties();

  // The taskbar announces the button from explorer, which may run at a lower integrity level.
  if (isWindows7OrLater(sysbind::GetVersion()))
    (void)sysbind::ChangeWindowMessageFilterEx(Handle(), taskbarButtonCreatedMessage(), MSGFLT_ALLOW, nullptr);

  // The layout performer starts with the first layout (startLayout): a
  // hidden form hands none over, so its thread would only wait until the show.
  return Ok();
}

void FormBase::registerFormProperties() {
  MustRegisterProperty("Icon", NewProperty([this] { return PropertyValue{icon_}; },
                                           [this](const PropertyValue& value) -> Result<void> {
                                             Result<ImageValue> image = imageValueOf(value);
                                             if (!image) return image.error();
                                             Result<std::shared_ptr<tessel::Icon>> icon = IconFrom(*image, DPI());
                                             if (!icon) return icon.error();
                                             return SetIcon(*icon);
                                           },
                                           IconChanged()));
  MustRegisterProperty("Title", NewProperty([this] { return PropertyValue{windowText(Handle())}; },
                                            [this](const PropertyValue& value) -> Result<void> {
                                              const auto* text = std::get_if<std::string>(&value);
                                              return setWindowText(Handle(), text ? *text : std::string());
                                            },
                                            TitleChanged()));
}

// ---- Showing and running ----

void FormBase::proposeCurrentSize() { proposedSize_ = atLeast(BoundsPixels().Size(), MinSizePixels()); }

void FormBase::Show() {
  proposeCurrentSize();
  // A placement that cannot be restored leaves the form where it is.
  if (placementPersisted(*this)) (void)RestoreState();
  SetVisible(true);
}

bool placementPersisted(const FormBase& form) {
  return form.Persistent() && Application::Instance().Settings() != nullptr;
}

bool FormBase::Persistent() const { return clientComposite_ && clientComposite_->Persistent(); }

void FormBase::SetPersistent(bool value) {
  if (clientComposite_) clientComposite_->SetPersistent(value);
}

Result<void> FormBase::SaveState() {
  if (clientComposite_)
    if (Result<void> saved = clientComposite_->SaveState(); !saved) return saved;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  static_assert(sizeof(WINDOWPLACEMENT) == 44);
  if (!sysbind::GetWindowPlacement(Handle(), &placement)) return lastError("GetWindowPlacement");
  // The DPI goes with the rectangle, so that another DPI can scale it back.
  return WriteState(placementStateText(
      {{placement.flags, placement.showCmd, placement.ptMinPosition.x, placement.ptMinPosition.y,
        placement.ptMaxPosition.x, placement.ptMaxPosition.y, placement.rcNormalPosition.left,
        placement.rcNormalPosition.top, placement.rcNormalPosition.right, placement.rcNormalPosition.bottom},
       DPI()}));
}

namespace {

// The work area of the monitor nearest to a normal rectangle, in the
// coordinates of placements (relative to the primary monitor's work area).
Rectangle workAreaForPlacement(const RECT& normal) {
  MONITORINFO nearest{};
  nearest.cbSize = sizeof nearest;
  MONITORINFO primary{};
  primary.cbSize = sizeof primary;
  if (!sysbind::GetMonitorInfo(sysbind::MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &nearest) ||
      !sysbind::GetMonitorInfo(sysbind::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary))
    return {normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top};  // leave it as it is
  const LONG dx = primary.rcWork.left - primary.rcMonitor.left;
  const LONG dy = primary.rcWork.top - primary.rcMonitor.top;
  const RECT& work = nearest.rcWork;
  return {work.left - dx, work.top - dy, work.right - work.left, work.bottom - work.top};
}

}  // namespace

Result<void> FormBase::RestoreState() {
  if (isInRestoreState_) return Ok();
  isInRestoreState_ = true;
  onExit done([this] { isInRestoreState_ = false; });

  Result<std::string> saved = ReadState();
  if (!saved) return saved.error();
  if (saved->empty()) return Ok();
  Result<SavedPlacement> parsed = parsePlacementState(*saved);
  if (!parsed) return parsed.error();
  // A fixed-size form keeps the size its layout needs, whatever was saved
  // (one pixel short; showing then grows it to the layout's minimum).
  SavedPlacement wanted = *parsed;
  PlacementNumbers& w = wanted.numbers;
  if (fixedSize())
    if (std::optional<tessel::Size> minimum = layoutMinWindowSizeFor(SizePixels())) {
      w[8] = w[6] + minimum->Width - 1;
      w[9] = w[7] + minimum->Height - 1;
      wanted.dpi = 0;  // measured now: nothing to scale
    }
  // Never minimised, at this DPI, on a monitor's work area.
  const RECT savedNormal{static_cast<LONG>(w[6]), static_cast<LONG>(w[7]), static_cast<LONG>(w[8]),
                         static_cast<LONG>(w[9])};
  const PlacementNumbers n = restoredPlacement(wanted, DPI(), workAreaForPlacement(savedNormal));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.flags = static_cast<UINT>(n[0]);
  placement.showCmd = static_cast<UINT>(n[1]);
  placement.ptMinPosition = {static_cast<LONG>(n[2]), static_cast<LONG>(n[3])};
  placement.ptMaxPosition = {static_cast<LONG>(n[4]), static_cast<LONG>(n[5])};
  placement.rcNormalPosition = {static_cast<LONG>(n[6]), static_cast<LONG>(n[7]), static_cast<LONG>(n[8]),
                                static_cast<LONG>(n[9])};
  if (!sysbind::SetWindowPlacement(Handle(), &placement)) return lastError("SetWindowPlacement");
  return clientComposite_ ? clientComposite_->RestoreState() : Ok();
}

int FormBase::Run() {
  // The owner stays disabled while this form runs; its widgets' borders are
  // repainted now and again on the way out.
  struct OwnerDisabled {
    explicit OwnerDisabled(tessel::Form* owner) : owner(owner) {
      if (!owner) return;
      (void)sysbind::EnableWindow(owner->Handle(), FALSE);
      invalidateWidgetBorders(*owner);
    }
    ~OwnerDisabled() {
      if (owner && owner->Handle()) invalidateWidgetBorders(*owner);
    }
    tessel::Form* owner;
  } ownerDisabled(owner_);

  started_ = true;
  startingPublisher_.Publish();

  // Bounds again, so that the layout's minimum size holds from the start.
  (void)SetBoundsPixels(BoundsPixels());

  if (proposedSize_ == tessel::Size{}) {
    proposeCurrentSize();
    if (!Suspended()) (void)startLayout();
  }
  SetSuspended(false);
  return mainLoop();
}

Result<void> FormBase::Close() {
  (void)sysbind::SendMessage(Handle(), WM_CLOSE, 0, 0);
  return Ok();
}

void FormBase::Dispose() {
  if (Handle()) {
    // The performer ends before the window it reports to.
    if (performer_) performer_->Quit();
    // The taskbar object goes while the thread's OLE is still initialised.
    progressIndicator_.reset();
    if (WindowGroup* g = group(); g && g->ActiveForm() == static_cast<tessel::Form*>(this)) g->SetActiveForm(nullptr);
  }
  WindowBase::Dispose();
}

// ---- Layout ----

void FormBase::PublishFinished() {
  if (inProgressEventCount_ > 0) --inProgressEventCount_;
  if (inProgressEventCount_ == 0 && layoutScheduled_) {
    layoutScheduled_ = false;
    (void)startLayout();
  }
}

bool FormBase::startLayout() {
  // 1. Nothing to hand over to, a hidden form, or a layout the sizing loop
  // will start itself. Nothing of a hidden form's layout can be seen, and
  // showing it starts a layout (WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW);
  // its minimum size is kept by SetBoundsPixels meanwhile.
  if (!clientComposite_) return false;
  if (!sysbind::IsWindowVisible(Handle())) return false;
  if (inSizingLoop_ && !startingLayoutViaSizingLoop_) return false;
  if (!performer_) {
    // The first layout starts the performer. Results travel through the
    // group (shared: it outlives the window), which wakes the thread.
    performer_ = startLayoutPerformer(reinterpret_cast<WindowHandle>(Handle()),
                                      [group = sharedGroup()](formLayoutResult result) {
                                        (void)group->synchronizeLayout(std::move(result));
                                      });
    // What the form told no performer yet.
    if (stopwatch_) (void)performer_->UpdateStopwatch(stopwatch_);
    if (inSizingLoop_) (void)performer_->SetInSizeLoop(true);
    TraceStartupStep("layout performer");
  }

  // 2. The tree, handed to the performer (waits until taken).
  std::shared_ptr<ContainerLayoutItem> root = layoutRootForProposedSize();
  if (!root) return false;
  const bool handedOver = performer_->PerformLayout(std::move(root));
  TraceStartupStep("layout handed over");
  return handedOver;
}

std::shared_ptr<ContainerLayoutItem> FormBase::layoutRootForProposedSize() {
  // 1. The client size for the window size the form wants.
  tessel::Size clientSize = clientSizeFromSizePixels(proposedSize_);

  // 2. Grow the window when its client area is below the layout's minimum.
  if (std::unique_ptr<ContainerLayoutItem> items = CreateLayoutItemsForContainer(*clientComposite_)) {
    const tessel::Size minimum = items->MinSizeForSize(proposedSize_);
    if (clientSize.Width < minimum.Width || clientSize.Height < minimum.Height) {
      clientSize = atLeast(clientSize, minimum);
      (void)SetSizePixels(sizeFromClientSizePixels(clientSize));
      (void)Invalidate();
    }
  }

  // 3. The composite fills the client area below anything the form keeps on top.
  (void)clientComposite_->WindowBase::SetBoundsPixels(
      {0, ClientBoundsPixels().Y, clientSize.Width, clientSize.Height});

  // 4. A snapshot of the whole tree for that client size.
  std::shared_ptr<ContainerLayoutItem> root = CreateLayoutItemsForContainer(static_cast<Container&>(*this));
  if (root) root->Geometry().ClientSize = clientSize;
  return root;
}

void FormBase::layOutBeforeShow() {
  // A form nobody has proposed a size for yet, or one whose layouts are
  // suspended, is shown as before and laid out by the show.
  if (!clientComposite_ || proposedSize_ == tessel::Size{} || Suspended()) return;
  std::shared_ptr<ContainerLayoutItem> root = layoutRootForProposedSize();
  if (!root) return;
  const tessel::Size clientSize = root->Geometry().ClientSize;
  LayoutPass pass(std::move(root), clientSize, nullptr, stopwatch_);
  if (std::optional<std::vector<LayoutResult>> results = pass.Run())
    (void)placeLayoutResultsOfHiddenForm(*results, stopwatch_.get());
  TraceStartupStep("laid out before the show");
}

void FormBase::SetVisible(bool visible) {
  // The children are in place before the form first appears, so that its
  // first paint shows the laid-out window.
  if (visible && !Visible()) layOutBeforeShow();
  WindowBase::SetVisible(visible);
}

std::optional<tessel::Size> FormBase::layoutMinWindowSizeFor(tessel::Size size) {
  if (!Layout()) return std::nullopt;
  std::unique_ptr<ContainerLayoutItem> items = CreateLayoutItemsForContainer(static_cast<Container&>(*this));
  if (!items) return std::nullopt;
  return sizeFromClientSizePixels(items->MinSizeForSize(size));
}

Result<void> FormBase::SetBoundsPixels(Rectangle r) {
  // The minimum for the size asked, then for that minimum (a height that
  // depends on the width settles in the second step).
  if (std::optional<tessel::Size> first = layoutMinWindowSizeFor(r.Size()))
    if (std::optional<tessel::Size> second = layoutMinWindowSizeFor(*first)) {
      r.Width = std::max(r.Width, second->Width);
      r.Height = std::max(r.Height, second->Height);
    }
  if (Result<void> moved = WindowBase::SetBoundsPixels(r); !moved) return moved;
  proposedSize_ = r.Size();
  return Ok();
}

void FormBase::SetStopwatch(std::shared_ptr<tessel::stopwatch> watch) {
  stopwatch_ = watch;
  if (performer_) (void)performer_->UpdateStopwatch(std::move(watch));
}

// ---- State and appearance ----

void FormBase::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (clientComposite_) clientComposite_->SetSuspended(suspended);
}

bool FormBase::fixedSize() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & WS_THICKFRAME) == 0;
}

Point FormBase::ContextMenuLocation() const {
  return clientComposite_ ? clientComposite_->ContextMenuLocation() : WindowBase::ContextMenuLocation();
}

void FormBase::applyEnabled(bool enabled) {
  (void)sysbind::EnableWindow(Handle(), enabled);
  (void)sysbind::UpdateWindow(Handle());
  if (clientComposite_) clientComposite_->applyEnabled(enabled);
}

void FormBase::applyFont(tessel::Font* font) {
  WindowBase::applyFont(font);
  if (clientComposite_) clientComposite_->applyFont(font);
}

void FormBase::ApplySysColors() {
  (void)Invalidate();
  if (clientComposite_) clientComposite_->ApplySysColors();
}

Result<void> FormBase::SetIcon(std::shared_ptr<Image> image) {
  // Each icon's handle comes from the DPI at which the image fills the system's icon size.
  HICON smallIcon = nullptr;
  HICON bigIcon = nullptr;
  if (image) {
    const std::int64_t height = image->Size().Height;
    if (height <= 0) return newError("SetIcon: the image has no height");
    const int dpi = DPI();
    auto handleFor = [&](int metric) -> Result<HICON> {
      const int iconDpi = iconDPI(sysbind::GetSystemMetricsForDpi(metric, static_cast<UINT>(dpi)), height);
      Result<std::shared_ptr<tessel::Icon>> icon = sharedIconCache().Icon(image, iconDpi);
      if (!icon) return icon.error();
      return (*icon)->handleForDPIWithError(iconDpi);
    };
    Result<HICON> smallHandle = handleFor(SM_CYSMICON);
    if (!smallHandle) return smallHandle.error();
    Result<HICON> bigHandle = handleFor(SM_CYICON);
    if (!bigHandle) return bigHandle.error();
    smallIcon = *smallHandle;
    bigIcon = *bigHandle;
  }
  (void)sysbind::SendMessage(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  (void)sysbind::SendMessage(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  icon_ = std::move(image);
  iconChangedPublisher_.Publish();
  return Ok();
}

// ---- The client composite's children ----

Result<void> FormBase::SetLayout(tessel::Layout* layout) {
  if (!clientComposite_) return newError("clientComposite not initialized");
  return clientComposite_->SetLayout(layout);
}

Result<void> FormBase::SetLayout(std::unique_ptr<tessel::Layout> layout) {
  if (!clientComposite_) return newError("clientComposite not initialized");
  return clientComposite_->SetLayout(std::move(layout));
}

Result<void> FormBase::onInsertedWidget(int index, WidgetBase* widget) {
  return clientComposite_->onInsertedWidget(index, widget);
}

Result<void> FormBase::onRemovingWidget(int index, WidgetBase* widget) {
  return clientComposite_->onRemovingWidget(index, widget);
}

Result<void> FormBase::onRemovedWidget(int, WidgetBase*) {
  clientComposite_->RequestLayout();
  return Ok();
}

}  // namespace tessel
