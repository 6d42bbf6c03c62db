// Window classes, creation and dispatch, and the window base's properties,
// with real windows under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "../native/poisoned_storage.h"
#include "tessel/application.h"
#include "tessel/brush.h"
#include "tessel/clipboard.h"
#include "tessel/cursor.h"
#include "tessel/dropfiles.h"
#include "tessel/fault.h"
#include "tessel/font.h"
#include "tessel/registeredmessages.h"
#include "tessel/toolkitinit.h"
#include "tessel/windowclass.h"
#include "tessel/windowregistry.h"
#include "tessel/windowtext.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;

// ---- Classes and creation ----

TEST(WindowClass, RegisteringANameTwiceRaisesAFaultThatEndsTheProcess) {
  (void)makeTopWindow();  // the start-up has run
  // Registers the name once so that the second call below meets a registration that already
  // exists.
  tessel::MustRegisterWindowClass(L"twice");
  try {
    // The second registration of the same name must throw a Fault carrying the text checked in the
    // catch block.
    tessel::MustRegisterWindowClass(L"twice");
    ADD_FAILURE() << "no fault";
  } catch (const tessel::Fault& fault) {
    EXPECT_STREQ(fault.what(), "window class already registered");
  }
  // Where nothing catches it (here: a noexcept caller), the fault ends the process with its text.
  auto registerAgain = []() noexcept { tessel::MustRegisterWindowClass(L"twice"); };
  // EXPECT_DEATH runs the lambda in a child process. An exception leaving a noexcept function
  // calls std::terminate, so the child ends, and the fault's text must appear in its error output.
  EXPECT_DEATH(registerAgain(), "window class already registered");
}

// Whether the system knows a class of that name in this program.
bool systemKnowsClass(const wchar_t* name) {
  // cbSize must be set before GetClassInfoExW, or the call fails for every name.
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // GetModuleHandleW(nullptr) is the executable's module, so only classes registered with this
  // program's instance are found.
  return GetClassInfoExW(GetModuleHandleW(nullptr), name, &info) != FALSE;
}

// Registering or declaring a name the toolkit knows, declared or registered, is a fault.
void expectFaultForKnownName(void (*use)(const std::wstring&), const std::wstring& name) {
  // If use returns normally, no fault was raised and the test records a failure.
  try {
    use(name);
    ADD_FAILURE() << "no fault";
  } catch (const tessel::Fault& fault) {
    EXPECT_STREQ(fault.what(), "window class already registered");
  }
}

// Checks both entry points, because a name counts as known whether it was only declared or already
// registered.
void expectRegisteringAndDeclaringFault(const std::wstring& name) {
  // A lambda with no captures converts to the plain function pointer that expectFaultForKnownName
  // takes.
  expectFaultForKnownName([](const std::wstring& n) { tessel::MustRegisterWindowClass(n); }, name);
  expectFaultForKnownName(tessel::MustDeclareWindowClass, name);
}

TEST(WindowClass, ADeclaredClassIsRegisteredOnceByItsFirstWindow) {
  (void)makeTopWindow();
  const std::wstring name = L"declared for later";
  // Declaring only records the name; the next two checks show that neither the toolkit's registry
  // nor the system has it yet.
  tessel::MustDeclareWindowClass(name);
  EXPECT_FALSE(tessel::isRegisteredWindowClass(name));
  EXPECT_FALSE(systemKnowsClass(name.c_str())) << "not registered before a window needs it";
  // A name that is declared but not registered already makes both registering and declaring it
  // again fault.
  expectRegisteringAndDeclaringFault(name);

  // The first window registers it with the toolkit's procedure; the second finds it.
  for (int i = 0; i < 2; ++i) {
    // Each pass makes a new window: the first InitWindow registers the declared class, and the
    // second reuses that registration.
    TestWindow window;
    auto made = tessel::InitWindow(&window, nullptr, name, WS_POPUP, 0);
    ASSERT_TRUE(made) << made.error().Message();
    EXPECT_TRUE(tessel::isRegisteredWindowClass(name));
    EXPECT_TRUE(systemKnowsClass(name.c_str()));
    // A null previous procedure means the toolkit's own procedure serves the class directly.
    EXPECT_EQ(window.origWndProc(), nullptr) << "a toolkit class is not sub-classed";
    // Destroys the native window before the next pass creates another of the same class.
    window.Dispose();
  }
  // Once registered, the name still faults for both registering and declaring.
  expectRegisteringAndDeclaringFault(name);
}

TEST(WindowClass, EveryToolkitClassIsThereOnceAWindowOfItExists) {
  (void)makeTopWindow();
  // Each name is checked in the same two steps: it must be known before any window of it exists,
  // and it must be registered after one is made.
  for (const wchar_t* name :
       {L"\\o/ Tessel_Composite_Class \\o/", L"\\o/ Tessel_CustomWidget_Class \\o/", L"\\o/ Tessel_Dialog_Class \\o/",
        L"\\o/ Tessel_GroupBox_Class \\o/", L"\\o/ Tessel_MainWindow_Class \\o/", L"\\o/ Tessel_NumberEdit_Class \\o/",
        L"\\o/ Tessel_ScrollView_Class \\o/", L"\\o/ Tessel_Spacer_Class \\o/", L"\\o/ Tessel_Splitter_Class \\o/",
        L"\\o/ Tessel_SplitterHandle_Class \\o/", L"\\o/ Tessel_Static_Class \\o/", L"\\o/ Tessel_TableView_Class \\o/",
        L"\\o/ Tessel_TabPage_Class \\o/", L"\\o/ Tessel_TabWidget_Class \\o/", L"\\o/ Tessel_WebView_Class \\o/"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    // This check holds only if the start-up declared or registered every listed name before this
    // test runs.
    expectRegisteringAndDeclaringFault(name);  // declared by the start-up, or registered already
    TestWindow window;
    auto made = tessel::InitWindow(&window, nullptr, name, WS_POPUP, 0);
    ASSERT_TRUE(made) << made.error().Message();
    EXPECT_TRUE(tessel::isRegisteredWindowClass(name));
    EXPECT_TRUE(systemKnowsClass(name));
    EXPECT_EQ(window.origWndProc(), nullptr);
    window.Dispose();
  }
}

TEST(WindowClass, TheStartUpRegistersTheToolkitMessages) {
  (void)makeTopWindow();
  // The toolkit's own registrations, not the test's: registering a name again gives the same value.
  const std::pair<UINT, const wchar_t*> messages[] = {
      {tessel::syncMessage(), L"TesselSync"},
      {tessel::taskbarButtonCreatedMessage(), L"TaskbarButtonCreated"},
      {tessel::taskbarCreatedMessage(), L"TaskbarCreated"},
  };
  // RegisterWindowMessageW returns the same value for the same name within a session, so equality
  // shows that the toolkit registered exactly that name.
  for (const auto& [registered, name] : messages) {
    // Registered message values lie in the range 0xC000 to 0xFFFF, and a failed registration gives
    // 0.
    EXPECT_GE(registered, 0xC000u) << "a registered message, not 0";
    EXPECT_EQ(registered, RegisterWindowMessageW(name));
  }
}

// Puts a text on the clipboard, owned by no window.
bool putTextOnClipboard(const wchar_t* text) {
  // The length is counted with its terminator and converted to bytes; "first" has 5 characters,
  // giving 6 × 2 = 12 bytes.
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  // Clipboard data must be a movable global block.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  // Copies the text with its terminator, then unlocks the block before handing it to the
  // clipboard.
  std::memcpy(GlobalLock(memory), text, bytes);
  GlobalUnlock(memory);
  // A null owner opens the clipboard for no window; the block is freed here because the clipboard
  // never received it.
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // After SetClipboardData succeeds the system owns the block, so it is freed only when that call
  // fails.
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);
  return put;
}

TEST(Clipboard, TheFirstListenerStartsTheWindowThatHearsEveryChange) {
  (void)makeTopWindow();  // the start-up has run
  const wchar_t* windowClass = L"\\o/ Tessel_Clipboard_Class \\o/";
  // No class exists yet, because the hidden window is made only when the first subscriber arrives.
  EXPECT_FALSE(systemKnowsClass(windowClass)) << "nobody listens yet: no window";

  Counter changed;
  // The subscription is held in attached for the rest of the test, while the changes below are
  // made.
  auto attached = tessel::ClipboardContentsChanged().Subscribe(changed.handler());
  EXPECT_TRUE(systemKnowsClass(windowClass));
  // Message-only windows have HWND_MESSAGE as their parent, so FindWindowExW searches there to
  // find one.
  EXPECT_NE(FindWindowExW(HWND_MESSAGE, nullptr, windowClass, nullptr), nullptr) << "a message-only window";

  for (const wchar_t* text : {L"first", L"second"}) {
    // Comparing against the count taken before each put makes every change need its own notice.
    const int before = changed.count;
    ASSERT_TRUE(putTextOnClipboard(text));
    // pumpUntil runs this thread's messages until the condition holds; its result must be true.
    EXPECT_TRUE(pumpUntil([&] { return changed.count > before; })) << "no notice of the change";
  }
}

TEST(WindowCreation, ASystemControlIsSubClassedAndKeepsItsOwnProcedure) {
  auto top = makeTopWindow();
  auto button = makeWidget<TestWidget>(top.get(), L"BUTTON", WS_VISIBLE | BS_PUSHBUTTON);
  // A non-null previous procedure shows that the system control was sub-classed and its original
  // procedure was kept.
  ASSERT_NE(button->origWndProc(), nullptr) << "the button's own procedure is kept";

  // BM_SETSTATE is the button's own: only its procedure remembers the state.
  SendMessageW(button->Handle(), BM_SETSTATE, TRUE, 0);
  // A pushed state read back proves the message reached the button's own procedure after the
  // toolkit forwarded it.
  EXPECT_TRUE(SendMessageW(button->Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(button->receivedMessage(BM_GETSTATE)) << "the object saw it first";

  // A toolkit class has no previous procedure: DefWindowProc answers 0.
  auto custom = makeWidget(top.get());
  // A window of a toolkit class has no previous procedure to forward to.
  EXPECT_EQ(custom->origWndProc(), nullptr);
  // The toolkit's procedure passes the unknown message on to DefWindowProc, which returns 0.
  EXPECT_EQ(SendMessageW(custom->Handle(), BM_GETSTATE, 0, 0), 0);

  // Disposal destroys the control and unbinds it.
  const HWND handle = button->Handle();
  button->Dispose();
  EXPECT_FALSE(IsWindow(handle));
  // The registry no longer maps the destroyed handle to any object.
  EXPECT_EQ(tessel::windowRegistry::Find(handle), nullptr);
}

TEST(WindowCreation, BindsTheObjectWithTheDefaultFontAndStandardProperties) {
  auto top = makeTopWindow();
  auto widget = makeWidget(top.get());
  // Creation binds the handle to its object in the window registry.
  EXPECT_EQ(tessel::windowRegistry::Find(widget->Handle()), widget.get());
  auto button = makeWidget(top.get(), L"BUTTON", WS_VISIBLE | BS_PUSHBUTTON);  // a control keeps its font
  // The qualified call WindowBase::DPI() turns off virtual dispatch, so the base's DPI picks the
  // expected font size.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button->Handle(), WM_GETFONT, 0, 0)),
            tessel::DefaultFont().handleForDPI(button->WindowBase::DPI()));
  // Each of these four property names must be present on a plain widget.
  for (const char* name : {"Enabled", "Visible", "Focused", "ToolTipText"})
    EXPECT_NE(widget->Property(name), nullptr) << name;

  // "Enabled" writes through SetEnabled; "Focused" refuses every write.
  ASSERT_TRUE(widget->Property("Enabled")->Set(tessel::PropertyValue(false)));
  EXPECT_FALSE(widget->Enabled());
  EXPECT_FALSE(IsWindowEnabled(widget->Handle()));
  // Writing "Focused" fails, and the error names it read-only.
  auto refused = widget->Property("Focused")->Set(tessel::PropertyValue(true));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "read-only property");
}

TEST(WindowCreation, AFailedCreationNamesTheSystemFunction) {
  TestWindow window;
  // No class has this name, so window creation fails inside the system call.
  auto made = tessel::InitWindow(&window, nullptr, L"no such class", WS_POPUP, 0);
  ASSERT_FALSE(made);
  // rfind with position 0 is a prefix test: the message must begin with the system function's
  // name.
  EXPECT_EQ(made.error().Message().rfind("CreateWindowEx", 0), 0u) << made.error().Message();
  // A failed creation leaves the object without a handle.
  EXPECT_EQ(window.Handle(), nullptr);
}

// ---- Disposal ----

TEST(WindowDispose, ASecondDisposePublishesNothingAndReleasesNoSecondReference) {
  // top keeps the thread's group alive after window is disposed, so the group's reference count
  // can be compared.
  auto top = makeTopWindow();
  auto window = makeTopWindow();
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  ASSERT_NE(group, nullptr);
  // Each window holds one reference on its thread's group.
  const int refs = group->Refs();
  Counter disposing;
  window->Disposing().Attach(disposing.handler());

  const HWND handle = window->Handle();
  window->Dispose();
  // The second Dispose must publish nothing and must release no reference; the next two checks
  // count both.
  window->Dispose();
  EXPECT_EQ(disposing.count, 1);
  EXPECT_EQ(group->Refs(), refs - 1);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window->Handle(), nullptr);
  // Without a window there is no DPI (0): sizes are 0, not a division by zero.
  EXPECT_EQ(window->DPI(), 0);
  EXPECT_EQ(window->Size(), (tessel::Size{0, 0}));
  // IntTo96DPI returns its argument unchanged when the DPI is 0.
  EXPECT_EQ(window->IntTo96DPI(7), 7);
}

TEST(WindowDispose, DestroyingTheNativeWindowDisposesTheObjectOnce) {
  auto top = makeTopWindow();
  auto composite = makeComposite(top.get());
  auto child = makeWidget(composite.get());
  Counter childDisposing, compositeDisposing;
  child->Disposing().Attach(childDisposing.handler());
  composite->Disposing().Attach(compositeDisposing.handler());

  // Destroying the native top window destroys its children too, and each object must be disposed
  // exactly once.
  DestroyWindow(top->Handle());
  EXPECT_EQ(compositeDisposing.count, 1);
  EXPECT_EQ(childDisposing.count, 1);
  EXPECT_EQ(child->Handle(), nullptr);
  // The composite's child list drops the child as it is disposed.
  EXPECT_EQ(composite->Children()->Len(), 0) << "no list holds a disposed widget";
  EXPECT_EQ(child->Parent(), nullptr);
}

// ---- The common message handling ----

TEST(WindowProc, EraseBackgroundOfATopLevelWindowReturnsZero) {
  auto form = makeForm();
  HDC dc = GetDC(form->Handle());
  // A top-level window answers 0 to WM_ERASEBKGND, which reports the background as not erased.
  EXPECT_EQ(SendMessageW(form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  ReleaseDC(form->Handle(), dc);
}

TEST(WindowProc, ATransparentWidgetIsPaintedWithTheFirstBackgroundUpItsParents) {
  auto top = makeTopWindow();
  auto outer = makeComposite(top.get());
  auto inner = makeComposite(outer.get());
  auto label = makeWidget(inner.get());
  // The null brush makes the label transparent.
  label->SetBackground(tessel::sharedNullBrush());
  auto red = tessel::NewSolidColorBrush(RGB(200, 10, 10));
  ASSERT_TRUE(red);
  outer->SetBackground(*red);

  // The search climbs the parents: inner has no background and outer has red, so outer's brush and
  // outer itself are returned.
  auto [brush, owner] = label->backgroundEffective();
  EXPECT_EQ(brush, red->get());
  EXPECT_EQ(owner, outer.get());
  // The pixel erased inside the label shows the outer composite's red.
  EXPECT_EQ(erasedPixel(*label, 5, 5), RGB(200, 10, 10));
}

// An edit field double, read-only or not.
class TestEdit : public TestWidget, public tessel::EditField, public tessel::ReadOnlyer {
 public:
  // The test flips readOnly between calls, and ReadOnly reports it.
  bool readOnly = false;
  // Through the EditField and ReadOnlyer bases, the parent's colour handling treats this widget as
  // an edit field.
  bool ReadOnly() const override { return readOnly; }
};

TEST(WindowProc, AnEditFieldWithoutBackgroundIsColouredLikeTheSystemsEdits) {
  auto top = makeTopWindow();
  auto edit = makeWidget<TestEdit>(top.get());
  HDC dc = GetDC(edit->Handle());
  // A writable edit field without its own background gets the system's window-colour brush.
  EXPECT_EQ(top->handleWMCTLCOLOR(dc, edit->Handle()), GetSysColorBrush(COLOR_WINDOW));
  edit->readOnly = true;
  // A read-only edit field gets the button-face brush.
  EXPECT_EQ(top->handleWMCTLCOLOR(dc, edit->Handle()), GetSysColorBrush(COLOR_BTNFACE));
  // The read-only case also sets the device context's background colour to match.
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(edit->Handle(), dc);
}

// lParam of a key message: repeat count 1, bit 30 when the key was down before.
LPARAM keyLParam(bool wasDown) { return 1 | (wasDown ? (1 << 30) : 0); }

TEST(WindowProc, AHeldKeyGivesOneKeyDownAndRepeatedKeyPresses) {
  auto window = makeTopWindow();
  struct Case {
    WPARAM key;
    int downs;
    int presses;
  };
  // 'A' sent down three times gives one KeyDown, for the first message with bit 30 clear, and a
  // KeyPress for each. Shift, Control and Alt give a KeyDown but no KeyPress.
  const Case cases[] = {
      {'A', 1, 3},
      {VK_SHIFT, 1, 0},
      {VK_CONTROL, 1, 0},
      {VK_MENU, 1, 0},
  };
  for (const Case& c : cases) {
    int downs = 0, presses = 0, ups = 0;
    // Attach returns a handle; each case detaches its handlers, so the next case's counts start
    // clean.
    int downHandle = window->KeyDown().Attach([&](tessel::Key key) {
      EXPECT_EQ(static_cast<WPARAM>(key), c.key);
      ++downs;
    });
    int pressHandle = window->KeyPress().Attach([&](tessel::Key) { ++presses; });
    int upHandle = window->KeyUp().Attach([&](tessel::Key) { ++ups; });
    // The first message has bit 30 clear, marking a new press; the next two mark repeats.
    SendMessageW(window->Handle(), WM_KEYDOWN, c.key, keyLParam(false));
    SendMessageW(window->Handle(), WM_KEYDOWN, c.key, keyLParam(true));
    SendMessageW(window->Handle(), WM_KEYDOWN, c.key, keyLParam(true));
    // Bit 31 is the transition-state bit, which is set on every key-up.
    SendMessageW(window->Handle(), WM_KEYUP, c.key, keyLParam(true) | (1u << 31));
    EXPECT_EQ(downs, c.downs) << "key " << c.key;
    EXPECT_EQ(presses, c.presses) << "key " << c.key;
    EXPECT_EQ(ups, 1) << "key " << c.key;
    window->KeyDown().Detach(downHandle);
    window->KeyPress().Detach(pressHandle);
    window->KeyUp().Detach(upHandle);
  }
}

TEST(WindowProc, MouseEventsCarrySignedCoordinatesAndTheButtons) {
  auto window = makeTopWindow();
  struct Seen {
    int x = 0, y = 0;
    tessel::MouseButton button = 0;
  };
  Seen down, up, move, wheel;
  // recorder builds a handler that writes the event's coordinates and buttons into the given Seen.
  auto recorder = [](Seen& seen) {
    return [&seen](int x, int y, tessel::MouseButton button) { seen = {x, y, button}; };
  };
  window->MouseDown().Attach(recorder(down));
  window->MouseUp().Attach(recorder(up));
  window->MouseMove().Attach(recorder(move));
  window->MouseWheel().Attach(recorder(wheel));

  // The low word 0xFFFB is -5 as a signed 16-bit value, so the handler must sign-extend x to -5.
  const LPARAM at = MAKELPARAM(static_cast<WORD>(-5), 7);
  SendMessageW(window->Handle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, at);
  EXPECT_EQ(down.x, -5);
  EXPECT_EQ(down.y, 7);
  // MK_SHIFT is masked out, so only the button bits reach the handler.
  EXPECT_EQ(down.button, tessel::RightButton) << "the key-state bits, shift masked out";
  SendMessageW(window->Handle(), WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, at);
  // Two held buttons arrive combined in one value.
  EXPECT_EQ(move.button, tessel::LeftButton | tessel::MiddleButton);
  SendMessageW(window->Handle(), WM_MBUTTONUP, 0, at);
  EXPECT_EQ(up.button, tessel::MiddleButton);
  // MK_CONTROL (0x0008) sits in the low word and -120 as a WORD (0xFF88) in the high word, giving
  // 0xFF880008.
  const WPARAM wheelParam = MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120));
  SendMessageW(window->Handle(), WM_MOUSEWHEEL, wheelParam, at);
  // For the wheel, the button argument carries the whole wParam, so both the key state and the
  // delta reach the handler.
  EXPECT_EQ(static_cast<std::uint32_t>(wheel.button), static_cast<std::uint32_t>(wheelParam));

  // A plain window captures the mouse while the left button is down.
  SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The left button captures the mouse for the window.
  EXPECT_EQ(GetCapture(), window->Handle());
  SendMessageW(window->Handle(), WM_LBUTTONUP, 0, at);
  // Releasing the left button releases the capture.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(up.button, tessel::LeftButton);
}

TEST(WindowProc, MovingAndSizingPublishBoundsAndSizeChangesAndUpdateTheGeometry) {
  auto top = makeTopWindow();
  auto widget = makeWidget(top.get());
  Counter bounds, size;
  widget->BoundsChanged().Attach(bounds.handler());
  widget->SizeChanged().Attach(size.handler());

  // Bounds changes publish on a move, and size changes publish only when width or height changes.
  ASSERT_TRUE(widget->SetBoundsPixels({5, 5, 80, 24}));  // moved only
  EXPECT_EQ(bounds.count, 1);
  EXPECT_EQ(size.count, 0);
  // A new width and height publish both events.
  ASSERT_TRUE(widget->SetBoundsPixels({5, 5, 120, 30}));
  EXPECT_EQ(bounds.count, 2);
  EXPECT_EQ(size.count, 1);
  EXPECT_EQ(widget->geometry().Size, (tessel::Size{120, 30}));
  // The geometry matches the requested 120 × 30 with no frame taken off the client size.
  EXPECT_EQ(widget->geometry().ClientSize, (tessel::Size{120, 30}));
  EXPECT_FALSE(widget->receivedMessage(WM_SIZE)) << "answered before WM_SIZE could follow";
}

TEST(WindowProc, TheCursorIsShownWhenOneIsSet) {
  auto window = makeTopWindow();
  auto cursor = tessel::NewStockCursor(IDC_CROSS);
  ASSERT_TRUE(cursor);
  window->SetCursor(*cursor);
  // With a cursor set, the handler installs it and returns 0.
  EXPECT_EQ(SendMessageW(window->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->Handle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            0);
  // GetCursor shows the cursor object's handle is now the one in use.
  EXPECT_EQ(GetCursor(), (*cursor)->handle());
}

// A drop handle as the shell makes it: DROPFILES followed by the wide paths, each
// zero-terminated, and one more zero.
HDROP makeDrop(const std::vector<std::wstring>& paths) {
  // Starts at 1 for the closing zero after the last path. For {"C:\\a.txt"}: 1 + 8 + 1 = 10
  // characters, or 20 bytes after the header.
  std::size_t chars = 1;
  for (const std::wstring& path : paths) chars += path.size() + 1;
  // GHND allocates a movable block filled with zeros, so the closing zero and the unused DROPFILES
  // fields need no writes.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset from the start of the structure to the first path.
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  // The paths start right after the header.
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES));
  for (const std::wstring& path : paths) {
    // Copies each path with its own terminator, then advances past it.
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(WindowProc, DroppedFilesArriveAsOneListAndAcceptanceFollowsTheHandlers) {
  auto window = makeTopWindow();
  // Reads WS_EX_ACCEPTFILES from the live extended style, so each check reflects the window's
  // current state.
  auto acceptsFiles = [&] { return (GetWindowLongW(window->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; };
  EXPECT_FALSE(acceptsFiles());
  std::vector<std::string> received;
  int calls = 0;
  const int handle = window->DropFiles().Attach([&](const std::vector<std::string>& paths) {
    received = paths;
    ++calls;
  });
  EXPECT_TRUE(acceptsFiles()) << "the first handler turns acceptance on";

  // The path has 3 + 600 + 4 = 607 characters, longer than MAX_PATH (260).
  const std::wstring longPath = L"C:\\" + std::wstring(600, L'x') + L".txt";
  SendMessageW(window->Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(makeDrop({L"C:\\a.txt", L"C:\\폴더\\b.zip", longPath})), 0);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0], "C:\\a.txt");
  EXPECT_EQ(received[1], "C:\\폴더\\b.zip");
  // The path is all ASCII, so its UTF-8 form keeps all 607 bytes.
  EXPECT_EQ(received[2].size(), 3 + 600 + 4u) << "a long path arrives whole";

  window->DropFiles().Detach(handle);
  EXPECT_FALSE(acceptsFiles()) << "the last detach turns acceptance off";
}

TEST(WindowProc, AHandlerMayDestroyTheDropFilesEventItIsCalledFrom) {
  // The publisher is built inside storage, which the handler below can destroy while Publish is
  // still running.
  static tessel::testing::PoisonedStorage<tessel::DropFilesEventPublisher> storage;
  tessel::DropFilesEventPublisher* publisher = storage.make();
  int calls = 0;
  // The handler is attached with Once, and it destroys the publisher it is called from.
  publisher->Event().Once([&](const std::vector<std::string>&) {
    ++calls;
    storage.destroy();
  });
  // Publish reads the paths from the drop handle and hands them to the one-time handler.
  publisher->Publish(makeDrop({L"C:\\a.txt"}));  // must not read the gone event afterwards
  EXPECT_EQ(calls, 1);
}

// ---- Geometry, limits and state ----

TEST(WindowBase, SetWidthConvertsFrom96DpiAtTheWindowsDpi) {
  auto window = makeTopWindow();
  struct Case {
    int dpi;
    std::int64_t pixels;
  };
  // Width in pixels is 500 × dpi / 96: 500 at 96, 625 at 120, 750 at 144. Size() converts back to
  // 500 each time.
  for (Case c : {Case{96, 500}, Case{120, 625}, Case{144, 750}}) {
    // Sets the DPI that the window reports, so SetWidth converts at that value.
    window->dpiOverride = c.dpi;
    ASSERT_TRUE(window->SetWidth(500));
    EXPECT_EQ(window->SizePixels().Width, c.pixels) << c.dpi << " dpi";
    EXPECT_EQ(window->Size().Width, 500) << c.dpi << " dpi";
  }
}

TEST(WindowBase, SetMinMaxSizeChecksItsLimits) {
  auto window = makeTopWindow();
  struct Case {
    const char* name;
    tessel::Size min, max;
    const char* error;  // null: accepted
  };
  // A max of {0, 0} means no upper limit. Every other case checks min and max on each axis by
  // itself.
  const Case cases[] = {
      {"no upper limit", {100, 50}, {0, 0}, nullptr},
      {"max equal to min", {100, 50}, {100, 50}, nullptr},
      {"negative min width", {-1, 50}, {0, 0}, "min must be positive"},
      {"negative min height", {10, -5}, {0, 0}, "min must be positive"},
      {"max below min", {100, 50}, {99, 60}, "max must be greater as or equal to min"},
      {"max height below min", {100, 50}, {0, 40}, "max must be greater as or equal to min"},
  };
  for (const Case& c : cases) {
    // Resets to known limits before each case, so a refused case can be shown to leave them
    // unchanged.
    ASSERT_TRUE(window->SetMinMaxSize({1, 2}, {3, 4}));
    auto result = window->SetMinMaxSize(c.min, c.max);
    if (!c.error) {
      EXPECT_TRUE(result) << c.name;
      EXPECT_EQ(window->MinSize(), c.min) << c.name;
      EXPECT_EQ(window->MaxSize(), c.max) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().Message(), c.error) << c.name;
      // A refused call keeps the previous minimum of {1, 2}.
      EXPECT_EQ(window->MinSize(), (tessel::Size{1, 2})) << c.name << ": unchanged";
    }
  }
  window->dpiOverride = 144;
  ASSERT_TRUE(window->SetMinMaxSize({100, 50}, {0, 0}));
  // The limits are kept at 96 DPI and scaled by the DPI: 100 × 144 / 96 = 150 and 50 × 144 / 96 =
  // 75.
  EXPECT_EQ(window->MinSizePixels(), (tessel::Size{150, 75}));
}

TEST(WindowBase, SetVisiblePublishesForTheWindowAndItsDescendants) {
  auto top = makeTopWindow();
  auto composite = makeComposite(top.get());
  auto child = makeWidget(composite.get());
  Counter own, descendant;
  composite->VisibleChanged().Attach(own.handler());
  child->VisibleChanged().Attach(descendant.handler());

  // Even without a change, SetVisible publishes once for the window and once for each descendant.
  composite->SetVisible(true);  // already visible
  EXPECT_EQ(own.count, 1);
  EXPECT_EQ(descendant.count, 1);

  composite->SetVisible(false);  // a change
  // Hiding adds two events to own (1 + 2 = 3) and one to descendant (1 + 1 = 2).
  EXPECT_EQ(own.count, 3) << "once with the descendants, once more for the change";
  EXPECT_EQ(descendant.count, 2);
  EXPECT_FALSE(IsWindowVisible(composite->Handle()));

  // Resets both counters so the next step's events are counted on their own.
  own.count = descendant.count = 0;
  composite->SetVisible(true);
  // Showing again publishes twice for the composite and once for the child, the same pattern as
  // hiding.
  EXPECT_EQ(own.count, 2);
  EXPECT_EQ(descendant.count, 1);
  EXPECT_TRUE(composite->visibleFlag());
}

TEST(WindowBase, EnablingFollowsTheParentAndKeepsChildrenDisabledByThemselves) {
  auto top = makeTopWindow();
  auto composite = makeComposite(top.get());
  auto child = makeWidget(composite.get());
  auto selfDisabled = makeWidget(composite.get());
  // Disabled on its own account, before its parent is disabled.
  selfDisabled->SetEnabled(false);
  Counter changed;
  composite->EnabledChanged().Attach(changed.handler());

  composite->SetEnabled(false);
  // Only the composite's own change is counted here.
  EXPECT_EQ(changed.count, 1);
  EXPECT_FALSE(child->Enabled()) << "a widget is enabled only with its parent";
  EXPECT_FALSE(IsWindowEnabled(child->Handle()));
  composite->SetEnabled(true);
  // Re-enabling the parent re-enables the child that was disabled only through it.
  EXPECT_TRUE(IsWindowEnabled(child->Handle()));
  // The widget disabled by itself stays disabled after its parent is re-enabled.
  EXPECT_FALSE(IsWindowEnabled(selfDisabled->Handle())) << "disabled by itself stays disabled";
}

TEST(WindowBase, SuspendingStopsRedrawingOnlyOnAChange) {
  auto window = makeTopWindow();
  // Clearing a flag that was never set changes nothing.
  window->SetSuspended(false);  // never suspended: nothing happens
  EXPECT_FALSE(window->Suspended());
  // Setting the flag suspends the window, and the next line reads it back.
  window->SetSuspended(true);
  EXPECT_TRUE(window->Suspended());
  window->SetSuspended(false);
  EXPECT_FALSE(window->Suspended());
}

TEST(WindowBase, FocusAndText) {
  auto top = makeTopWindow();
  auto widget = makeWidget(top.get());
  Counter focus;
  widget->FocusedChanged().Attach(focus.handler());
  // Focus is set through the widget, and the focus event must fire at least once.
  ASSERT_TRUE(widget->SetFocus());
  EXPECT_TRUE(widget->Focused());
  EXPECT_GE(focus.count, 1);

  // The text is set as UTF-8 and read back unchanged, so it must survive the conversion to wide
  // characters and back.
  ASSERT_TRUE(tessel::setWindowText(widget->Handle(), "저장경로: C:\\다운로드"));
  EXPECT_EQ(tessel::windowText(widget->Handle()), "저장경로: C:\\다운로드");
}

TEST(WindowBase, StateStorageNeedsASettingsStore) {
  auto top = makeTopWindow();
  top->SetName("main");
  auto composite = makeComposite(top.get());
  composite->SetName("client");
  // The path joins the names from the top window down, separated by "/".
  EXPECT_EQ(composite->path(), "main/client");
  auto read = composite->ReadState();
  ASSERT_FALSE(read);
  // Without a settings store, reading and writing state both fail with the same message.
  EXPECT_EQ(read.error().Message(), "App().Settings() must not be nil");
  auto written = composite->WriteState("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().Message(), "App().Settings() must not be nil");
}

TEST(WindowBase, ForEachDescendantVisitsRegisteredWindowsUntilFalse) {
  auto top = makeTopWindow();
  auto composite = makeComposite(top.get());
  auto a = makeWidget(composite.get());
  auto b = makeWidget(composite.get());
  std::vector<tessel::WindowBase*> seen;
  // A callback that returns true lets the walk go on through every registered descendant.
  top->ForEachDescendant([&](tessel::WindowBase& w) {
    seen.push_back(&w);
    return true;
  });
  // Both lists are sorted, because the visiting order follows the system's window order.
  std::sort(seen.begin(), seen.end());
  std::vector<tessel::WindowBase*> expected{composite.get(), a.get(), b.get()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected) << "every registered descendant, in the system's order";
  seen.clear();
  // Returning false stops the walk after the first window visited.
  top->ForEachDescendant([&](tessel::WindowBase& w) {
    seen.push_back(&w);
    return false;
  });
  EXPECT_EQ(seen.size(), 1u);
}

// ---- Faults inside a message ----

class FaultingWindow : public TestWindow {
 public:
  // Message WM_APP + 1 raises a fault; every other message goes to the normal test window.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_APP + 1) tessel::Panic("boom in a handler");
    return TestWindow::WndProc(hwnd, msg, wParam, lParam);
  }
};

TEST(WindowProcDeath, AFaultEndsTheProcessWithItsTextWithoutAPanickingHandler) {
  // No Panicking handler is attached in the child process, so the fault ends it with its text.
  EXPECT_DEATH(
      {
        Owned<FaultingWindow> window(new FaultingWindow());
        (void)tessel::InitWindow(window.get(), nullptr, mainWindowClass, WS_POPUP, 0);
        SendMessageW(window->Handle(), WM_APP + 1, 0, 0);
      },
      "boom in a handler");
}

// Last in this file: once attached, Panicking keeps the process alive for every later fault.
TEST(WindowProcZ, AFaultGoesToThePanickingHandlerAndTheMessageReturnsZero) {
  Owned<FaultingWindow> window(new FaultingWindow());
  // The window must be created for the message below to reach its procedure.
  ASSERT_TRUE(tessel::InitWindow(window.get(), nullptr, mainWindowClass, WS_POPUP, 0));
  std::string reported;
  const int handle = tessel::Application::Instance().Panicking().Attach(
      [&](const tessel::Error& error) { reported = error.Message(); });
  // With a Panicking handler attached, the fault is reported to it and the message returns 0.
  EXPECT_EQ(SendMessageW(window->Handle(), WM_APP + 1, 0, 0), 0);
  // The handler receives exactly the text given to Panic.
  EXPECT_EQ(reported, "boom in a handler");
  // Detaches the handler that this test attached.
  tessel::Application::Instance().Panicking().Detach(handle);
}

}  // namespace
