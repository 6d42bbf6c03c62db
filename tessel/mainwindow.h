// MainWindow: the application's top-level frame, a form with a menu bar, a
// tool bar across the top of its client area and a status bar along its
// bottom; the client composite fills the space between the two bars.
//
// The bars are made when the program first asks for them (ToolBar,
// StatusBar, SetToolBar): until then they would stay empty and hidden, and a
// window that never uses them starts without their controls and tool tips.
//
// Ownership. The main window owns its tool bar and status bar objects; their
// native windows are children of the main window and go with it (each object
// disposes of itself on its WM_DESTROY). When the window is destroyed its
// menu bar is detached and disposed of: its actions leave it (and submenus go
// with their actions), so none is left registered with a dead native menu.
// The Menu object itself stays, disposed, for whoever still points to it.
//
// Threads: the user-interface thread only, as for every form.
#pragma once

#include <memory>
#include <string>

#include "tessel/formbase.h"
#include "tessel/menu.h"
#include "tessel/statusbar.h"
#include "tessel/toolbar.h"

namespace tessel {

inline constexpr wchar_t mainWindowWindowClass[] = L"\\o/ Tessel_MainWindow_Class \\o/";

// The creation record of a main window.
struct MainWindowCfg {
  std::string Name;  // the window's name and so its initial title
  // Initial bounds in pixels; all zero lets the system choose.
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  // The window style; the usual frame unless a caller (a test) wants another.
  DWORD Style = WS_OVERLAPPEDWINDOW;
};

class MainWindow : public FormBase, public Menuer {
 public:
  ~MainWindow() override = default;

  // The menu bar; also what the window core asks for when a shortcut is
  // pressed (Menuer): only actions in it, or in its submenus, fire.
  tessel::Menu* Menu() const override { return menu_.get(); }
  // Installs tb as the tool bar (null removes it) and hands back the previous
  // one (the empty tool bar if none was installed yet), whose native window is
  // detached from the main window.
  Owned<tessel::ToolBar> SetToolBar(Owned<tessel::ToolBar> tb);
  // The tool bar: the first call makes an empty horizontal one with button
  // style 0 across the top. Null after SetToolBar(nullptr), or when it cannot
  // be made (no window, or its creation failed; a later call tries again).
  tessel::ToolBar* ToolBar();
  // The status bar: the first call makes an empty one along the bottom. Null
  // when it cannot be made (as for the tool bar).
  tessel::StatusBar* StatusBar();

  // The client area left for the composite: below a tool bar with actions,
  // above a visible status bar.
  Rectangle ClientBoundsPixels() const override;
  // Redraws the menu bar and requests a layout before showing.
  void SetVisible(bool visible) override;
  // The form's font, then the bars'.
  void applyFont(tessel::Font* font) override;
  // Positions the bars on size changes; refreshes menu images before a pop-up
  // opens; disposes of the menu bar when the window is destroyed.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend Result<Owned<MainWindow>> NewMainWindowWithCfg(const MainWindowCfg& cfg);
  MainWindow() = default;

  // Takes a bar out of the container it was made in and makes it a direct child of the main window.
  void adoptBar(WidgetBase& bar);
  // Makes the empty tool bar and installs it.
  Result<void> makeToolBar();
  // Makes the empty status bar, a direct child that relayouts the form when shown or hidden.
  Result<void> makeStatusBar();
  // Gives a bar made now the identifier set aside for it, and hands the
  // identifiers its making took back to the client area.
  void keepSetAsideChildID(WidgetBase& bar, int id, int lastBefore);
  // Keeps the bars at the top and bottom of the client area.
  void positionBars();
  // Detaches the menu bar from the window that is being destroyed and disposes of it.
  void disposeMenu(HWND hwnd);

  std::unique_ptr<WINDOWPLACEMENT> windowPlacement_;  // a saved placement; nothing sets it yet
  std::shared_ptr<tessel::Menu> menu_;
  Owned<tessel::ToolBar> toolBar_;
  Owned<tessel::StatusBar> statusBar_;
  bool toolBarMade_ = false;  // the empty tool bar was made (and maybe replaced since)
  // The control identifiers the bars would have had if made with the window,
  // set aside then: the client area's other children get the same identifiers
  // whenever the bars are made (tool-bar commands rely on them, see container).
  int toolBarChildID_ = 0;
  int statusBarChildID_ = 0;
};

// A main window (hidden) with an empty menu bar; its empty tool bar and
// status bar follow when first asked for.
Result<Owned<MainWindow>> NewMainWindowWithCfg(const MainWindowCfg& cfg);

}  // namespace tessel
