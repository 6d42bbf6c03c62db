#include "tessel/window.h"

#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/container.h"
#include "tessel/font.h"
#include "tessel/form.h"
#include "tessel/lasterror.h"
#include "tessel/registeredmessages.h"
#include "tessel/startuptrace.h"
#include "tessel/toolkitinit.h"
#include "tessel/widget.h"
#include "tessel/windowclass.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// A failure after the native window exists: the half-made window is disposed of first.
Error disposeAndFail(WindowBase& wb, Error error) {
  wb.WindowBase::Dispose();
  return error;
}

// The wake-up message: runs the queue of the thread's window group, also when
// a loop the program did not write (a message box, a menu, moving or sizing
// the window) dispatched it. The group is held for the run: a queued call may
// dispose of the window, even of the group's last one.
LRESULT runQueueOfThread(HWND hwnd) {
  WindowBase* wb = windowRegistry::Find(hwnd);
  std::shared_ptr<WindowGroup> group = wb ? wb->sharedGroup() : nullptr;
  if (!group) group = windowGroupManager().Group(sysbind::GetCurrentThreadId());
  if (group) group->RunSynchronized();
  return 0;
}

}  // namespace

Result<void> initWindowWithCfg(const WindowCfg& cfg) {
  initToolkitOnce();

  // Reset the object's state for binding.
  WindowBase& wb = *cfg.Window->AsWindowBase();
  wb.enabled_ = true;
  wb.visible_ = (cfg.Style & WS_VISIBLE) != 0;
  wb.calcTextSizeInfo2TextSize_ = TextSizeCache();
  wb.properties_.Clear();

  // The parent link and, for a widget in a container, the next child identifier.
  HWND parentHandle = nullptr;
  std::uintptr_t childID = 0;
  Widget* widget = dynamic_cast<Widget*>(cfg.Window);
  if (cfg.Parent) {
    parentHandle = cfg.Parent->Handle();
    if (auto* container = dynamic_cast<Container*>(cfg.Parent); container && widget) {
      if (ContainerBase* cb = container->AsContainerBase()) childID = static_cast<std::uintptr_t>(cb->takeNextChildID());
      widget->AsWidgetBase()->setParentField(container);
    }
  }

  // A toolkit class is registered by its first window.
  registerDeclaredWindowClass(cfg.ClassName);

  // Create the native window, or adopt one made by the caller.
  HWND hwnd = cfg.Window->Handle();
  if (!hwnd) {
    const bool systemChooses = cfg.X == 0 && cfg.Y == 0 && cfg.Width == 0 && cfg.Height == 0;
    std::wstring text = sysbind::ToUtf16(wb.name_);
    hwnd = sysbind::CreateWindowEx(cfg.ExStyle, cfg.ClassName.c_str(), wb.name_.empty() ? nullptr : text.c_str(),
                                   cfg.Style | WS_CLIPSIBLINGS, systemChooses ? CW_USEDEFAULT : cfg.X,
                                   systemChooses ? CW_USEDEFAULT : cfg.Y, systemChooses ? CW_USEDEFAULT : cfg.Width,
                                   systemChooses ? CW_USEDEFAULT : cfg.Height, parentHandle,
                                   reinterpret_cast<HMENU>(childID), nullptr, nullptr);
    if (!hwnd) {
      Error error = lastError("CreateWindowEx");
      if (widget) widget->AsWidgetBase()->setParentField(nullptr);
      return error;
    }
    wb.hWnd_.store(hwnd, std::memory_order_release);
    TraceStartupStep("CreateWindowEx");
  }
  wb.dropFilesPublisher_.Event().setHWnd(hwnd);

  // Join the thread's window group; from here on a failure disposes of the window.
  wb.group_ = windowGroupManager().CreateGroup(sysbind::GetCurrentThreadId());
  wb.group_->openWindow(reinterpret_cast<WindowHandle>(hwnd));
  windowRegistry::Add(hwnd, &wb);

  // Sub-class a system control, keeping its own procedure for default processing.
  if (!isRegisteredWindowClass(cfg.ClassName)) {
    auto previous = sysbind::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&defaultWndProc));
    if (previous == 0) return disposeAndFail(wb, lastError("SetWindowLongPtr"));
    wb.origWndProcPtr_ = reinterpret_cast<WNDPROC>(previous);
  }

  // The default font for the window's DPI, kept as the handle sent, so that
  // applying the same font again (a container does on insertion) sends nothing.
  wb.hFont_ = DefaultFont().handleForDPI(static_cast<int>(sysbind::GetDpiForWindow(hwnd)));
  setWindowFont(hwnd, wb.hFont_);

  // The form's or the widget's own set-up.
  if (auto* form = dynamic_cast<Form*>(cfg.Window))
    if (Result<void> done = form->init(); !done) return disposeAndFail(wb, done.error());
  if (widget)
    if (Result<void> done = widget->AsWidgetBase()->init(); !done) return disposeAndFail(wb, done.error());

  wb.registerStandardProperties();
  TraceStartupStep("window set up");
  return Ok();
}

Result<void> InitWindow(Window* window, Window* parent, std::wstring className, DWORD style, DWORD exStyle) {
  WindowCfg cfg;
  cfg.Window = window;
  cfg.Parent = parent;
  cfg.ClassName = std::move(className);
  cfg.Style = style;
  cfg.ExStyle = exStyle;
  return initWindowWithCfg(cfg);
}

LRESULT CALLBACK defaultWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Faults never cross the system's frames: the recovery step ends the
  // process or, with a Panicking handler, reports and returns 0.
  // WM_APP, which the notification-area icons of the further widgets would
  // take, has no handler in this program and takes the ordinary way.
  return GuardFaults(
      [&]() -> LRESULT {
        if (msg == syncMessage() && msg != 0) return runQueueOfThread(hwnd);
        if (WindowBase* wb = windowRegistry::Find(hwnd)) return wb->WndProc(hwnd, msg, wParam, lParam);
        return sysbind::DefWindowProc(hwnd, msg, wParam, lParam);
      },
      LRESULT{0});
}

Result<void> setAndClearWindowLongBits(HWND hwnd, int index, DWORD set, DWORD clear) {
  // Zero is a valid value (no extended style), so the last error tells failure apart.
  sysbind::SetLastError(0);
  const DWORD old = static_cast<DWORD>(sysbind::GetWindowLong(hwnd, index));
  if (old == 0 && sysbind::GetLastError() != 0) return lastError("GetWindowLong");
  const DWORD value = (old & ~clear) | set;
  if (value == old) return Ok();
  sysbind::SetLastError(0);
  if (sysbind::SetWindowLong(hwnd, index, static_cast<LONG>(value)) == 0 && sysbind::GetLastError() != 0)
    return lastError("SetWindowLong");
  return Ok();
}

}  // namespace tessel
