// Tool tips: the system tool-tip control that shows a widget's tip text when
// the mouse rests on it. Each window group has one (WindowGroup::CreateToolTip),
// made with the first tip text: no tip shows without a text, so until then no
// window is needed. Every widget is its tool: the widgets made before the tool
// tip are registered when it is made, later ones when they are made. A tool
// is identified by one native window handle (TTF_IDISHWND). Texts are cut to
// 1023 UTF-16 units without splitting a character; tips wrap at 300 pixels.
//
// Ownership: the window group owns its tool tip; tools are plain handles the
// tool tip does not own. Threads: the group's thread only.
#pragma once

#include <string>

#include "tessel/result.h"
#include "tessel/windowbase.h"

namespace tessel {

class Widget;
class WindowGroup;
class ToolTip;

// A widget whose pointer-sensitive window is not its own (a label's inner
// static control) names that window for its tool.
class ToolTipHandleProvider {
 public:
  virtual HWND handleForToolTip() const = 0;
  // Registers that window with a tool tip made after it (addTool by default).
  virtual Result<void> addToolMadeLater(ToolTip& toolTip);

 protected:
  ~ToolTipHandleProvider() = default;
};

class ToolTip : public WindowBase {
 public:
  // The wrapping width of tips, in pixels.
  static constexpr int maxTipWidth = 300;

  // Registers the widget as a tool (watching its window's messages itself);
  // error "TTM_ADDTOOL failed".
  Result<void> AddTool(Widget& widget);
  // Removes the widget's tool; unknown tools are ignored.
  Result<void> RemoveTool(Widget& widget);
  // The widget's tip text; empty when it has none or is no tool.
  std::string Text(Widget& widget) const;
  // Sets the widget's tip text, cut to 1023 UTF-16 units; error "unknown tool".
  Result<void> SetText(Widget& widget, std::string_view text);

  // The same on native handles. addTool accepts a null handle and does nothing.
  Result<void> addTool(HWND hwnd, bool track);
  Result<void> removeTool(HWND hwnd);
  std::string text(HWND hwnd) const;
  Result<void> setText(HWND hwnd, std::string_view text);

  // Titles with no icon, the information, warning or error icon.
  Result<void> SetTitle(std::string_view title);
  Result<void> SetInfoTitle(std::string_view title);
  Result<void> SetWarningTitle(std::string_view title);
  Result<void> SetErrorTitle(std::string_view title);

 private:
  friend Result<Owned<ToolTip>> newToolTip(DWORD style);
  ToolTip() = default;
  Result<void> setTitle(std::string_view title, WPARAM icon);
};

// The tool tip of a window group: newToolTip(0), placed above other top-most windows.
Result<Owned<ToolTip>> NewToolTip();
// A tool-tip window with style | WS_POPUP | WS_DISABLED | TTS_ALWAYSTIP | TTS_NOPREFIX.
Result<Owned<ToolTip>> newToolTip(DWORD style);

// The handle a widget's tool is registered under: handleForToolTip() or the widget's own.
HWND hwndForTool(Widget& widget);

// Registers every widget of the group as a tool of a tool tip made after
// them, so that it knows them as if it had been there when they were made.
// The first failure is returned.
Result<void> addToolsOfWidgetsMadeBefore(ToolTip& toolTip, const WindowGroup& group);

}  // namespace tessel
