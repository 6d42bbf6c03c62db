#include "tessel/applylayoutresults.h"
#include "tessel/toolkitinit.h"

#include <atomic>

#include "sysbind/comctl32.h"
#include "tessel/brush.h"
#include "tessel/composite.h"
#include "tessel/font.h"
#include "tessel/iconcache.h"
#include "tessel/numberlocale.h"
#include "tessel/pen.h"
#include "tessel/registeredmessages.h"
#include "tessel/startuptrace.h"
#include "tessel/windowclass.h"
#include "tessel/windowgroup.h"

namespace tessel {

namespace {

// The common controls the toolkit uses: list views, tree views, tabs, progress bars, links.
constexpr DWORD commonControlClasses =
    ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS;
static_assert(commonControlClasses == 0x802B);

// The once-flag of the start-up: 0 until the first window creation flips it to 1.
std::atomic<int> startedFlag{0};

// Classes whose modules do nothing else at start-up. The further widgets
// (custom widget, dialog, group box, number edit, scroll view, spacer, table
// view, tab page, tab widget, web view) are declared and nothing more: this
// program creates none of them. Classes of modules built later (main window,
// splitter, splitter handle, static text) are declared here until those
// modules take their step over. Each is registered with its first window.
void declareCompositeClass() { MustDeclareWindowClass(compositeWindowClass); }
void declareCustomWidgetClass() { MustDeclareWindowClass(L"\\o/ Tessel_CustomWidget_Class \\o/"); }
void declareDialogClass() { MustDeclareWindowClass(L"\\o/ Tessel_Dialog_Class \\o/"); }
void declareGroupBoxClass() { MustDeclareWindowClass(L"\\o/ Tessel_GroupBox_Class \\o/"); }
void declareMainWindowClass() { MustDeclareWindowClass(L"\\o/ Tessel_MainWindow_Class \\o/"); }
void declareNumberEditClass() { MustDeclareWindowClass(L"\\o/ Tessel_NumberEdit_Class \\o/"); }
void declareScrollViewClass() { MustDeclareWindowClass(L"\\o/ Tessel_ScrollView_Class \\o/"); }
void declareSpacerClass() { MustDeclareWindowClass(L"\\o/ Tessel_Spacer_Class \\o/"); }
void declareSplitterClass() { MustDeclareWindowClass(L"\\o/ Tessel_Splitter_Class \\o/"); }
void declareSplitterHandleClass() { MustDeclareWindowClass(L"\\o/ Tessel_SplitterHandle_Class \\o/"); }
void declareStaticClass() { MustDeclareWindowClass(L"\\o/ Tessel_Static_Class \\o/"); }
void declareTableViewClass() { MustDeclareWindowClass(L"\\o/ Tessel_TableView_Class \\o/"); }
void declareTabPageClass() { MustDeclareWindowClass(L"\\o/ Tessel_TabPage_Class \\o/"); }
void declareTabWidgetClass() { MustDeclareWindowClass(L"\\o/ Tessel_TabWidget_Class \\o/"); }
void declareWebViewClass() { MustDeclareWindowClass(L"\\o/ Tessel_WebView_Class \\o/"); }

// The shared drawing resources, made now so later failures cannot surprise a paint.
void makeSharedBrushes() {
  (void)sharedNullBrush();
  (void)sharedButtonFaceBrush();
}
void makeSharedPens() { (void)sharedNullPen(); }
void makeDefaultFont() { (void)DefaultFont(); }
void makeIconCache() { (void)sharedIconCache(); }

// The forms' step: the registered messages, the active form's part in event
// publishing, and the application of their layouts.
void initForms() {
  registerToolkitMessages();
  installActiveFormLookup();
  installLayoutResultsApplier();
}

// The steps, one per toolkit source file that needs one, in file-name order.
// A null step has nothing to do in C++: system-callable callbacks are plain
// functions and COM interface tables are static vtables, so the steps that
// only made those (canvas, combobox, commondialogs, container, textedit, the
// web view's embedding objects, window) keep their place but run nothing.
// The clipboard keeps its place too: its window is made for its first listener.
const ToolkitInitializer steps[] = {
    {"brush", makeSharedBrushes},
    {"canvas", nullptr},
    {"clipboard", nullptr},  // its window waits for the first listener (ClipboardContentsChanged)
    {"combobox", nullptr},
    {"commondialogs", nullptr},
    {"composite", declareCompositeClass},
    {"container", nullptr},
    {"customwidget", declareCustomWidgetClass},
    {"dialog", declareDialogClass},
    {"font", makeDefaultFont},
    {"form", initForms},
    {"groupbox", declareGroupBoxClass},
    {"iconcache", makeIconCache},
    {"mainwindow", declareMainWindowClass},
    {"numberedit", declareNumberEditClass},
    {"pen", makeSharedPens},
    {"scrollview", declareScrollViewClass},
    {"spacer", declareSpacerClass},
    {"splitter", declareSplitterClass},
    {"splitterhandle", declareSplitterHandleClass},
    {"static", declareStaticClass},
    {"tableview", declareTableViewClass},
    {"tabpage", declareTabPageClass},
    {"tabwidget", declareTabWidgetClass},
    {"textedit", nullptr},
    {"util", loadUserNumberSeparators},
    {"webview", declareWebViewClass},
    {"webview embedding objects", nullptr},
    {"window", nullptr},
};

}  // namespace

std::span<const ToolkitInitializer> toolkitInitializers() noexcept { return steps; }

bool toolkitInitialized() noexcept { return startedFlag.load(std::memory_order_acquire) != 0; }

void initToolkitOnce() {
  int expected = 0;
  if (!startedFlag.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return;

  // Common controls, then every step in order.
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = commonControlClasses;
  (void)sysbind::InitCommonControlsEx(&controls);
  TraceStartupStep("common controls");
  for (const ToolkitInitializer& step : steps)
    if (step.run) step.run();
  TraceStartupStep("toolkit steps");
}

}  // namespace tessel
