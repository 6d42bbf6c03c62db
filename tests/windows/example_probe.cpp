// Checks the example programs from outside, as a user sees them: finds the
// window, checks its controls (texts, and bounds that follow the layout at
// the session's DPI), works them, and closes the window.
//
//   example_probe hello <dpi>      the hello window and its layout
//   example_probe greet            check box, push button, message box, tool-bar commands
//   example_probe layouts <dpi>    the layouts window: greedy edit, stretch factors, splitter drag
//   example_probe close <title>    asks the window to close
//
// hello and layouts print the window's client area on the screen ("x y width height")
// for the screenshot. Exit status: 0 passed, 1 failed (the reasons on
// stderr), 2 bad command line. Every wait ends after ten seconds.
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Failures = std::vector<std::string>;

const std::wstring mainWindowClass = L"\\o/ Tessel_MainWindow_Class \\o/";
const std::wstring compositeClass = L"\\o/ Tessel_Composite_Class \\o/";
const std::wstring staticClass = L"\\o/ Tessel_Static_Class \\o/";
const std::wstring splitterClass = L"\\o/ Tessel_Splitter_Class \\o/";
const std::wstring handleClass = L"\\o/ Tessel_SplitterHandle_Class \\o/";

// The text as the window itself reports it (GetWindowText does not ask
// controls of another process).
std::wstring windowText(HWND window) {
  wchar_t text[512] = {};
  SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Calls done every 50 ms until it returns true or ten seconds have passed.
bool waitUntil(const std::function<bool()>& done) {
  for (int waited = 0; waited < 10000; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

// Descendants of root, in tree order.
std::vector<HWND> descendants(HWND root) {
  std::vector<HWND> found;
  EnumChildWindows(
      root, [](HWND child, LPARAM list) { return reinterpret_cast<std::vector<HWND>*>(list)->push_back(child), TRUE; },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The first descendant of root of the class (case-insensitive) with the text; null for none.
HWND find(HWND root, const std::wstring& cls, const std::wstring* text = nullptr) {
  for (HWND child : descendants(root))
    if (_wcsicmp(className(child).c_str(), cls.c_str()) == 0 && (!text || windowText(child) == *text)) return child;
  return nullptr;
}
HWND find(HWND root, const std::wstring& cls, const std::wstring& text) { return find(root, cls, &text); }

// The visible top-level window of the class whose text (or a child's text) matches.
HWND topLevel(const std::wstring& cls, const std::wstring& text, bool byChildText = false) {
  struct Search {
    const std::wstring& cls;
    const std::wstring& text;
    bool byChildText;
    HWND found = nullptr;
  } search{cls, text, byChildText};
  EnumWindows(
      [](HWND window, LPARAM parameter) {
        auto* s = reinterpret_cast<Search*>(parameter);
        if (!IsWindowVisible(window) || className(window) != s->cls) return TRUE;
        const bool match = s->byChildText ? find(window, L"Static", s->text) != nullptr : windowText(window) == s->text;
        if (match) s->found = window;
        return match ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window's rectangle in the client coordinates of reference.
RECT rectIn(HWND window, HWND reference) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE clientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// A 96-dpi length in pixels at dpi, halves away from zero, as the toolkit scales.
long scaled(long value, int dpi) { return std::lround(value * dpi / 96.0); }

// Records a failure when actual differs from expected.
void expectEq(Failures& failures, const char* what, long actual, long expected) {
  if (actual != expected)
    failures.push_back(std::string(what) + ": " + std::to_string(actual) + ", expected " + std::to_string(expected));
}
void expectTrue(Failures& failures, const char* what, bool ok) {
  if (!ok) failures.push_back(what);
}

// The window's descendants, one a line: class, text and rectangle in the parent.
std::string tree(HWND window) {
  std::string out;
  for (HWND child : descendants(window)) {
    const RECT r = rectIn(child, GetParent(child));
    out += "  " + narrow(className(child)) + " \"" + narrow(windowText(child)) + "\" " + std::to_string(r.left) + "," +
           std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
           (IsWindowVisible(child) ? "" : " hidden") + "\n";
  }
  return out;
}

// Runs check until it finds nothing wrong or time is up; reports the last
// findings and the window's tree.
bool settle(HWND window, const char* stage, const std::function<Failures()>& check) {
  Failures failures;
  waitUntil([&] { return (failures = check()).empty(); });
  for (const std::string& failure : failures) std::fprintf(stderr, "example_probe: %s: %s\n", stage, failure.c_str());
  if (!failures.empty()) std::fprintf(stderr, "example_probe: the window's tree:\n%s", tree(window).c_str());
  return failures.empty();
}

HWND waitForMainWindow(const std::wstring& title) {
  HWND window = nullptr;
  waitUntil([&] { return (window = topLevel(mainWindowClass, title)) != nullptr; });
  if (!window) std::fprintf(stderr, "example_probe: no window \"%s\"\n", narrow(title).c_str());
  return window;
}

// The client area on the screen (without a window manager, the frame is not drawn).
void printScreenRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The window's DPI and its outer width, set in 96-dpi units by the program.
void expectScaledWindow(Failures& f, HWND window, int dpi, long width96) {
  expectEq(f, "window DPI", static_cast<long>(GetDpiForWindow(window)), dpi);
  RECT r{};
  GetWindowRect(window, &r);
  expectEq(f, "window width", r.right - r.left, scaled(width96, dpi));
}

// ---- hello ----

int checkHello(int dpi) {
  HWND window = waitForMainWindow(L"Hello, Tessel");
  if (!window) return 1;
  const long margin = scaled(9, dpi), spacing = scaled(6, dpi);
  const bool ok = settle(window, "hello", [&] {
    Failures f;
    expectScaledWindow(f, window, dpi, 320);
    HWND label = find(window, staticClass, L"Whom shall we greet?");
    HWND edit = find(window, L"Edit", L"World");
    HWND shout = find(window, L"Button", L"Shout");
    HWND greet = find(window, L"Button", L"Greet");
    HWND toolBar = find(window, TOOLBARCLASSNAMEW);
    HWND statusBar = find(window, STATUSCLASSNAMEW);
    if (!label || !edit || !shout || !greet || !toolBar || !statusBar) return Failures{"a control is missing"};
    HWND column = GetParent(label);
    expectTrue(f, "the controls share the client composite",
               className(column) == compositeClass && GetParent(edit) == column && GetParent(shout) == column &&
                   GetParent(greet) == column && GetParent(column) == window);
    expectEq(f, "check box style", GetWindowLongW(shout, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);

    // The column: label and check box keep their own width, edit and push button span it.
    const SIZE area = clientSize(column);
    const RECT l = rectIn(label, column), e = rectIn(edit, column), c = rectIn(shout, column), b = rectIn(greet, column);
    expectEq(f, "label left", l.left, margin);
    for (const RECT* spanning : {&e, &b}) {
      expectEq(f, "spanning control left", spanning->left, margin);
      expectEq(f, "spanning control right", spanning->right, area.cx - margin);
    }
    expectTrue(f, "the check box is centred", std::labs(c.left - (area.cx - c.right)) <= 1);
    expectTrue(f, "top to bottom: label, edit, check box, button, spaced",
               l.top >= margin && l.bottom + spacing <= e.top && e.bottom + spacing <= c.top &&
                   c.bottom + spacing <= b.top && b.bottom <= area.cy - margin);

    // The bars: the tool bar with one button per action on top, the status bar below the column.
    const SIZE client = clientSize(window);
    const RECT t = rectIn(toolBar, window), s = rectIn(statusBar, window), k = rectIn(column, window);
    expectTrue(f, "tool bar and status bar visible", IsWindowVisible(toolBar) && IsWindowVisible(statusBar));
    expectEq(f, "tool-bar buttons", static_cast<long>(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0)), 2);
    expectTrue(f, "tool bar across the top", t.left == 0 && t.top == 0 && t.right == client.cx);
    expectTrue(f, "status bar along the bottom", s.left == 0 && s.bottom == client.cy && s.right == client.cx);
    expectTrue(f, "the composite lies between the bars", k.top == t.bottom && k.bottom == s.top);
    expectTrue(f, "status text", windowText(statusBar) == L"Ready");
    return f;
  });
  if (ok) printScreenRect(window);
  return ok ? 0 : 1;
}

// The command identifier of the tool bar's button at index, read through
// memory in the bar's process (TB_GETBUTTON fills a record there).
int toolBarCommand(HWND toolBar, int index) {
  DWORD pid = 0;
  GetWindowThreadProcessId(toolBar, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return -1;
  int command = -1;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(TBBUTTON), MEM_COMMIT, PAGE_READWRITE)) {
    TBBUTTON button{};
    if (SendMessageW(toolBar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote, &button, sizeof(button), nullptr))
      command = button.idCommand;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return command;
}

// Waits for the message box with the text, presses OK and waits until it is gone.
bool answerMessageBox(const std::wstring& text) {
  HWND box = nullptr;
  if (!waitUntil([&] { return (box = topLevel(L"#32770", text, true)) != nullptr; })) {
    std::fprintf(stderr, "example_probe: no message box \"%s\"\n", narrow(text).c_str());
    return false;
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return waitUntil([&] { return !IsWindow(box); });
}

int greet() {
  HWND window = waitForMainWindow(L"Hello, Tessel");
  if (!window) return 1;
  HWND shout = find(window, L"Button", L"Shout");
  HWND greetButton = find(window, L"Button", L"Greet");
  HWND edit = find(window, L"Edit");
  HWND toolBar = find(window, TOOLBARCLASSNAMEW);
  HWND statusBar = find(window, STATUSCLASSNAMEW);
  if (!shout || !greetButton || !edit || !toolBar || !statusBar) return std::fputs("example_probe: a control is missing\n", stderr), 1;

  // The check box changes what the push button's message box says.
  PostMessageW(shout, BM_CLICK, 0, 0);
  if (!waitUntil([&] { return SendMessageW(shout, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
    return std::fputs("example_probe: the check box did not become checked\n", stderr), 1;
  PostMessageW(greetButton, BM_CLICK, 0, 0);
  if (!answerMessageBox(L"HELLO, WORLD!")) return 1;

  // The tool bar's commands: Clear empties the edit, Greet greets; the status bar names the last one.
  struct Step {
    int button;
    const wchar_t* messageBox;  // null: none expected
    const wchar_t* status;
  };
  for (const Step& step : {Step{1, nullptr, L"Last command: Clear"}, Step{0, L"HELLO, !", L"Last command: Greet"}}) {
    const int command = toolBarCommand(toolBar, step.button);
    if (command < 0) return std::fputs("example_probe: no tool-bar button\n", stderr), 1;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(toolBar));
    if (step.messageBox && !answerMessageBox(step.messageBox)) return 1;
    if (!waitUntil([&] { return windowText(statusBar) == step.status && windowText(edit).empty(); })) {
      std::fprintf(stderr, "example_probe: status \"%s\", edit \"%s\"\n", narrow(windowText(statusBar)).c_str(),
                   narrow(windowText(edit)).c_str());
      return 1;
    }
  }
  return 0;
}

// ---- layouts ----

struct LayoutsWindow {
  HWND window, column, search, shares, splitter;
  HWND caption, query, go, one, two, handle, left, right;
};

bool findLayouts(HWND window, LayoutsWindow& w) {
  w.window = window;
  w.caption = find(window, staticClass, L"Find:");
  w.query = find(window, L"Edit");
  w.go = find(window, L"Button", L"Search");
  w.one = find(window, L"Button", L"One share");
  w.two = find(window, L"Button", L"Two shares");
  w.splitter = find(window, splitterClass);
  w.handle = w.splitter ? find(w.splitter, handleClass) : nullptr;
  if (!w.caption || !w.query || !w.go || !w.one || !w.two || !w.handle) return false;
  w.search = GetParent(w.caption);
  w.shares = GetParent(w.one);
  w.column = GetParent(w.search);
  std::vector<HWND> panes;
  for (HWND child : descendants(w.splitter))
    if (GetParent(child) == w.splitter && className(child) == compositeClass) panes.push_back(child);
  if (panes.size() != 2) return false;
  const bool swapped = rectIn(panes[0], w.splitter).left > rectIn(panes[1], w.splitter).left;
  w.left = panes[swapped ? 1 : 0];
  w.right = panes[swapped ? 0 : 1];
  return true;
}

long width(const RECT& r) { return r.right - r.left; }

// Everything that follows from the layout at any window size.
Failures checkLayouts(const LayoutsWindow& w, int dpi) {
  Failures f;
  const long margin = scaled(9, dpi), spacing = scaled(6, dpi);
  const SIZE area = clientSize(w.column);

  // The column: two rows at their own height, the splitter takes the rest.
  const RECT search = rectIn(w.search, w.column), shares = rectIn(w.shares, w.column),
             splitter = rectIn(w.splitter, w.column);
  for (const RECT* r : {&search, &shares, &splitter}) {
    expectEq(f, "column item left", r->left, margin);
    expectEq(f, "column item right", r->right, area.cx - margin);
  }
  expectEq(f, "first row top", search.top, margin);
  expectEq(f, "second row top", shares.top, search.bottom + spacing);
  expectEq(f, "splitter top", splitter.top, shares.bottom + spacing);
  expectEq(f, "splitter bottom", splitter.bottom, area.cy - margin);

  // Rows (boxes without margins): end to end, with no gaps left over (the
  // greedy edit and the growing buttons take it all).
  const long rowWidth = clientSize(w.search).cx;
  const RECT caption = rectIn(w.caption, w.search), query = rectIn(w.query, w.search), go = rectIn(w.go, w.search);
  expectEq(f, "caption left", caption.left, 0);
  expectEq(f, "edit left", query.left, caption.right + spacing);
  expectEq(f, "search button left", go.left, query.right + spacing);
  expectEq(f, "search button right", go.right, rowWidth);
  const RECT one = rectIn(w.one, w.shares), two = rectIn(w.two, w.shares);
  expectEq(f, "first share left", one.left, 0);
  expectEq(f, "second share left", two.left, one.right + spacing);
  expectEq(f, "second share right", two.right, clientSize(w.shares).cx);

  // The splitter: pane, handle, pane, end to end and full height.
  const SIZE split = clientSize(w.splitter);
  const RECT left = rectIn(w.left, w.splitter), handle = rectIn(w.handle, w.splitter),
             right = rectIn(w.right, w.splitter);
  expectEq(f, "handle width", width(handle), scaled(5, dpi));
  expectTrue(f, "panes and handle end to end",
             left.left == 0 && handle.left == left.right && right.left == handle.right && right.right == split.cx);
  for (const RECT* r : {&left, &handle, &right}) expectTrue(f, "full height", r->top == 0 && r->bottom == split.cy);
  return f;
}

int checkLayoutsWindow(int dpi) {
  HWND window = waitForMainWindow(L"Tessel layouts");
  if (!window) return 1;
  LayoutsWindow w{};
  if (!settle(window, "layouts", [&] {
        if (!findLayouts(window, w)) return Failures{"a control is missing"};
        Failures f = checkLayouts(w, dpi);
        expectScaledWindow(f, window, dpi, 480);
        return f;
      }))
    return 1;

  // A wider window: the greedy edit takes all the new width of its row, the
  // second share twice what the first takes; the panes share alike again.
  const RECT before[] = {rectIn(w.query, w.search), rectIn(w.go, w.search), rectIn(w.one, w.shares),
                         rectIn(w.two, w.shares)};
  RECT outer{};
  GetWindowRect(window, &outer);
  const long wider = scaled(120, dpi);
  SetWindowPos(window, nullptr, 0, 0, width(outer) + wider, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!settle(window, "layouts, wider", [&] {
        Failures f = checkLayouts(w, dpi);
        expectEq(f, "edit growth", width(rectIn(w.query, w.search)) - width(before[0]), wider);
        expectEq(f, "search button growth", width(rectIn(w.go, w.search)) - width(before[1]), 0);
        const long first = width(rectIn(w.one, w.shares)) - width(before[2]);
        const long second = width(rectIn(w.two, w.shares)) - width(before[3]);
        expectEq(f, "share growth", first + second, wider);
        expectTrue(f, "the second share grows twice as much", std::labs(second - 2 * first) <= 2);
        expectTrue(f, "the panes share alike after a resize",
                   std::labs(width(rectIn(w.left, w.splitter)) - width(rectIn(w.right, w.splitter))) <= 1);
        return f;
      }))
    return 1;

  // A drag of the handle moves the boundary, and the panes keep the sizes it left them.
  const long leftBefore = width(rectIn(w.left, w.splitter)), rightBefore = width(rectIn(w.right, w.splitter));
  const long drag = scaled(40, dpi);
  const auto at = [](long x) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), 5); };
  SendMessageW(w.handle, WM_LBUTTONDOWN, MK_LBUTTON, at(2));
  SendMessageW(w.handle, WM_MOUSEMOVE, MK_LBUTTON, at(2 - drag));
  SendMessageW(w.handle, WM_LBUTTONUP, 0, at(2 - drag));
  if (!settle(window, "layouts, dragged", [&] {
        Failures f = checkLayouts(w, dpi);
        expectEq(f, "left pane after the drag", width(rectIn(w.left, w.splitter)), leftBefore - drag);
        expectEq(f, "right pane after the drag", width(rectIn(w.right, w.splitter)), rightBefore + drag);
        return f;
      }))
    return 1;
  printScreenRect(window);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  const int dpi = argc > 2 ? _wtoi(argv[2]) : 0;
  if (command == L"hello" && argc == 3 && dpi > 0) return checkHello(dpi);
  if (command == L"greet" && argc == 2) return greet();
  if (command == L"layouts" && argc == 3 && dpi > 0) return checkLayoutsWindow(dpi);
  if (command == L"close" && argc == 3) {
    HWND window = waitForMainWindow(argv[2]);
    if (!window) return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  std::fputs("usage: example_probe hello DPI | greet | layouts DPI | close TITLE\n", stderr);
  return 2;
}
