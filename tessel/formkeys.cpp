#include "tessel/formkeys.h"

#include "sysbind/user32.h"
#include "tessel/action.h"
#include "tessel/combobox.h"
#include "tessel/formbase.h"
#include "tessel/widget.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtree.h"

namespace tessel {

namespace {

// The native parent of a window, or null at the top.
HWND nativeParent(HWND hwnd) {
  HWND parent = sysbind::GetAncestor(hwnd, GA_PARENT);
  return parent == sysbind::GetDesktopWindow() ? nullptr : parent;
}

void switchPage(TabWidgetish& tabs, bool backwards) {
  const int next = switchedPageIndex(tabs.CurrentPageIndex(), tabs.PageCount(), backwards);
  if (next >= 0) tabs.SetCurrentPageIndex(next);
}

// Ctrl+Tab: the tab widget around the focus, else the form's first one.
bool switchTabPage(FormBase& form, bool backwards) {
  // Climb from the focus; unregistered windows are skipped, other widgets
  // passed through, and anything else registered (a form) ends the climb.
  for (HWND hwnd = sysbind::GetFocus(); hwnd; hwnd = nativeParent(hwnd)) {
    WindowBase* window = windowRegistry::Find(hwnd);
    if (!window) continue;
    if (auto* tabs = dynamic_cast<TabWidgetish*>(window)) {
      switchPage(*tabs, backwards);
      return true;
    }
    if (!dynamic_cast<Widget*>(window)) break;
  }

  TabWidgetish* first = nullptr;
  visitDescendants(form, [&](Window& window) {
    if (!first) first = dynamic_cast<TabWidgetish*>(&window);
    return first == nullptr;
  });
  if (!first) return false;
  switchPage(*first, backwards);
  return true;
}

// The first visible, enabled shortcut action for exactly this key and these
// modifiers, in the windows from the message's window up.
bool triggerShortcutAction(const MSG& msg, Modifiers modifiers) {
  const Shortcut pressed{modifiers, static_cast<Key>(msg.wParam)};
  for (HWND hwnd = msg.hwnd; hwnd; hwnd = nativeParent(hwnd)) {
    WindowBase* window = windowRegistry::Find(hwnd);
    if (!window) continue;
    ActionList& actions = window->ShortcutActions();
    for (int i = 0; i < actions.Len(); ++i) {
      std::shared_ptr<Action> action = actions.At(i);
      if (action && action->Shortcut() == pressed && action->Visible() && action->Enabled()) {
        action->raiseTriggered();
        return true;
      }
    }
  }
  return false;
}

// The window whose menu shortcuts a key for hwnd reaches: its own, or the
// combo box's whose edit field it is.
WindowBase* menuShortcutWindow(HWND hwnd) {
  if (WindowBase* window = windowRegistry::Find(hwnd)) return window;
  const HWND parent = nativeParent(hwnd);
  auto* combo = parent ? dynamic_cast<ComboBox*>(windowRegistry::Find(parent)) : nullptr;
  return combo && combo->editHandle() == hwnd ? combo : nullptr;
}

// The web views at or around the message's window, asked in tree order.
bool translateInWebView(FormBase& form, const MSG& msg) {
  bool translated = false;
  visitDescendants(form, [&](Window& window) {
    if (translated) return false;
    auto* view = dynamic_cast<WebViewish*>(&window);
    if (view && view->ShortcutsEnabled() &&
        (window.Handle() == msg.hwnd || sysbind::IsChild(window.Handle(), msg.hwnd)))
      translated = view->TranslateAccelerator(msg);
    return !translated;
  });
  return translated;
}

}  // namespace

int switchedPageIndex(int current, int count, bool backwards) noexcept {
  if (count <= 0) return -1;
  // No page shown yet: the walk starts from an end.
  if (current < 0 || current >= count) return backwards ? count - 1 : 0;
  return backwards ? (current + count - 1) % count : (current + 1) % count;
}

bool formConsumesKeyDown(FormBase& form, const MSG& msg, Modifiers modifiers) {
  const bool control = (modifiers & Modifiers::Control) != Modifiers::None;
  const bool shift = (modifiers & Modifiers::Shift) != Modifiers::None;
  if (msg.wParam == VK_TAB && control && switchTabPage(form, shift)) return true;
  if (triggerShortcutAction(msg, modifiers)) return true;
  if (translateInWebView(form, msg)) return true;
  // A menu shortcut with Alt fires here, before the key is translated: its
  // WM_SYSCHAR would reach the system after the action (a beep, or a menu
  // mnemonic of the same letter). Keys without Alt go on to the window,
  // whose key events come first.
  if (msg.message != WM_SYSKEYDOWN) return false;
  WindowBase* window = menuShortcutWindow(msg.hwnd);
  return window && window->handleSysKeyDown(msg.wParam, msg.lParam);
}

}  // namespace tessel
