// FormBase's window procedure: activation, closing, tracking limits, sizing
// (with the synchronous layout of the sizing loop), DPI changes and the
// taskbar's messages.
#include <algorithm>
#include <optional>
#include <utility>

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/applylayoutresults.h"
#include "tessel/formbase.h"
#include "tessel/layoutitemtree.h"
#include "tessel/notifyicons.h"
#include "tessel/onexit.h"
#include "tessel/registeredmessages.h"
#include "tessel/startuptrace.h"
#include "tessel/windowgroup.h"
#include "tessel/windowtree.h"
#include "tessel/winversion.h"

namespace tessel {

namespace {

const std::string sizingLoopSubject = "*FormBase.WndProc - WM_WINDOWPOSCHANGED - full layout from sizing loop";

// The timer that re-applies the DPI of notification-area icons a second after a DPI change.
constexpr UINT_PTR notifyIconDPITimer = 0x7E55;
constexpr UINT notifyIconDPIDelayMs = 1000;

}  // namespace

LRESULT FormBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The taskbar's registered messages (0 before the toolkit start-up registered them).
  if (msg != 0 && msg == taskbarButtonCreatedMessage()) {
    handleTaskbarButtonCreated();
    return WindowBase::WndProc(hwnd, msg, wParam, lParam);
  }
  if (msg != 0 && msg == taskbarCreatedMessage()) {
    notifyIcons().ReaddAllToTaskbar();
    return WindowBase::WndProc(hwnd, msg, wParam, lParam);
  }

  switch (msg) {
    case WM_ACTIVATE:
      handleActivate(wParam);
      return 0;

    case WM_SETTEXT:
      // Published before default processing sets the text.
      titleChangedPublisher_.Publish();
      break;

    case WM_CLOSE:
      handleClose();
      return 0;

    case WM_SYSCOLORCHANGE:
      ApplySysColors();
      break;

    case WM_GETMINMAXINFO:
      if (handleGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam))) return 0;
      break;

    case WM_WINDOWPOSCHANGED:
      handleWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
      break;

    case WM_NOTIFY:
    case WM_COMMAND:
      // The children's notifications go where the composite would route them.
      if (clientComposite_) return clientComposite_->WndProc(hwnd, msg, wParam, lParam);
      break;

    case WM_SYSCOMMAND:
      // The low four bits are the system's own.
      if ((wParam & 0xFFF0) == SC_CLOSE) closeReason_ = CloseReasonUser;
      break;

    case WM_ENTERSIZEMOVE:
      inSizingLoop_ = true;
      if (performer_) (void)performer_->SetInSizeLoop(true);
      break;

    case WM_EXITSIZEMOVE:
      inSizingLoop_ = false;
      if (performer_) (void)performer_->SetInSizeLoop(false);
      break;

    case WM_DPICHANGED:
      return handleDPIChangedMessage(hwnd, wParam, lParam);

    case WM_TIMER:
      if (wParam == notifyIconDPITimer) {
        (void)sysbind::KillTimer(hwnd, notifyIconDPITimer);
        Synchronize([] { notifyIcons().ApplyDPIToAll(); });
        return 0;
      }
      break;

    default:
      break;
  }
  return WindowBase::WndProc(hwnd, msg, wParam, lParam);
}

void FormBase::handleActivate(WPARAM wParam) {
  WindowGroup* windowGroup = group();
  switch (LOWORD(wParam)) {
    case WA_INACTIVE:
      prevFocusHWnd_ = sysbind::GetFocus();
      if (windowGroup) windowGroup->SetActiveForm(nullptr);
      deactivatingPublisher_.Publish();
      break;
    case WA_ACTIVE:
    case WA_CLICKACTIVE:
      // A failed focus restore is not reported.
      if (prevFocusHWnd_) (void)sysbind::SetFocus(prevFocusHWnd_);
      if (windowGroup) windowGroup->SetActiveForm(this);
      activatingPublisher_.Publish();
      break;
    default:
      break;
  }
}

void FormBase::handleClose() {
  // The reason belongs to this WM_CLOSE only.
  const CloseReason reason = std::exchange(closeReason_, CloseReasonUnknown);
  bool canceled = false;
  closingPublisher_.Publish(&canceled, reason);
  if (canceled) return;

  if (owner_) {
    (void)sysbind::EnableWindow(owner_->Handle(), TRUE);
    (void)sysbind::SetWindowPos(owner_->Handle(), HWND_NOTOPMOST, 0, 0, 0, 0,
                                SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  }
  // The placement is saved while the window still exists; a failure does
  // not keep it open, and goes to whoever listens (the program decides).
  if (placementPersisted(*this))
    if (Result<void> saved = SaveState(); !saved) stateSaveFailedPublisher_.Publish(saved.error());
  // Closing is disposing: the performer quits and the window goes.
  Dispose();
}

bool FormBase::handleGetMinMaxInfo(MINMAXINFO& info) {
  if (suspended_ || proposedSize_ == tessel::Size{}) return false;

  // The layout's minimum window size for the proposed size; when the
  // proposed width is below it, the minimum for that minimum (heights that
  // depend on the width grow as the width shrinks).
  tessel::Size limit;
  if (Layout())
    if (std::unique_ptr<ContainerLayoutItem> items = CreateLayoutItemsForContainer(static_cast<Container&>(*this))) {
      const tessel::Size first = sizeFromClientSizePixels(items->MinSizeForSize(clientSizeFromSizePixels(proposedSize_)));
      limit = proposedSize_.Width < first.Width ? sizeFromClientSizePixels(items->MinSizeForSize(first)) : first;
    }
  const tessel::Size minimum = MinSizePixels();
  info.ptMinTrackSize.x = static_cast<LONG>(std::max(limit.Width, minimum.Width));
  info.ptMinTrackSize.y = static_cast<LONG>(std::max(limit.Height, minimum.Height));
  return true;
}

void FormBase::handleWindowPosChanged(const WINDOWPOS& pos) {
  if (pos.flags & SWP_SHOWWINDOW) {
    TraceStartupStep("visible");
    (void)startLayout();
  }
  if ((pos.flags & SWP_NOSIZE) || !Layout() || suspended_) return;

  proposedSize_ = {pos.cx, pos.cy};
  const bool sizing = inSizingLoop_;
  if (sizing) {
    startingLayoutViaSizingLoop_ = true;
    if (stopwatch_) stopwatch_->Start(sizingLoopSubject);
  }
  const bool handedOver = startLayout();
  // Only this layout may start from inside the loop; never leave the door open.
  startingLayoutViaSizingLoop_ = false;
  if (!sizing) return;

  // Inside the sizing loop the result is applied before this message returns.
  if (handedOver)
    if (std::optional<std::vector<LayoutResult>> results = performer_->TakeLayoutResults())
      (void)applyLayoutResults(*results, stopwatch_.get());
  if (stopwatch_) {
    if (handedOver)
      stopwatch_->Stop(sizingLoopSubject);
    else
      stopwatch_->Cancel(sizingLoopSubject);
  }
}

LRESULT FormBase::handleDPIChangedMessage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const DPIChange change{HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)};
  if (handlingDPIChange_) {
    // A change inside another (its new bounds moved the window again): handled
    // at once, it would be undone by the rest of the outer one, with the older
    // DPI and bounds. It runs after the outer one instead, so the newest stands.
    pendingDPIChange_ = change;
    return WindowBase::WndProc(hwnd, WM_DPICHANGED, wParam, lParam);
  }
  handlingDPIChange_ = true;
  onExit done([this] {
    handlingDPIChange_ = false;
    pendingDPIChange_.reset();
  });

  const bool wasSuspended = suspended_;
  LRESULT result = 0;
  bool first = true;
  std::optional<DPIChange> next = change;
  while (next && Handle()) {
    {
      // Each window's font and DPI are applied once per change, the default processing included.
      DPIChangeScope oncePerWindow;
      handleDPIChanged(next->dpi, next->suggested);
      if (first) result = WindowBase::WndProc(hwnd, WM_DPICHANGED, wParam, lParam);
    }
    first = false;
    SetSuspended(wasSuspended);
    next = std::exchange(pendingDPIChange_, std::nullopt);
  }
  return result;
}

void FormBase::handleDPIChanged(int dpi, const RECT& suggested) {
  // 1. No drawing while everything changes.
  const bool wasSuspended = suspended_;
  SetSuspended(true);

  // 3. The new DPI everywhere: the client area's tree, the form itself, the
  // taskbar overlay, and whatever the tree walks have not reached yet.
  if (clientComposite_) clientComposite_->ApplyDPI(dpi);
  WindowBase::ApplyDPI(dpi);
  if (progressIndicator_) (void)progressIndicator_->reapplyOverlayIcon();
  applyDPIToDescendants(*this, dpi);

  // 4.
  SetSuspended(wasSuspended);

  // 5. The size the system suggests for the new DPI.
  const Rectangle bounds{suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top};
  proposedSize_ = bounds.Size();
  (void)SetBoundsPixels(bounds);

  // 6. Icon handles for the new DPI.
  (void)SetIcon(icon_);

  // 7. Notification-area icons follow a second later, through the queue.
  (void)sysbind::SetTimer(Handle(), notifyIconDPITimer, notifyIconDPIDelayMs, nullptr);
}

void FormBase::handleTaskbarButtonCreated() {
  if (progressIndicator_ || !isWindows7OrLater(sysbind::GetVersion())) return;
  // The taskbar-list object is a COM object: OLE comes with the thread's first need.
  initializeOleForCallingThread();
  // Without an indicator the form simply shows no progress.
  if (Result<std::unique_ptr<ProgressIndicator>> made = newTaskbarList3(Handle()); made)
    progressIndicator_ = std::move(*made);
}

}  // namespace tessel
