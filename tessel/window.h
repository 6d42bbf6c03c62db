// Window: the interface every toolkit window object implements, the small
// optional capabilities that the dispatch code asks for at run time, the
// creation record, and window creation.
//
// Object model. Every toolkit window is one native window bound to one object
// that derives from WindowBase (windowbase.h). Concrete windows derive further
// (WidgetBase, ContainerBase, Composite; forms later) and override virtual
// operations; the toolkit always calls through the object, so the most derived
// override runs, and every WndProc override ends by calling its base's. The
// interfaces Widget, Container and Form extend Window virtually, so one object
// has one Window part however many of them it implements. Optional
// capabilities (NeedsWmSizer, ReadOnlyer, ...) are separate small interfaces
// found with dynamic_cast at the moment of use.
//
// Ownership. Whoever creates a window object owns it, normally through
// Owned<T>, whose deleter runs the most derived Dispose before deleting. The
// object owns its native window: Dispose destroys it, and destroying the
// native window (its parent's destruction, say) disposes of the object, which
// stays alive, unbound, until its owner deletes it. The window registry and
// widget lists hold plain pointers to bound objects only.
//
// Threads. Window objects live on the thread that created them (the
// user-interface thread); only Synchronize and Handle may be called from others.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sysbind/win32.h"
#include "tessel/event.h"
#include "tessel/geometry.h"
#include "tessel/result.h"

namespace tessel {

class Action;
class Brush;
class Cursor;
class Font;
class Form;
class PopupMenu;
class WindowBase;

// The operations of every window that the toolkit calls on an object.
class Window {
 public:
  virtual ~Window() = default;

  // Identity and dispatch.
  virtual WindowBase* AsWindowBase() noexcept = 0;
  virtual HWND Handle() const noexcept = 0;
  virtual LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void Dispose() = 0;
  // The form the window belongs to: itself for a form, the containing form for a widget.
  virtual tessel::Form* Form() = 0;
  virtual int DPI() const = 0;

  // Geometry in pixels.
  virtual Rectangle BoundsPixels() const = 0;
  virtual Result<void> SetBoundsPixels(Rectangle bounds) = 0;
  virtual Rectangle ClientBoundsPixels() const = 0;
  virtual Size SizePixels() const = 0;

  // State.
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Focused() const = 0;
  virtual Result<void> SetFocus() = 0;
  virtual bool Suspended() const = 0;
  virtual void SetSuspended(bool suspended) = 0;
  virtual Result<void> Invalidate() = 0;
  virtual void RequestLayout() = 0;

  // Appearance.
  virtual Brush* Background() const = 0;
  virtual tessel::Font* Font() const = 0;
  // The cursor shown over the window from the next WM_SETCURSOR on; null: the class cursor.
  virtual void SetCursor(std::shared_ptr<Cursor> cursor) = 0;
  virtual PopupMenu* ContextMenu() const = 0;
  virtual Point ContextMenuLocation() const = 0;

  // Pushing settings into the native window (toolkit-internal; containers pass them on).
  virtual void applyEnabled(bool enabled) = 0;
  virtual void applyFont(tessel::Font* font) = 0;
  virtual void ApplySysColors() = 0;
  virtual void ApplyDPI(int dpi) = 0;

  // Queues f to run on the window's thread and wakes that thread. Any thread.
  virtual void Synchronize(std::function<void()> f) = 0;
};

// Runs Dispose (the most derived one) and then deletes the object.
struct WindowDeleter {
  void operator()(Window* window) const {
    if (!window) return;
    window->Dispose();
    delete window;
  }
};

// The usual owner of a window object.
template <typename T>
using Owned = std::unique_ptr<T, WindowDeleter>;

// Something disposed of together with a window (WindowBase::AddDisposable).
// Dispose may run twice and must tolerate that.
class Disposable {
 public:
  virtual ~Disposable() = default;
  virtual void Dispose() = 0;
};

// ---- Optional capabilities, asked for with dynamic_cast ----

// A window that reacts to a newly applied font itself (after the window base
// has sent it WM_SETFONT).
class ApplyFonter {
 public:
  virtual void ApplyFont(tessel::Font* font) = 0;

 protected:
  ~ApplyFonter() = default;
};

// A window that needs WM_SIZE and WM_MOVE, which the window base otherwise
// suppresses by answering WM_WINDOWPOSCHANGED itself.
class NeedsWmSizer {
 public:
  virtual bool NeedsWmSize() const = 0;

 protected:
  ~NeedsWmSizer() = default;
};

// A window with a text colour of its own for WM_CTLCOLOR…; 0 means the system's window-text colour.
class TextColorer {
 public:
  virtual COLORREF TextColor() const = 0;

 protected:
  ~TextColorer() = default;
};

// A window that can be read-only (line edits); read-only edit fields get the button-face colour.
class ReadOnlyer {
 public:
  virtual bool ReadOnly() const = 0;

 protected:
  ~ReadOnlyer() = default;
};

// An edit field (line edit, text edit, a number edit's inner edit): without a
// background of its own it is coloured like the system's edit controls.
class EditField {
 protected:
  ~EditField() = default;
};

// A combo box: its inner edit keeps the system's colours, and layouts leave
// its height alone when it is one pixel off (it sizes its own window).
class ComboBoxish {
 protected:
  ~ComboBoxish() = default;
};

// A window that shows a menu bar (the main window); shortcuts fire only for
// actions found in that menu.
class Menuer {
 public:
  virtual PopupMenu* Menu() const = 0;

 protected:
  ~Menuer() = default;
};

// What the window core needs of a menu used as a context menu or a menu bar.
// Menus implement it; the window that holds a context menu owns it.
class PopupMenu {
 public:
  virtual ~PopupMenu() = default;
  virtual HMENU Handle() const = 0;
  // Refreshes the item images for the window's current DPI.
  virtual void updateItemsWithImageForWindow(Window& window) = 0;
  // Whether the action is in this menu or, depth first, in one of its submenus.
  virtual bool containsAction(const Action& action) const = 0;
  // Clears the menu's actions and releases the native menu.
  virtual void Dispose() = 0;
};

// ---- Creation ----

// The creation record of a native window.
struct WindowCfg {
  tessel::Window* Window = nullptr;  // the object to bind
  tessel::Window* Parent = nullptr;  // null for top-level windows
  std::wstring ClassName;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  // Initial bounds in pixels; all four zero lets the system choose.
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// Creates (or adopts) the native window of cfg.Window and binds the object to
// it; the first call in the process runs the toolkit's start-up first. On an
// error after the native window exists, the object is disposed of first.
Result<void> initWindowWithCfg(const WindowCfg& cfg);

// initWindowWithCfg with the given values and the bounds left to the system.
Result<void> InitWindow(Window* window, Window* parent, std::wstring className, DWORD style, DWORD exStyle);

// The toolkit's window procedure: hands the message to the object bound to
// hwnd (most derived WndProc) or to DefWindowProc. A fault raised meanwhile
// goes to the application's recovery step (application.h) and the message
// then returns 0.
LRESULT CALLBACK defaultWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Sets and clears bits of a window long (GWL_STYLE, GWL_EXSTYLE); writes only
// when the value changes. Errors "GetWindowLong" and "SetWindowLong".
Result<void> setAndClearWindowLongBits(HWND hwnd, int index, DWORD set, DWORD clear);

}  // namespace tessel
