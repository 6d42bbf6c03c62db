// The message handling common to every toolkit window (WindowBase::WndProc).
#include <cstdint>

#include "sysbind/user32.h"
#include "tessel/action.h"
#include "tessel/cursor.h"
#include "tessel/form.h"
#include "tessel/keyboard_win32.h"
#include "tessel/lasterror.h"
#include "tessel/widget.h"
#include "tessel/windowbase.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// The signed low and high words of a message parameter (mouse coordinates).
int lowWordSigned(LPARAM value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }
int highWordSigned(LPARAM value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}

// The button bits a mouse message reports: the released button alone for a
// release, the key-state bits 0x13 (left, right, middle) otherwise.
MouseButton mouseButtonFor(UINT msg, WPARAM wParam) {
  switch (msg) {
    case WM_LBUTTONUP: return LeftButton;
    case WM_RBUTTONUP: return RightButton;
    case WM_MBUTTONUP: return MiddleButton;
    default: return static_cast<MouseButton>(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
  }
}

// The previous procedure of the sub-classed system control bound to hwnd, or null.
WNDPROC previousProcedureOf(HWND hwnd) {
  WindowBase* bound = windowRegistry::Find(hwnd);
  return bound ? bound->origWndProc() : nullptr;
}

}  // namespace

LRESULT WindowBase::callPrevious(WNDPROC previous, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (previous) return sysbind::CallWindowProc(previous, hwnd, msg, wParam, lParam);
  return sysbind::DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT WindowBase::defaultProcessing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return callPrevious(previousProcedureOf(hwnd), hwnd, msg, wParam, lParam);
}

LRESULT WindowBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Looked up as the message arrives: WM_DESTROY restores the procedure below
  // but still owes the control its own WM_DESTROY handling.
  const WNDPROC previous = previousProcedureOf(hwnd);

  switch (msg) {
    case WM_DESTROY:
      handleDestroy(hwnd);
      break;

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (auto* widget = dynamic_cast<WidgetBase*>(this)) {
        tessel::Form* form = widget->Form();
        if (form && group_ && group_->ActiveForm() == form) widget->invalidateBorderInParent();
      }
      focusedChangedPublisher_.Publish();
      break;

    case WM_ERASEBKGND:
      return handleEraseBackground(hwnd, reinterpret_cast<HDC>(wParam), previous, wParam, lParam);

    case WM_SETCURSOR:
      if (cursor_) {
        (void)sysbind::SetCursor(cursor_->handle());
        return 0;
      }
      break;

    case WM_WINDOWPOSCHANGED:
      if (handleWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam))) return 0;
      break;

    case WM_CONTEXTMENU:
      if (handleContextMenu(reinterpret_cast<HWND>(wParam), lParam)) return 0;
      break;

    case WM_KEYDOWN:
      handleKeyDown(wParam, lParam);
      break;

    case WM_SYSKEYDOWN:
      // Alt+key arrives here, not as WM_KEYDOWN, when another loop than the
      // form's dispatches it (the form's fires menu shortcuts before translating).
      if (handleSysKeyDown(wParam, lParam)) return 0;
      break;

    case WM_KEYUP:
      keyUpPublisher_.Publish(static_cast<Key>(wParam));
      break;

    case WM_HSCROLL:
    case WM_VSCROLL:
      // To the scroll bar's own object, unless that is this one (a forwarded message).
      if (WindowBase* scrollBar = windowRegistry::Find(reinterpret_cast<HWND>(lParam)); scrollBar && scrollBar != this)
        return scrollBar->WndProc(hwnd, msg, wParam, lParam);
      break;

    case WM_MOUSEMOVE:
      mouseMovePublisher_.Publish(lowWordSigned(lParam), highWordSigned(lParam), mouseButtonFor(msg, wParam));
      break;

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A plain toolkit window keeps the mouse while the left button is down.
      if (msg == WM_LBUTTONDOWN && !previous) (void)sysbind::SetCapture(hwnd);
      mouseDownPublisher_.Publish(lowWordSigned(lParam), highWordSigned(lParam), mouseButtonFor(msg, wParam));
      break;

    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (msg == WM_LBUTTONUP && !previous && !sysbind::ReleaseCapture()) (void)lastError("ReleaseCapture");
      mouseUpPublisher_.Publish(lowWordSigned(lParam), highWordSigned(lParam), mouseButtonFor(msg, wParam));
      break;

    case WM_MOUSEWHEEL:
      // The whole word parameter: key state low, wheel delta high.
      mouseWheelPublisher_.Publish(lowWordSigned(lParam), highWordSigned(lParam),
                                   static_cast<MouseButton>(static_cast<std::uint32_t>(wParam)));
      break;

    case WM_DROPFILES:
      dropFilesPublisher_.Publish(reinterpret_cast<HDROP>(wParam));
      break;

    case WM_THEMECHANGED:
      ApplySysColors();
      break;

    default:
      break;
  }
  return callPrevious(previous, hwnd, msg, wParam, lParam);
}

void WindowBase::handleDestroy(HWND hwnd) {
  if (windowRegistry::Find(hwnd) != this) return;
  windowRegistry::Remove(hwnd);
  Dispose();
  // Give a sub-classed control its own procedure back, unless somebody
  // sub-classed it after us (the tool tip does, until the widget leaves it
  // in Dispose): replacing their procedure would cut their chain.
  if (origWndProcPtr_ &&
      sysbind::GetWindowLongPtr(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&defaultWndProc))
    (void)sysbind::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(origWndProcPtr_));
  hWnd_.store(nullptr, std::memory_order_release);
}

void WindowBase::handleKeyDown(WPARAM wParam, LPARAM lParam) {
  const Key key = static_cast<Key>(wParam);
  // Bits 30 and 31 clear: the key was up before, so this is no auto-repeat.
  if ((static_cast<std::uint64_t>(lParam) & 0xC0000000u) == 0) {
    keyDownPublisher_.Publish(key);
    triggerShortcutAction(key);
  }
  // Modifier keys alone are no key press.
  if (wParam != VK_SHIFT && wParam != VK_CONTROL && wParam != VK_MENU) keyPressPublisher_.Publish(key);
}

bool WindowBase::handleSysKeyDown(WPARAM wParam, LPARAM lParam) {
  // As for WM_KEYDOWN, an auto-repeat fires nothing.
  if ((static_cast<std::uint64_t>(lParam) & 0xC0000000u) != 0) return false;
  return triggerShortcutAction(static_cast<Key>(wParam));
}

bool WindowBase::triggerShortcutAction(Key key) {
  std::shared_ptr<Action> action = shortcutToAction().Find(Shortcut{ModifiersDown(), key});
  if (!action || !action->Visible() || !action->Enabled()) return false;
  // Only an action that the form's menu shows may fire.
  tessel::Form* form = dynamic_cast<Widget*>(this) ? Form() : dynamic_cast<tessel::Form*>(this);
  auto* menuer = dynamic_cast<Menuer*>(form);
  PopupMenu* menu = menuer ? menuer->Menu() : nullptr;
  if (!menu || !menu->containsAction(*action)) return false;
  action->raiseTriggered();
  return true;
}

bool WindowBase::handleWindowPosChanged(const WINDOWPOS& pos) {
  const bool moved = (pos.flags & SWP_NOMOVE) == 0;
  const bool sized = (pos.flags & SWP_NOSIZE) == 0;
  if (!moved && !sized) return false;
  if (sized) {
    if (auto* widget = dynamic_cast<WidgetBase*>(this)) {
      widget->geometry().Size = SizePixels();
      widget->geometry().ClientSize = {pos.cx, pos.cy};
      widget->invalidateBorderInParent();
    }
    sizeChangedPublisher_.Publish();
  }
  boundsChangedPublisher_.Publish();
  // Answered here, so no WM_SIZE or WM_MOVE follows, unless the object needs them.
  auto* needsWmSize = dynamic_cast<NeedsWmSizer*>(this);
  return !(needsWmSize && needsWmSize->NeedsWmSize());
}

bool WindowBase::handleContextMenu(HWND sourceHandle, LPARAM lParam) {
  WindowBase* source = windowRegistry::Find(sourceHandle);
  PopupMenu* menu = source ? source->ContextMenu() : nullptr;
  if (!menu) return false;

  // A widget's menu belongs to its form; any other window owns its own.
  HWND owner = source->Handle();
  if (dynamic_cast<Widget*>(source))
    if (tessel::Form* form = source->Form()) owner = form->Handle();

  // Keyboard invocations come with (-1, -1): the menu opens at the window's centre.
  int x = lowWordSigned(lParam);
  int y = highWordSigned(lParam);
  if (x == -1 && y == -1) {
    const Point location = source->ContextMenuLocation();
    x = static_cast<int>(location.X);
    y = static_cast<int>(location.Y);
  }
  menu->updateItemsWithImageForWindow(*source);
  (void)sysbind::TrackPopupMenuEx(menu->Handle(), TPM_NOANIMATION, x, y, owner, nullptr);
  return true;
}

}  // namespace tessel
