// WindowBase: what every toolkit window shares — the native handle, its
// events, size limits, font, background and cursor, the enabled, visible and
// suspended flags — and the common message handling (windowproc.cpp).
//
// Ownership and lifetime. The object owns its native window (hWnd) from
// binding (initWindowWithCfg) until Dispose; while bound it is in the window
// registry and holds one reference on its thread's window group. Dispose may
// run twice (directly, then again from WM_DESTROY) and does its one-time
// steps once. The font is a shared object of the process-wide registry that
// the window only refers to; the background brush and the cursor are shared
// (std::shared_ptr) with whoever else uses them; the context menu and the
// disposables are owned and disposed of with the window.
//
// Threads. Everything runs on the window's thread, except Handle(),
// Synchronize() and synchronizeLayout(), which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessel/actionlist.h"
#include "tessel/brush.h"
#include "tessel/dropfiles.h"
#include "tessel/event.h"
#include "tessel/geometry.h"
#include "tessel/property.h"
#include "tessel/result.h"
#include "tessel/settings.h"
#include "tessel/textsizecache.h"
#include "tessel/window.h"

namespace tessel {

class Canvas;
class WindowGroup;
struct formLayoutResult;

// Sends WM_SETFONT with font's handle for the window's DPI.
void SetWindowFont(HWND hwnd, Font& font);
// Sends WM_SETFONT (redrawing); a registered widget then requests a layout.
void setWindowFont(HWND hwnd, HFONT handle);

// A window whose state is saved and restored with its form.
class Persistable {
 public:
  virtual bool Persistent() const = 0;
  virtual void SetPersistent(bool value) = 0;
  virtual Result<void> SaveState() = 0;
  virtual Result<void> RestoreState() = 0;

 protected:
  ~Persistable() = default;
};

class WindowBase : public virtual Window, public BrushUser {
 public:
  WindowBase() = default;
  ~WindowBase() override;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // ---- Window ----
  WindowBase* AsWindowBase() noexcept override { return this; }
  HWND Handle() const noexcept override { return hWnd_.load(std::memory_order_acquire); }
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Dispose() override;
  tessel::Form* Form() override;
  // GetDpiForWindow, asked anew on every call.
  int DPI() const override;

  // Screen coordinates from GetWindowRect; the zero rectangle on failure.
  Rectangle BoundsPixels() const override;
  // MoveWindow with repaint; error "MoveWindow".
  Result<void> SetBoundsPixels(Rectangle bounds) override;
  Rectangle ClientBoundsPixels() const override;
  Size SizePixels() const override;

  // IsWindowVisible.
  bool Visible() const override;
  // Shows (without activating) or hides; publishes the visible-changed events
  // of this window and its descendants, and for a change also requests a layout.
  void SetVisible(bool visible) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  bool Focused() const override;
  // Error "SetFocus" when the focus did not move to this window.
  Result<void> SetFocus() override;
  bool Suspended() const override { return suspended_; }
  // Stops (true) or resumes drawing with WM_SETREDRAW; resuming invalidates and requests a layout.
  void SetSuspended(bool suspended) override;
  // InvalidateRect of the whole window with erasing; error "InvalidateRect failed".
  Result<void> Invalidate() override;
  // Climbs to the form to lay out and starts or schedules its layout (layoutrequest.cpp).
  void RequestLayout() override;

  Brush* Background() const override { return background_.get(); }
  tessel::Font* Font() const override;
  void SetCursor(std::shared_ptr<Cursor> cursor) override { cursor_ = std::move(cursor); }
  PopupMenu* ContextMenu() const override { return contextMenu_.get(); }
  // The centre of the window rectangle in screen coordinates.
  Point ContextMenuLocation() const override;

  void applyEnabled(bool enabled) override;
  void applyFont(tessel::Font* font) override;
  void ApplySysColors() override;
  void ApplyDPI(int dpi) override;

  void Synchronize(std::function<void()> f) override;

  // ---- Identity ----
  const std::string& Name() const noexcept { return name_; }
  // The name is the window text at creation and a step of the state path.
  void SetName(std::string name) { name_ = std::move(name); }
  // The window's group; null before binding.
  WindowGroup* group() const noexcept { return group_.get(); }
  // The same, shared: for work that may outlive the window (a timer thread's queued step).
  std::shared_ptr<WindowGroup> sharedGroup() const noexcept { return group_; }
  // The previous procedure of a sub-classed system control, else null.
  WNDPROC origWndProc() const noexcept { return origWndProcPtr_; }
  // Expires when the object is destroyed: walks that call out (event
  // handlers may delete windows) check it before touching a window again.
  std::weak_ptr<const void> watchLifetime() const noexcept { return lifetime_.Watch(); }
  // Drops the cached containing form (a widget moved to another container).
  void forgetCachedForm() noexcept { form_ = nullptr; }

  // ---- Geometry ----
  // SizePixels in 96-dpi units.
  tessel::Size Size() const;
  Result<void> SetSizePixels(tessel::Size size);
  Result<void> SetXPixels(std::int64_t x);
  Result<void> SetYPixels(std::int64_t y);
  Result<void> SetWidthPixels(std::int64_t width);
  Result<void> SetHeightPixels(std::int64_t height);
  // Width and height in 96-dpi units.
  Result<void> SetWidth(std::int64_t width);
  Result<void> SetHeight(std::int64_t height);
  // The window size for a client size, and back (through the object's overrides).
  tessel::Size sizeFromClientSizePixels(tessel::Size clientSize) const;
  tessel::Size clientSizeFromSizePixels(tessel::Size size) const;

  // Size limits in 96-dpi units; zero means no limit.
  tessel::Size MinSize() const noexcept { return minSize96dpi_; }
  tessel::Size MaxSize() const noexcept { return maxSize96dpi_; }
  tessel::Size MinSizePixels() const;
  tessel::Size MaxSizePixels() const;
  // Errors "min must be positive" and "max must be greater as or equal to
  // min"; stores both limits otherwise. Forms apply them when asked for their tracking size.
  Result<void> SetMinMaxSize(tessel::Size min, tessel::Size max);

  // Conversions at the window's DPI, rounded half away from zero.
  std::int64_t IntFrom96DPI(std::int64_t value) const;
  std::int64_t IntTo96DPI(std::int64_t value) const;
  tessel::Size SizeFrom96DPI(tessel::Size size) const;
  tessel::Size SizeTo96DPI(tessel::Size size) const;

  // ---- State ----
  // The visibility last asked for (SetVisible or the creation style).
  bool visibleFlag() const noexcept { return visible_; }
  // The window's own enabled flag, whatever its parents say.
  bool enabledFlag() const noexcept { return enabled_; }
  // Whether the window has a font of its own.
  bool hasOwnFont() const noexcept { return font_ != nullptr; }
  // Gives the window a font of its own (shared, not owned; null: the parent's
  // or the default font) and applies it to the window and its descendants.
  void SetFont(tessel::Font* font);
  Cursor* cursor() const noexcept { return cursor_.get(); }
  // The window's context menu (none: no menu); the window disposes of it in
  // its own disposal. Shared, since menus are made shared (newPopupMenu).
  void SetContextMenu(std::shared_ptr<PopupMenu> menu) { contextMenu_ = std::move(menu); }
  // Something to dispose of with the window, in the order added.
  void AddDisposable(std::unique_ptr<Disposable> disposable) { disposables_.push_back(std::move(disposable)); }

  // ---- Fonts and text measurement ----
  // The size of text in the window's font at its DPI, cached per window: width
  // 0 measures unwrapped (the cache keys it by the window's width), a
  // positive width wraps words.
  tessel::Size calculateTextSizeImplForWidth(std::string_view text, std::int64_t width);
  // The size of the window's own text.
  tessel::Size calculateTextSizeForWidth(std::int64_t width);
  tessel::Size calculateTextSize() { return calculateTextSizeForWidth(0); }
  // The dialog base units of the window's font at its DPI.
  tessel::Size dialogBaseUnits() const;
  // A size in dialog units in pixels.
  tessel::Size dialogBaseUnitsToPixels(tessel::Size dialogUnits) const;
  // The per-window measurement cache.
  const TextSizeCache& textSizeCache() const noexcept { return calcTextSizeInfo2TextSize_; }

  // ---- Properties ----
  // Registers a named property of the window; faults "property must not be
  // nil" and "property already registered". The window's Dispose (and its
  // end) makes its properties inert, whoever still holds them.
  void MustRegisterProperty(std::string name, std::shared_ptr<tessel::Property> property);
  // The property registered under the name, or null.
  std::shared_ptr<tessel::Property> Property(std::string_view name) const { return properties_.Property(name); }

  // ---- Shortcuts ----
  // The actions whose shortcuts this window serves (made on first use; the
  // form's key handling reads them).
  ActionList& ShortcutActions();

  // ---- Drawing ----
  // A canvas on the window's context (GetDC), released when the canvas is
  // disposed of; it draws at the window's DPI. Fails with "GetDC failed".
  Result<Canvas> CreateCanvas();

  // ---- Background ----
  // Makes brush the background (null: none) and repaints.
  void SetBackground(std::shared_ptr<Brush> brush);
  // Whether the background is the shared transparent brush.
  bool hasNullBackground() const noexcept;
  // The brush that shows behind the window: its own background, or for a
  // transparent widget the first background up its native parents; with the
  // window where it was found. A per-window brush is replaced by its delegate
  // for that window.
  std::pair<Brush*, WindowBase*> backgroundEffective();
  // The area a per-window background brush covers: the client area at the window's DPI.
  tessel::Size brushAreaPixels() const override { return ClientBoundsPixels().Size(); }
  int brushAreaDPI() const override { return DPI(); }
  Event& brushAreaChanged() override { return SizeChanged(); }
  // Transparent text over a container, and patterned brushes aligned across child windows.
  static void prepareDCForBackground(HDC hdc, HWND hwnd, WindowBase& owner);
  // The brush for a child control's WM_CTLCOLOR… (text and background colours set in hdc), or null.
  HBRUSH handleWMCTLCOLOR(HDC hdc, HWND child);

  // ---- Descendants ----
  // Calls f for every registered descendant window (system order) until it returns false.
  void ForEachDescendant(const std::function<bool(WindowBase&)>& f) const;
  // The same with every descendant handle, registered or not.
  void forEachDescendantRaw(const std::function<bool(HWND)>& f) const;

  // ---- State storage ----
  // The window's name after its registered ancestors' paths and "/".
  std::string path() const;
  // Errors "App().Settings() must not be nil" without a settings store.
  Result<std::string> ReadState() const;
  Result<void> WriteState(const std::string& state);
  // The state of every persistable descendant; stops at the first error or container.
  Result<void> SaveState();
  Result<void> RestoreState();

  // ---- Cross-thread ----
  // Keeps result as its form's pending layout in the group and wakes the thread. Any thread.
  void synchronizeLayout(formLayoutResult result);

  // ---- Events ----
  Event& Disposing() noexcept { return disposingPublisher_.Event(); }
  DropFilesEvent& DropFiles() noexcept { return dropFilesPublisher_.Event(); }
  KeyEvent& KeyDown() noexcept { return keyDownPublisher_.Event(); }
  KeyEvent& KeyPress() noexcept { return keyPressPublisher_.Event(); }
  KeyEvent& KeyUp() noexcept { return keyUpPublisher_.Event(); }
  MouseEvent& MouseDown() noexcept { return mouseDownPublisher_.Event(); }
  MouseEvent& MouseUp() noexcept { return mouseUpPublisher_.Event(); }
  MouseEvent& MouseMove() noexcept { return mouseMovePublisher_.Event(); }
  MouseEvent& MouseWheel() noexcept { return mouseWheelPublisher_.Event(); }
  Event& BoundsChanged() noexcept { return boundsChangedPublisher_.Event(); }
  Event& SizeChanged() noexcept { return sizeChangedPublisher_.Event(); }
  Event& EnabledChanged() noexcept { return enabledChangedPublisher_.Event(); }
  Event& VisibleChanged() noexcept { return visibleChangedPublisher_.Event(); }
  Event& FocusedChanged() noexcept { return focusedChangedPublisher_.Event(); }

 protected:
  // Default processing of a message for hwnd: the previous procedure of a
  // sub-classed system control bound to hwnd, else DefWindowProc.
  static LRESULT defaultProcessing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The same with the previous procedure already looked up.
  static LRESULT callPrevious(WNDPROC previous, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  void publishVisibleChanged() const { visibleChangedPublisher_.Publish(); }
  void publishKeyUp(Key key) const { keyUpPublisher_.Publish(key); }
  // The key-down handling (key events and menu shortcuts); sub-classed inner
  // controls (a combo box's edit field) run it for their widget.
  void handleKeyDown(WPARAM key, LPARAM lParam);
 public:
  // The system key-down (a key with Alt, or F10): menu shortcuts only. True
  // when an action fired; the key is then consumed, not given to the system.
  // The form's message loop asks it before translating the key (formkeys.h).
  bool handleSysKeyDown(WPARAM key, LPARAM lParam);

 private:
  friend Result<void> initWindowWithCfg(const WindowCfg& cfg);

  // Registers "Enabled", "Visible" and "Focused" (run by initWindowWithCfg).
  void registerStandardProperties();

  // Message handlers of WndProc (windowproc.cpp).
  // Whether an action fired.
  bool triggerShortcutAction(Key key);
  LRESULT handleEraseBackground(HWND hwnd, HDC hdc, WNDPROC previous, WPARAM wParam, LPARAM lParam);
  bool handleContextMenu(HWND source, LPARAM lParam);
  bool handleWindowPosChanged(const WINDOWPOS& pos);
  void handleDestroy(HWND hwnd);

  // The window group's reference; shared so a group outlives a Done that disposes of it.
  std::shared_ptr<WindowGroup> group_;
  tessel::Form* form_ = nullptr;  // cached containing form
  std::atomic<HWND> hWnd_{nullptr};
  WNDPROC origWndProcPtr_ = nullptr;  // previous procedure of a sub-classed system control
  std::string name_;
  tessel::Font* font_ = nullptr;  // explicit font; null means the default font (or the parent's)
  HFONT hFont_ = nullptr;         // handle last sent with WM_SETFONT
  std::shared_ptr<PopupMenu> contextMenu_;
  std::unique_ptr<ActionList> shortcutActions_;
  PropertyTable properties_;  // made inert by Dispose and with the object
  std::vector<std::unique_ptr<Disposable>> disposables_;

  EventPublisher disposingPublisher_;
  DropFilesEventPublisher dropFilesPublisher_;
  KeyEventPublisher keyDownPublisher_;
  KeyEventPublisher keyPressPublisher_;
  KeyEventPublisher keyUpPublisher_;
  MouseEventPublisher mouseDownPublisher_;
  MouseEventPublisher mouseUpPublisher_;
  MouseEventPublisher mouseMovePublisher_;
  MouseEventPublisher mouseWheelPublisher_;
  EventPublisher boundsChangedPublisher_;
  EventPublisher sizeChangedPublisher_;
  EventPublisher enabledChangedPublisher_;
  EventPublisher visibleChangedPublisher_;
  EventPublisher focusedChangedPublisher_;

  TextSizeCache calcTextSizeInfo2TextSize_;
  tessel::Size maxSize96dpi_;
  tessel::Size minSize96dpi_;
  std::shared_ptr<Brush> background_;
  std::shared_ptr<Cursor> cursor_;
  bool suspended_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  LifetimeToken lifetime_;
};

}  // namespace tessel
