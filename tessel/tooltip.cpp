/*
 * Wraps the system tool-tip control. newToolTip creates the window with a forced pop-up style and
 * a wrap width, and NewToolTip also places it top-most. Widget-level calls map a widget to a
 * native handle with hwndForTool. The handle-level addTool, removeTool, text and setText then
 * build a TOOLINFOW record keyed by that handle and send the matching TTM message. For a tool tip
 * made late, addToolsOfWidgetsMadeBefore registers the group's widgets that already exist.
 */
#include "tessel/tooltip.h"

#include <array>
#include <vector>

#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/tooltiptext.h"
#include "tessel/widget.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

static_assert(sizeof(TOOLINFOW) == 72, "the tool record the tool-tip control expects");

// A tool's record with the text buffer it points into; kept on the heap so the pointer stays valid.
struct ToolInfo {
  TOOLINFOW info{};
  // One unit more than maxToolTipTextUnits, so a full 1023-unit text still has room for its
  // terminating zero.
  std::array<wchar_t, maxToolTipTextUnits + 1> text{};
};

// The record of a tool identified by hwnd.
TOOLINFOW toolRecord(HWND hwnd) {
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  // The handle is both the window and the identifier, matching TTF_IDISHWND in addTool, so add,
  // delete, get and set all find the same tool.
  info.uId = reinterpret_cast<UINT_PTR>(hwnd);
  return info;
}

// The tool's filled record (text included), or null for an unknown tool.
std::unique_ptr<ToolInfo> toolInfo(HWND toolTip, HWND hwnd) {
  auto tool = std::make_unique<ToolInfo>();
  tool->info = toolRecord(hwnd);
  // The record points into the buffer of the same heap object, so TTM_GETTOOLINFOW writes the text
  // there; a zero reply means the control has no such tool.
  tool->info.lpszText = tool->text.data();
  if (sysbind::SendMessage(toolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool->info)) == 0) return nullptr;
  return tool;
}

}  // namespace

Result<Owned<ToolTip>> newToolTip(DWORD style) {
  Owned<ToolTip> toolTip(new ToolTip());
  WindowCfg cfg;
  cfg.Window = toolTip.get();
  cfg.ClassName = TOOLTIPS_CLASSW;
  cfg.Style = style | WS_POPUP | WS_DISABLED | TTS_ALWAYSTIP | TTS_NOPREFIX;
  // A creation error is passed up before any message is sent to a window that was not made.
  if (Result<void> made = initWindowWithCfg(cfg); !made) return made.error();
  (void)sysbind::SendMessage(toolTip->Handle(), TTM_SETMAXTIPWIDTH, 0, ToolTip::maxTipWidth);
  return toolTip;
}

Result<Owned<ToolTip>> NewToolTip() {
  Result<Owned<ToolTip>> toolTip = newToolTip(0);
  if (!toolTip) return toolTip;
  // Above other top-most windows, so tips are never hidden.
  (void)sysbind::SetWindowPos((*toolTip)->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  return toolTip;
}

HWND hwndForTool(Widget& widget) {
  // A provider, such as a label, names its inner control instead of its own window.
  if (auto* provider = dynamic_cast<ToolTipHandleProvider*>(&widget)) return provider->handleForToolTip();
  return widget.Handle();
}

Result<void> ToolTipHandleProvider::addToolMadeLater(ToolTip& toolTip) {
  return toolTip.addTool(handleForToolTip(), false);
}

Result<void> addToolsOfWidgetsMadeBefore(ToolTip& toolTip, const WindowGroup& group) {
  // Collected first: registering sends messages, and nothing may change the registry under a walk.
  std::vector<WidgetBase*> widgets;
  // Only windows of this group that are widgets are kept.
  windowRegistry::ForEach([&](WindowBase& window) {
    if (window.group() != &group) return;
    if (auto* widget = dynamic_cast<WidgetBase*>(&window)) widgets.push_back(widget);
  });
  for (WidgetBase* widget : widgets) {
    auto* provider = dynamic_cast<ToolTipHandleProvider*>(widget);
    // Providers go through addToolMadeLater so their type may override it. At the first failure
    // the loop stops, and the widgets after it stay unregistered.
    Result<void> added = provider ? provider->addToolMadeLater(toolTip) : toolTip.AddTool(*widget);
    if (!added) return added;
  }
  return Ok();
}

Result<void> ToolTip::AddTool(Widget& widget) { return addTool(hwndForTool(widget), false); }
Result<void> ToolTip::RemoveTool(Widget& widget) { return removeTool(hwndForTool(widget)); }
std::string ToolTip::Text(Widget& widget) const { return text(hwndForTool(widget)); }
Result<void> ToolTip::SetText(Widget& widget, std::string_view value) { return setText(hwndForTool(widget), value); }

Result<void> ToolTip::addTool(HWND hwnd, bool track) {
  // A label registers before its inner control exists, and again after.
  if (!hwnd) return Ok();
  TOOLINFOW info = toolRecord(hwnd);
  // Sub-classing: the control watches the tool's mouse messages itself.
  info.uFlags = TTF_IDISHWND | (track ? TTF_TRACK : TTF_SUBCLASS);
  if (sysbind::SendMessage(Handle(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) == 0)
    return newError("TTM_ADDTOOL failed");
  return Ok();
}

Result<void> ToolTip::removeTool(HWND hwnd) {
  TOOLINFOW info = toolRecord(hwnd);
  (void)sysbind::SendMessage(Handle(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return Ok();
}

std::string ToolTip::text(HWND hwnd) const {
  std::unique_ptr<ToolInfo> tool = toolInfo(Handle(), hwnd);
  if (!tool) return {};
  // Forcing the last unit to zero keeps the conversion inside the buffer even when the control
  // filled all of it.
  tool->text.back() = L'\0';
  return sysbind::ToUtf8(tool->text.data());
}

Result<void> ToolTip::setText(HWND hwnd, std::string_view value) {
  std::unique_ptr<ToolInfo> tool = toolInfo(Handle(), hwnd);
  if (!tool) return newError("unknown tool");
  // At most 1023 UTF-16 units, never half a character.
  std::wstring wide = sysbind::ToUtf16(value);
  // Example: for 1024 units where units 1022 and 1023 form a surrogate pair, adding the pair would
  // make 1024 units, so 1022 are kept.
  wide.resize(toolTipTextCut(std::wstring_view(wide)));
  // The other fields stay as the control reported them. wide outlives the send that reads it.
  tool->info.lpszText = wide.data();
  (void)sysbind::SendMessage(Handle(), TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool->info));
  return Ok();
}

Result<void> ToolTip::setTitle(std::string_view title, WPARAM icon) {
  const std::wstring wide = sysbind::ToUtf16(title);
  if (sysbind::SendMessage(Handle(), TTM_SETTITLEW, icon, reinterpret_cast<LPARAM>(wide.c_str())) == 0)
    return newError("TTM_SETTITLE failed");
  return Ok();
}

Result<void> ToolTip::SetTitle(std::string_view title) { return setTitle(title, TTI_NONE); }
Result<void> ToolTip::SetInfoTitle(std::string_view title) { return setTitle(title, TTI_INFO); }
Result<void> ToolTip::SetWarningTitle(std::string_view title) { return setTitle(title, TTI_WARNING); }
Result<void> ToolTip::SetErrorTitle(std::string_view title) { return setTitle(title, TTI_ERROR); }

}  // namespace tessel
