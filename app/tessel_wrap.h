// Small helpers of the application over the toolkit: notices, the folder
// picker, the window icon, and WinResMgr, the builder that assembles the
// fixed-size main window row by row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/visiblezeroes.h"
#include "tessel/window.h"

namespace tessel {
class CheckBox;
class Container;
class Form;
class Icon;
class Label;
class LineEdit;
class MainWindow;
class PushButton;
class Splitter;
}  // namespace tessel

namespace app {

using tessel::VisibleZeroes;

// Shows a notice: a message box with no owner, the caption "알림" and a single
// OK button. Blocks the calling thread (any thread) until dismissed.
void MsgBox(std::string_view text);

// The folder the user picks in the folder dialog titled "경로 선택", or empty
// when it was cancelled, failed or gave no path. The dialog is owned by
// owner (when given), which stays disabled while it is open: no run can
// start with the old folder and then show the new one in the field.
std::string GetSavePath(tessel::Form* owner);

// The window icon (resource 2 of the program), or null when it cannot be loaded.
std::shared_ptr<tessel::Icon> GetTesselIcon();

// Builds a fixed-size main window: widgets go into the open row (a horizontal
// splitter) or, with none open, below the previous ones. The widgets belong
// to the builder, which lives as long as the window. Toolkit errors inside
// are ignored, as a window that lacks a widget is still of use.
class WinResMgr {
 public:
  // The window "QOR" titled title, width × height in 96-dpi units, not
  // resizable, without minimize and maximize boxes; icon may be null.
  WinResMgr(std::string_view title, int width, int height, std::shared_ptr<tessel::Icon> icon);
  ~WinResMgr();
  WinResMgr(const WinResMgr&) = delete;
  WinResMgr& operator=(const WinResMgr&) = delete;

  tessel::MainWindow* Window() const noexcept { return window.get(); }

  // Opens a row: a horizontal splitter in the current container.
  tessel::Splitter* HSplit();
  // Closes the open row; nothing when none is open.
  void EndSplit();
  // A label, left-aligned and vertically centred.
  tessel::Label* Label(std::string_view text);
  // A label centred both ways.
  tessel::Label* LabelCenter(std::string_view text);
  // A check box; handler runs on every later change of its state.
  tessel::CheckBox* CheckBox(std::string_view text, bool checked, std::function<void()> handler);
  // A push button; handler runs on every click.
  tessel::PushButton* PushButton(std::string_view text, std::function<void()> handler);
  // A line edit; a label made just before it in the same container names it
  // for screen readers (Label::SetLabelFor).
  tessel::LineEdit* LineEdit(bool readOnly);

  // Centres the window on the desktop.
  void Center();
  // Clears the sizing border.
  void NoResize();
  void DisableMinMaxBox(bool disableMinimize, bool disableMaximize);
  // The widget that gets the keyboard focus once the window shows.
  void FocusWhenShown(tessel::Window* widget) { focusWhenShown = widget; }
  // Centres, shows, brings to the foreground, focuses the widget named by
  // FocusWhenShown and runs the message loop.
  void StartForeground();

 private:
  // The open row, or the main window when none is open.
  tessel::Window* current() const;
  // Keeps a made widget and returns it.
  template <typename T>
  T* keep(tessel::Owned<T> widget);

  tessel::Owned<tessel::MainWindow> window;
  std::vector<tessel::Splitter*> parentList;  // open rows, innermost last
  tessel::Window* focusWhenShown = nullptr;
  std::vector<tessel::Owned<tessel::Window>> widgets;  // every widget made, disposed with the builder
};

}  // namespace app
