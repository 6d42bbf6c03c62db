// The form's pre-processing of key-downs taken from the message queue, before
// the dialog-message handling and dispatch: Ctrl+Tab page switching in tab
// widgets, shortcut actions, and accelerators of embedded web views. Also the
// two small capabilities it asks of widgets, which tab widgets and web views
// implement.
//
// Threads: the user-interface thread only.
#pragma once

#include "sysbind/win32.h"
#include "tessel/keyboard.h"

namespace tessel {

class FormBase;

// A widget with pages of which one is shown (tab widgets).
class TabWidgetish {
 public:
  virtual int PageCount() const = 0;
  // The shown page, or -1 when there is none.
  virtual int CurrentPageIndex() const = 0;
  virtual void SetCurrentPageIndex(int index) = 0;

 protected:
  ~TabWidgetish() = default;
};

// An embedded browser that may want a key as an accelerator of its own.
class WebViewish {
 public:
  // Whether the view takes part in accelerator translation.
  virtual bool ShortcutsEnabled() const = 0;
  // Whether the view translated the message as an accelerator (and consumed it).
  virtual bool TranslateAccelerator(const MSG& msg) = 0;

 protected:
  ~WebViewish() = default;
};

// The page Ctrl+Tab (or Ctrl+Shift+Tab, backwards) switches to: the next one,
// wrapping from the last to the first, or the previous one, wrapping from the
// first to the last; -1 when there are no pages.
int switchedPageIndex(int current, int count, bool backwards) noexcept;

// Whether the form consumes the key-down msg (WM_KEYDOWN, or WM_SYSKEYDOWN
// for keys with Alt); modifiers are the keys held when the message was
// generated. A consumed key is neither translated nor dispatched; a
// WM_SYSKEYDOWN that fires a menu shortcut of its window is consumed too.
bool formConsumesKeyDown(FormBase& form, const MSG& msg, Modifiers modifiers);

}  // namespace tessel
