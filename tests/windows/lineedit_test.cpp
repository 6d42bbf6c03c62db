// Line edits under Wine: the control and its style, Korean text and the change
// events, editing finished on Enter and focus loss, Ctrl+A, read-only mode with
// its event, colours and property, the size hint and layout flags for the
// default and a small text limit, and the optional features.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "pixel_surface.h"
#include "tessel/boxlayout.h"
#include "tessel/font.h"
#include "tessel/lineedit.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::LineEdit;
using tessel::Owned;
using tessel::Size;

// A stand-in for a dialog's default push button.
class ClickableWidget : public TestWidget, public tessel::Clickable {
 public:
  void raiseClicked() override {}
};

// Each test gets a fresh form and composite; the composite is made from form.get(), so form must
// stay declared first to be initialised before it.
struct LineEditTest : ::testing::Test {
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());

  // A vertical box layout is set before any edit is made so that the edits join a laid-out
  // container; an ASSERT here ends the test before its body runs.
  void SetUp() override { ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout())); }

  // Returns null after recording a non-fatal failure when creation fails; otherwise the caller
  // owns the edit, already parented to the fixture's composite.
  Owned<LineEdit> makeEdit() {
    auto edit = tessel::NewLineEdit(composite.get());
    EXPECT_TRUE(edit) << edit.error().Message();
    if (!edit) return nullptr;
    (void)(*edit)->SetBoundsPixels({0, 0, 200, 24});
    return std::move(*edit);
  }
  // A line edit whose DPI a test sets, at 96 dpi first.
  Owned<WithDPI<LineEdit>> makeDPIEdit() {
    // The DPI override is set before InitLineEdit so that creation already sees 96; tests raise it
    // afterwards to force a new measurement.
    Owned<WithDPI<LineEdit>> edit(new WithDPI<LineEdit>());
    edit->dpiOverride = 96;
    tessel::Result<void> made = tessel::InitLineEdit(edit.get(), composite.get());
    EXPECT_TRUE(made) << made.error().Message();
    return made ? std::move(edit) : nullptr;
  }
};

// Presses or releases Ctrl in this thread's key state, as GetKeyState reads it.
void setCtrlDown(bool down) {
  // The whole key state is read first so that only VK_CONTROL changes; the high bit 0x80 is what
  // GetKeyState reports as "down".
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// ---- Creation ----

TEST_F(LineEditTest, IsAnEditControlWithClientEdgeInItsContainer) {
  auto edit = makeEdit();
  wchar_t className[32] = {};
  GetClassNameW(edit->Handle(), className, 32);
  EXPECT_EQ(_wcsicmp(className, L"EDIT"), 0) << "class names compare without case";
  const auto style = static_cast<DWORD>(GetWindowLongW(edit->Handle(), GWL_STYLE));
  EXPECT_EQ(style & 0x50010080u, 0x50010080u) << "child, visible, tab stop, auto-scrolling";
  EXPECT_NE(GetWindowLongW(edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(edit->Parent(), static_cast<tessel::Container*>(composite.get()));
  // Index 0 holds because each test starts with an empty composite and the edit is its first
  // child.
  EXPECT_EQ(composite->Children()->Index(edit.get()), 0);
  EXPECT_TRUE(edit->NeedsWmSize());
}

TEST_F(LineEditTest, WithoutParentFails) {
  auto edit = tessel::NewLineEdit(nullptr);
  ASSERT_FALSE(edit);
  EXPECT_EQ(edit.error().Message(), "parent cannot be nil");
}

// ---- Text and its events ----

TEST_F(LineEditTest, KoreanTextRoundTripsAndOnlyTheControlsNotificationPublishes) {
  auto edit = makeEdit();
  Counter changed;
  edit->TextChanged().Attach(changed.handler());

  ASSERT_TRUE(edit->SetText("C:\\다운로드\\저장경로"));
  EXPECT_EQ(edit->Text(), "C:\\다운로드\\저장경로");
  wchar_t wide[64] = {};
  GetWindowTextW(edit->Handle(), wide, 64);
  EXPECT_STREQ(wide, L"C:\\다운로드\\저장경로");
  // The count is taken right after SetText because that one notification is the whole effect under
  // test.
  EXPECT_EQ(changed.count, 1) << "one EN_CHANGE from the control, nothing from SetText itself";

  // The same text again: no comparison, the control notifies again.
  ASSERT_TRUE(edit->SetText("C:\\다운로드\\저장경로"));
  EXPECT_EQ(changed.count, 2);
}

TEST_F(LineEditTest, TypingOneCharacterPublishesTextChangedOnce) {
  auto edit = makeEdit();
  Counter changed;
  edit->TextChanged().Attach(changed.handler());
  // lParam 1 is a repeat count of one, so exactly one character is inserted.
  SendMessageW(edit->Handle(), WM_CHAR, L'한', 1);
  EXPECT_EQ(edit->Text(), "한");
  EXPECT_EQ(changed.count, 1);
}

TEST_F(LineEditTest, TheTextPropertyReadsAndWritesTheText) {
  auto edit = makeEdit();
  auto property = edit->Property("Text");
  ASSERT_TRUE(property);
  Counter changed;
  property->Changed().Attach(changed.handler());
  ASSERT_TRUE(property->Set(tessel::PropertyValue(std::string("설치 폴더"))));
  EXPECT_EQ(edit->Text(), "설치 폴더");
  EXPECT_EQ(std::get<std::string>(property->Get()), "설치 폴더");
  EXPECT_EQ(changed.count, 1);
  // Anything but a string counts as empty.
  ASSERT_TRUE(property->Set(tessel::PropertyValue(true)));
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(LineEditTest, EnterAndFocusLossFinishEditing) {
  auto edit = makeEdit();
  auto other = makeEdit();
  Counter finished;
  edit->EditingFinished().Attach(finished.handler());

  // Enter is sent straight to the control, without focus, so this first count comes from the key
  // alone.
  SendMessageW(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(finished.count, 1);

  // Pressing Enter and then leaving publishes twice.
  SetForegroundWindow(form->Handle());
  ASSERT_TRUE(edit->SetFocus());
  ASSERT_TRUE(other->SetFocus());
  EXPECT_EQ(finished.count, 2);
}

TEST_F(LineEditTest, EnterIsWantedUnlessTheDialogHasADefaultButton) {
  auto edit = makeEdit();
  // With no default button on the form, the edit claims Enter for itself.
  EXPECT_EQ(SendMessageW(edit->Handle(), WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS);

  auto button = makeWidget<ClickableWidget>(composite.get());
  form->defaultButton = button.get();
  EXPECT_NE(SendMessageW(edit->Handle(), WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS)
      << "the default button takes Enter";
  // Reset before the test ends: the form is a fixture member and outlives the local button, so it
  // must not keep pointing at it.
  form->defaultButton = nullptr;
}

TEST_F(LineEditTest, CtrlASelectsAllAndPlainADoesNot) {
  auto edit = makeEdit();
  ASSERT_TRUE(edit->SetText("가나다라"));
  // Selections are (start, end) in characters; here only the second syllable is selected.
  edit->SetTextSelection(1, 2);
  EXPECT_EQ(edit->TextSelection(), (std::pair{1, 2}));

  // Ctrl is released explicitly, since the key state belongs to the thread and could still be down
  // from an earlier test.
  setCtrlDown(false);
  SendMessageW(edit->Handle(), WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(edit->TextSelection(), (std::pair{1, 2})) << "A without Ctrl selects nothing";

  setCtrlDown(true);
  SendMessageW(edit->Handle(), WM_KEYDOWN, 'A', 1);
  // Ctrl is released before checking, so a failed expectation does not leave it held for later
  // tests in this thread.
  setCtrlDown(false);
  // Each of the four syllables is one UTF-16 unit, so selecting everything gives {0, 4}.
  EXPECT_EQ(edit->TextSelection(), (std::pair{0, 4}));
}

// ---- Read-only ----

TEST_F(LineEditTest, ReadOnlyPublishesOnEverySetAndReadsTheStyle) {
  auto edit = makeEdit();
  Counter changed;
  edit->ReadOnlyChanged().Attach(changed.handler());
  EXPECT_FALSE(edit->ReadOnly());

  ASSERT_TRUE(edit->SetReadOnly(true));
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_NE(GetWindowLongW(edit->Handle(), GWL_STYLE) & ES_READONLY, 0);
  // Setting the same value again still counts, which takes the total to 2.
  ASSERT_TRUE(edit->SetReadOnly(true));
  EXPECT_EQ(changed.count, 2) << "also published when unchanged";

  ASSERT_TRUE(edit->SetReadOnly(false));
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_EQ(changed.count, 3);

  // A read-only field takes no typing.
  ASSERT_TRUE(edit->SetReadOnly(true));
  // The control refuses the character, so the text stays empty rather than becoming "x".
  SendMessageW(edit->Handle(), WM_CHAR, L'x', 1);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(LineEditTest, TheReadOnlyPropertyTakesOnlyBools) {
  auto edit = makeEdit();
  auto property = edit->Property("ReadOnly");
  ASSERT_TRUE(property);
  Counter changed;
  property->Changed().Attach(changed.handler());
  ASSERT_TRUE(property->Set(tessel::PropertyValue(true)));
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_EQ(std::get<bool>(property->Get()), true);
  EXPECT_EQ(changed.count, 1);

  EXPECT_FALSE(property->Set(tessel::PropertyValue(std::string("false"))));
  EXPECT_TRUE(edit->ReadOnly()) << "a refused value changes nothing";
  EXPECT_EQ(changed.count, 1);
}

TEST_F(LineEditTest, ReadOnlyFieldsAreButtonFaceOthersWindowColoured) {
  auto edit = makeEdit();
  // The same DC is passed with every colour message, so its background and text colours show what
  // the parent's handler set; it is released at the end.
  HDC dc = GetDC(edit->Handle());
  // A read-only edit asks its parent with WM_CTLCOLORSTATIC, an editable one with WM_CTLCOLOREDIT.
  const auto brushFor = [&](UINT msg) {
    return reinterpret_cast<HBRUSH>(
        SendMessageW(composite->Handle(), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit->Handle())));
  };
  EXPECT_EQ(brushFor(WM_CTLCOLOREDIT), GetSysColorBrush(COLOR_WINDOW));
  // The handler sets the DC's background colour as well as returning the brush, so both must match
  // the system colour.
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ASSERT_TRUE(edit->SetReadOnly(true));
  EXPECT_EQ(brushFor(WM_CTLCOLORSTATIC), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));

  // The text colour: 0 is the system's window-text colour.
  (void)brushFor(WM_CTLCOLORSTATIC);
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  edit->SetTextColor(RGB(200, 0, 0));
  EXPECT_EQ(edit->TextColor(), RGB(200, 0, 0));
  (void)brushFor(WM_CTLCOLORSTATIC);
  EXPECT_EQ(GetTextColor(dc), RGB(200, 0, 0));
  ReleaseDC(edit->Handle(), dc);
}

// ---- Size hint and layout item ----

TEST_F(LineEditTest, TheItemIsSizedInCharacterWidthsOfTheLimit) {
  auto edit = makeEdit();
  // Every case shares this height, which is 12 dialog units in pixels; only the widths depend on
  // the limit.
  const std::int64_t height = edit->dialogBaseUnitsToPixels({50, 12}).Height;

  struct Case {
    int limit;  // 0: the system's default
    std::int64_t idealChars, minChars;
    tessel::LayoutFlags flags;
  };
  // A limit of 0 and a limit of 30 both give 30 characters and the greedy flag; 10 gives 11 and 1
  // gives 2, without greed; the minimum stays at 2.
  const Case cases[] = {
      {0, 30, 2, tessel::HShrinkable | tessel::HGrowable | tessel::HGreedy},
      {30, 30, 2, tessel::HShrinkable | tessel::HGrowable | tessel::HGreedy},
      {10, 11, 2, tessel::HShrinkable | tessel::HGrowable},
      {1, 2, 2, tessel::HShrinkable | tessel::HGrowable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    edit->SetMaxLength(c.limit);
    // Each item is created after SetMaxLength, so it reflects the case's limit.
    auto item = edit->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(edit->DPI()));
    ASSERT_TRUE(item);
    // The width is read after the item is built, from the same measurement the item used.
    const std::int64_t cw = edit->charWidth();
    EXPECT_EQ(item->LayoutFlags(), c.flags);
    // If cw were 8, a limit of 10 would give an ideal width of 8 * 11 = 88.
    EXPECT_EQ(item->AsIdealSizer()->IdealSize(), (Size{cw * c.idealChars, height}));
    EXPECT_EQ(item->AsMinSizer()->MinSize(), (Size{cw * c.minChars, height}));
  }
}

TEST_F(LineEditTest, TheCharacterWidthIsThatOfAnMInTheEffectiveFont) {
  auto edit = makeEdit();
  (void)edit->sizeHintForLimit(1);
  HDC dc = GetDC(edit->Handle());
  HGDIOBJ old = SelectObject(dc, edit->Font()->handleForDPI(edit->DPI()));
  SIZE m{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, L"M", 1, &m));
  SelectObject(dc, old);
  ReleaseDC(edit->Handle(), dc);
  EXPECT_EQ(edit->charWidth(), m.cx);
  // A zero width would make the equality above pass trivially.
  EXPECT_GT(m.cx, 0);
}

// The width of an "M" in the edit's font at dpi, measured here.
std::int64_t widthOfM(LineEdit& edit, int dpi) {
  HDC dc = GetDC(edit.Handle());
  HGDIOBJ old = SelectObject(dc, edit.Font()->handleForDPI(dpi));
  SIZE m{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, L"M", 1, &m));
  SelectObject(dc, old);
  ReleaseDC(edit.Handle(), dc);
  return m.cx;
}

TEST_F(LineEditTest, TheCharacterWidthIsMeasuredAgainAtANewDPI) {
  auto edit = makeDPIEdit();
  ASSERT_TRUE(edit);
  (void)edit->sizeHintForLimit(1);
  EXPECT_EQ(edit->charWidth(), widthOfM(*edit, 96));
  // Only the override changes; the edit is not re-created, so the next hint has to notice the new
  // DPI on its own.
  edit->dpiOverride = 144;
  const std::int64_t wide = widthOfM(*edit, 144);
  // The two widths must differ, otherwise a stale 96 dpi width could not be told from a new one.
  ASSERT_GT(wide, widthOfM(*edit, 96));
  // A limit of 1 is sized at two characters, as in the layout case {1, 2}.
  EXPECT_EQ(edit->sizeHintForLimit(1).Width, 2 * wide);
  EXPECT_EQ(edit->charWidth(), wide);
}

// ---- Optional features ----

TEST_F(LineEditTest, MaxLengthLimitsTyping) {
  auto edit = makeEdit();
  edit->SetMaxLength(3);
  EXPECT_EQ(edit->MaxLength(), 3);
  // Of the five syllables typed, only the first three fit under the limit.
  for (wchar_t c : std::wstring(L"가나다라마")) SendMessageW(edit->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(edit->Text(), "가나다");
}

TEST_F(LineEditTest, CueBannerAndPasswordMode) {
  auto edit = makeEdit();
  ASSERT_TRUE(edit->SetCueBanner("폴더를 고르세요"));
  EXPECT_EQ(edit->CueBanner(), "폴더를 고르세요");

  EXPECT_FALSE(edit->PasswordMode());
  edit->SetPasswordMode(true);
  EXPECT_TRUE(edit->PasswordMode());
  edit->SetPasswordMode(false);
  EXPECT_FALSE(edit->PasswordMode());
}

TEST_F(LineEditTest, CaseModeChangesTypedLettersAndModesReplaceEachOther) {
  struct Case {
    tessel::CaseMode mode;
    DWORD style;
    const char* typed;
  } cases[] = {
      {tessel::CaseMode::Upper, ES_UPPERCASE, "ABC"},
      {tessel::CaseMode::Lower, ES_LOWERCASE, "abc"},
      {tessel::CaseMode::Mixed, 0, "aBc"},
  };
  auto edit = makeEdit();
  EXPECT_EQ(edit->CaseMode(), tessel::CaseMode::Mixed);
  for (const Case& c : cases) {
    ASSERT_TRUE(edit->SetCaseMode(c.mode));
    EXPECT_EQ(edit->CaseMode(), c.mode);
    // Both case styles are masked together: Upper and Lower each set exactly one, and Mixed sets
    // neither.
    EXPECT_EQ(GetWindowLongW(edit->Handle(), GWL_STYLE) & (ES_UPPERCASE | ES_LOWERCASE), static_cast<LONG>(c.style));
    // The text is cleared before each case so that the previous case's letters are not compared.
    ASSERT_TRUE(edit->SetText(""));
    for (wchar_t ch : std::wstring(L"aBc")) SendMessageW(edit->Handle(), WM_CHAR, ch, 1);
    EXPECT_EQ(edit->Text(), c.typed);
  }
}

// The leftmost and rightmost columns where the edit's text is drawn: the
// columns with dark pixels in the control's own painting, captured with
// PrintWindow. {-1, -1} when nothing dark was drawn.
std::pair<int, int> inkColumns(HWND control) {
  // Only the client area is captured, so the columns are relative to the text area and exclude the
  // edge.
  RECT client{};
  GetClientRect(control, &client);
  const int width = client.right, height = client.bottom;
  PixelSurface surface(width, height, 0x00FFFFFF);  // white where the control draws nothing
  EXPECT_TRUE(surface.Valid());
  if (!surface.Valid()) return {-1, -1};
  EXPECT_TRUE(PrintWindow(control, surface.DC(), PW_CLIENTONLY));
  int first = -1, last = -1;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const std::uint32_t p = surface.At(x, y);
      // A pixel counts as ink when its three 8-bit channels sum below 384, an average under 128;
      // the scan breaks after the first such pixel in a column.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return {first, last};
}

TEST_F(LineEditTest, TheTextAlignmentIsWhereTheTextIsDrawnAndAChangeAfterCreationIsRefused) {
  auto edit = makeEdit();
  ASSERT_TRUE(edit->SetText("MMM"));
  // With the 200-pixel bounds, drawnNear requires the last ink column to lie left of column 100.
  const int width = static_cast<int>(edit->SizePixels().Width);
  const auto drawnNear = [&] {
    const auto [first, last] = inkColumns(edit->Handle());
    EXPECT_GE(first, 0) << "the text is drawn";
    return first >= 0 && last < width / 2;
  };
  EXPECT_EQ(edit->TextAlignment(), tessel::Alignment1D::Align1DNear);
  EXPECT_TRUE(drawnNear());

  // The control would keep drawing at the left whatever its style says.
  for (tessel::Alignment1D other : {tessel::Alignment1D::Align1DFar, tessel::Alignment1D::Align1DCenter}) {
    // Both Far and Center are refused the same way, leaving the alignment Near.
    auto set = edit->SetTextAlignment(other);
    ASSERT_FALSE(set) << static_cast<int>(other);
    EXPECT_EQ(set.error().Message(), "the text alignment of a line edit is fixed at its creation");
    EXPECT_EQ(edit->TextAlignment(), tessel::Alignment1D::Align1DNear);
    EXPECT_TRUE(drawnNear()) << static_cast<int>(other);
  }
  // The alignment it has is no change.
  EXPECT_TRUE(edit->SetTextAlignment(tessel::Alignment1D::Align1DNear));
  // Default is accepted like Near, because neither one changes the current alignment.
  EXPECT_TRUE(edit->SetTextAlignment(tessel::Alignment1D::Align1DDefault));
  // The refused changes left the text as it was.
  EXPECT_EQ(edit->Text(), "MMM");
}

TEST_F(LineEditTest, CtrlRightInAMultiLineEditWithTheWordBreakProcedureStopsAtTheNextBlankOrTheEnd) {
  // A plain multi-line EDIT is made directly, not through tessel, so only the word-break procedure
  // is under test; it is destroyed at the end.
  HWND multiLine = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, 300, 100, composite->Handle(),
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(multiLine, nullptr);
  // The procedure is installed on the control; Ctrl+Right then moves the caret through it.
  SendMessageW(multiLine, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&tessel::textEditWordBreakProc));
  ASSERT_TRUE(SetWindowTextW(multiLine, L"저장 경로\t폴더"));  // blanks at 2 only; the tab is no break; length 8

  struct Case {
    int caret;
    int expected;
  } cases[] = {
      {0, 2},  // to the blank
      {2, 8},  // past the blank, no blank ahead: the end, not back to the start
      {3, 8},
      {7, 8},
      {8, 8},  // the end stays the end
  };
  // Ctrl stays held for every case and is released once after the loop.
  setCtrlDown(true);
  for (const Case& c : cases) {
    // Equal start and end place the caret with no selection.
    SendMessageW(multiLine, EM_SETSEL, static_cast<WPARAM>(c.caret), static_cast<LPARAM>(c.caret));
    SendMessageW(multiLine, WM_KEYDOWN, VK_RIGHT, 1);
    DWORD start = 0, end = 0;
    SendMessageW(multiLine, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The end of the selection is where the caret landed.
    EXPECT_EQ(static_cast<int>(end), c.expected) << "Ctrl+Right from " << c.caret;
    EXPECT_EQ(start, end) << "no selection without Shift";
  }
  setCtrlDown(false);
  DestroyWindow(multiLine);
}

}  // namespace
