// Labels under Wine: the outer window and its inner static control, text and
// its event, alignment, layout items at two DPIs, ellipsis and tool tip,
// colours, the inner control's mouse handling, properties and failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "creation_veto.h"
#include "tessel/boxlayout.h"
#include "tessel/font.h"
#include "tessel/label.h"
#include "tessel/textmeasure.h"
#include "tessel/tooltip.h"
#include "system_sizes.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Alignment1D;
using tessel::Label;
using tessel::Owned;
using tessel::Size;

// A label at a DPI of the test's choosing that logs the messages its outer window receives.
class TestLabel : public WithDPI<Label> {
 public:
  // Every message passed to the outer window's procedure, in arrival order; tests clear it just
  // before the step they check, so creation and layout traffic does not count.
  std::vector<UINT> received;
  // The message is logged before Label's own procedure runs, so it is recorded even when the base
  // class handles it fully.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    received.push_back(msg);
    return Label::WndProc(hwnd, msg, wParam, lParam);
  }
  // Linear search of the log: true if msg arrived at least once since the last clear.
  bool receivedMessage(UINT msg) const { return std::find(received.begin(), received.end(), msg) != received.end(); }
};

// Each test gets a fresh form holding one composite; every label from makeLabel is a child of that
// composite.
struct LabelTest : ::testing::Test {
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());

  // The composite needs a layout so that label changes raise layout requests that layoutRequests
  // can count.
  void SetUp() override { ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout())); }

  // dpi goes into dpiOverride before InitLabel runs, so the label is created at that DPI rather
  // than switched to it later.
  Owned<TestLabel> makeLabel(DWORD style = 0, int dpi = 0) {
    Owned<TestLabel> label(new TestLabel());
    label->dpiOverride = dpi;
    tessel::Result<void> made = tessel::InitLabel(label.get(), composite.get(), style);
    // EXPECT rather than ASSERT: a failed init is reported with its message, but the label is
    // still returned and the calling test goes on.
    EXPECT_TRUE(made) << made.error().Message();
    return label;
  }

  // Sums both kinds of layout request the form counts, so a test can demand exactly one request
  // whichever path the label took.
  int layoutRequests() const { return form->startLayoutCalls + form->scheduleLayoutCalls; }
};

// The inner static control is the window the label registers with the tool tip, so tests reach it
// through handleForToolTip.
HWND innerControl(Label& label) { return label.handleForToolTip(); }

std::wstring textOf(HWND hwnd) {
  // The zeroed buffer makes the result empty if GetWindowTextW fails; at most 255 characters plus
  // the terminator are read.
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// The inner control's rectangle in the outer window's client coordinates.
RECT innerRect(Label& label) {
  RECT r{};
  GetWindowRect(innerControl(label), &r);
  // A null source window means screen coordinates; the RECT is treated as two POINTs, top-left and
  // bottom-right.
  MapWindowPoints(nullptr, label.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Builds a fresh layout item at the widget's own DPI; flags and min are filled only when the
// caller passes pointers.
tessel::Size itemIdeal(tessel::Widget& widget, tessel::LayoutFlags* flags = nullptr, Size* min = nullptr) {
  auto item = widget.CreateLayoutItem(std::make_shared<tessel::LayoutContext>(widget.DPI()));
  if (flags) *flags = item->LayoutFlags();
  if (min) *min = item->AsMinSizer()->MinSize();
  return item->AsIdealSizer()->IdealSize();
}

// ---- Creation ----

TEST_F(LabelTest, IsAnOuterToolkitWindowAroundAStaticControl) {
  auto label = makeLabel();
  wchar_t className[64] = {};
  GetClassNameW(label->Handle(), className, 64);
  // The outer window uses the toolkit's own class, and WS_EX_CONTROLPARENT lets dialog keyboard
  // navigation descend into its child.
  EXPECT_STREQ(className, tessel::staticWindowClass);
  EXPECT_TRUE(GetWindowLongW(label->Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);

  HWND inner = innerControl(*label);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetParent(inner), label->Handle());
  GetClassNameW(inner, className, 64);
  // Compared without case, since the reported class name need not match this spelling.
  EXPECT_EQ(_wcsicmp(className, L"static"), 0);
  const DWORD style = GetWindowLongW(inner, GWL_STYLE);
  EXPECT_EQ(style & 0x54000100u, 0x54000100u) << "child, visible, clipping siblings, notifying";

  EXPECT_EQ(label->Text(), "");
  EXPECT_EQ(label->TextAlignment(), Alignment1D::Align1DNear);
  // The one-dimensional near alignment reads back in two-dimensional form as vertically centred,
  // left.
  EXPECT_EQ(label->textAlignment(), tessel::Alignment2D::AlignCenterLeft);
  EXPECT_EQ(label->Alignment(), tessel::Alignment2D::AlignCenterLeft) << "its own place in the cell";
  EXPECT_TRUE(label->hasNullBackground());
  // The inner control must use the label font's handle for the label's current DPI.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(inner, WM_GETFONT, 0, 0)), label->Font()->handleForDPI(label->DPI()));
  EXPECT_EQ(composite->Children()->Index(label.get()), 0);
}

TEST_F(LabelTest, BorderStyleGoesToTheOuterWindowTheRestToTheInnerControl) {
  // WS_BORDER is drawn by the outer window; SS_ENDELLIPSIS only works on the inner static control.
  auto label = makeLabel(WS_BORDER | SS_ENDELLIPSIS);
  EXPECT_TRUE(GetWindowLongW(label->Handle(), GWL_STYLE) & WS_BORDER);
  const DWORD inner = GetWindowLongW(innerControl(*label), GWL_STYLE);
  EXPECT_FALSE(inner & WS_BORDER);
  EXPECT_EQ(inner & SS_ENDELLIPSIS, static_cast<DWORD>(SS_ENDELLIPSIS));
}

TEST_F(LabelTest, CreationFailuresReturnTheErrorAndLeaveNothingBehind) {
  {
    // The veto object lives only inside this block, so the later checks and the null-parent case
    // run after it is gone.
    CreationVeto veto(L"static");
    ASSERT_TRUE(veto.installed());
    auto label = tessel::NewLabel(composite.get());
    ASSERT_FALSE(label);
    EXPECT_EQ(label.error().Message(), "creating static failed");
  }
  // After the failed creation the container has no child object and no child window, so nothing
  // half-made remains.
  EXPECT_EQ(composite->Children()->Len(), 0) << "the half-made label left its container";
  EXPECT_EQ(GetWindow(composite->Handle(), GW_CHILD), nullptr) << "and its outer window is gone";

  // A null parent is refused before any window is made.
  auto orphan = tessel::NewLabel(nullptr);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().Message(), "parent cannot be nil");
}

TEST_F(LabelTest, DisposeDestroysTheInnerControlFirst) {
  auto label = makeLabel();
  HWND inner = innerControl(*label);
  HWND outer = label->Handle();
  label->Dispose();
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_FALSE(IsWindow(outer));
  EXPECT_EQ(innerControl(*label), nullptr);

  // Destroyed with its form instead: no message reaches a disposed object.
  auto other = makeLabel();
  HWND otherInner = innerControl(*other);
  form->Dispose();
  EXPECT_FALSE(IsWindow(otherInner));
  EXPECT_EQ(other->Handle(), nullptr);
}

// ---- Text ----

TEST_F(LabelTest, SetTextChangesBothWindowsAndPublishesOnce) {
  auto label = makeLabel();
  Counter changed;
  label->Property("Text")->Changed().Attach(changed.handler());

  // Baseline taken after creation, so only layout requests caused by SetText count.
  const int before = layoutRequests();
  ASSERT_TRUE(label->SetText("저장경로:"));
  EXPECT_EQ(label->Text(), "저장경로:");
  EXPECT_EQ(textOf(innerControl(*label)), L"저장경로:");
  EXPECT_EQ(changed.count, 1);
  const int afterFirst = layoutRequests();
  EXPECT_EQ(afterFirst, before + 1);

  // Setting equal text again must raise neither the Changed event nor another layout request.
  ASSERT_TRUE(label->SetText("저장경로:"));
  EXPECT_EQ(changed.count, 1) << "the same text again is no change";
  EXPECT_EQ(layoutRequests(), afterFirst);
}

TEST_F(LabelTest, TextPropertyReadsWritesAndFollowsASource) {
  auto label = makeLabel();
  auto source = makeLabel();
  auto text = label->Property("Text");
  ASSERT_TRUE(text);

  ASSERT_TRUE(text->Set(std::string("하나")));
  EXPECT_EQ(label->Text(), "하나");
  EXPECT_EQ(std::get<std::string>(text->Get()), "하나");
  // A non-string value does not fail; the label's text becomes empty.
  ASSERT_TRUE(text->Set(std::int64_t{5})) << "a value that is no text counts as empty";
  EXPECT_EQ(label->Text(), "");

  ASSERT_TRUE(source->SetText("둘"));
  // The source's Text property is itself an expression, so the label follows each later change of
  // the source's text.
  ASSERT_TRUE(text->SetSource(tessel::PropertyValue(std::shared_ptr<tessel::Expression>(source->Property("Text")))));
  EXPECT_EQ(label->Text(), "둘");
  ASSERT_TRUE(source->SetText("셋"));
  EXPECT_EQ(label->Text(), "셋");
}

// ---- Alignment ----

TEST_F(LabelTest, TextAlignmentSetsStyleFlagsAndPlacement) {
  // Each case: value to set, value read back, expected horizontal style bits, expected layout
  // flags.
  struct Case {
    Alignment1D set;
    Alignment1D read;
    DWORD horizontalStyle;
    tessel::LayoutFlags flags;
  };
  // Default reads back as near; centre follows near to check the style bits are cleared when
  // switching away from left.
  const Case cases[] = {
      {Alignment1D::Align1DCenter, Alignment1D::Align1DCenter, SS_CENTER, tessel::HGrowable},
      {Alignment1D::Align1DFar, Alignment1D::Align1DFar, SS_RIGHT, tessel::HGrowable},
      {Alignment1D::Align1DNear, Alignment1D::Align1DNear, SS_LEFT, 0},
      {Alignment1D::Align1DCenter, Alignment1D::Align1DCenter, SS_CENTER, tessel::HGrowable},
      {Alignment1D::Align1DDefault, Alignment1D::Align1DNear, SS_LEFT, 0},
  };
  auto label = makeLabel();
  ASSERT_TRUE(label->SetText("다운로드 시작"));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    ASSERT_TRUE(label->SetTextAlignment(c.set));
    EXPECT_EQ(label->TextAlignment(), c.read);
    // The low two bits hold SS_LEFT (0), SS_CENTER (1) or SS_RIGHT (2).
    EXPECT_EQ(GetWindowLongW(innerControl(*label), GWL_STYLE) & 3, static_cast<LONG>(c.horizontalStyle));
    tessel::LayoutFlags flags = 0;
    Size min;
    const Size ideal = itemIdeal(*label, &flags, &min);
    // Centre and far make the label horizontally growable so extra width can place the text; near
    // needs none.
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(min, ideal) << "without an ellipsis the text is the minimum";
  }
}

TEST_F(LabelTest, InnerControlIsCentredVerticallyInTheCell) {
  auto label = makeLabel();
  ASSERT_TRUE(label->SetText("상태"));
  const Size text = label->calculateTextSize();
  // Height above 4 guarantees that the 4-pixel cell later is lower than the text.
  ASSERT_GT(text.Height, 4);

  ASSERT_TRUE(label->SetBoundsPixels({0, 0, 200, 50}));
  RECT r = innerRect(*label);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 200);
  // For a 16-pixel text in a 50-pixel cell: top = (50 - 16) / 2 = 17, so the control covers rows
  // 17 to 33.
  EXPECT_EQ(r.top, (50 - text.Height) / 2);
  EXPECT_EQ(r.bottom - r.top, text.Height);

  // A cell lower than the text: the control starts above it.
  ASSERT_TRUE(label->SetBoundsPixels({0, 0, 200, 4}));
  r = innerRect(*label);
  // For a 16-pixel text: (4 - 16) / 2 = -6, so the control starts 6 pixels above the outer window
  // and is cut at both edges.
  EXPECT_EQ(r.top, (4 - text.Height) / 2);
  EXPECT_LT(r.top, 0);
  EXPECT_EQ(r.bottom - r.top, text.Height);
}

// ---- Layout item ----

TEST_F(LabelTest, LayoutItemIsTheUnwrappedTextAtTheLabelsDPI) {
  struct Case {
    const char* text;
    DWORD style;
    std::vector<std::wstring> lines;  // as the system measures them
  };
  // Each case lists the lines the system should measure; the newline splits the third text into
  // two.
  const Case cases[] = {
      {"저장경로:", 0, {L"저장경로:"}},
      {"다운로드 완료후 저장경로 열기", 0, {L"다운로드 완료후 저장경로 열기"}},
      {"두 줄\n텍스트", 0, {L"두 줄", L"텍스트"}},
      {"테두리", WS_BORDER, {L"테두리"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Size at[2];
    const int dpis[2] = {96, 144};
    for (int i = 0; i < 2; ++i) {
      auto label = makeLabel(c.style, dpis[i]);
      ASSERT_TRUE(label->SetText(c.text));
      // Measured by the system, on the screen: the label's font at its DPI, each line unwrapped.
      const Size text = systemTextSize(label->Font()->handleForDPI(dpis[i]), c.lines);
      // Border thickness in pixels per edge: 1 at 96 dpi, 2 at 144. At 96 dpi a bordered label is
      // text width + 2 and text height + 4.
      const std::int64_t b = (c.style & WS_BORDER) ? (dpis[i] == 96 ? 1 : 2) : 0;
      // Starting the flags at a non-zero value proves that the item wrote the zero checked below.
      tessel::LayoutFlags flags = 0xFF;
      Size min;
      at[i] = itemIdeal(*label, &flags, &min);
      EXPECT_EQ(at[i], (Size{text.Width + 2 * b, text.Height + 4 * b})) << "at " << dpis[i];
      EXPECT_EQ(min, at[i]);
      EXPECT_EQ(flags, 0);
    }
    // 144 dpi is about half as large again.
    EXPECT_NEAR(static_cast<double>(at[1].Width), at[0].Width * 1.5, at[0].Width * 0.15 + 3);
    EXPECT_NEAR(static_cast<double>(at[1].Height), at[0].Height * 1.5, at[0].Height * 0.15 + 3);
  }
}

TEST_F(LabelTest, TwoLinesAreMeasuredAsTwoLines) {
  auto label = makeLabel();
  ASSERT_TRUE(label->SetText("한 줄"));
  const Size one = itemIdeal(*label);
  ASSERT_TRUE(label->SetText("한 줄\n한 줄"));
  const Size two = itemIdeal(*label);
  // Each line is measured unwrapped, so the wider line sets the width and each line adds its
  // height.
  EXPECT_EQ(two.Width, one.Width);
  EXPECT_EQ(two.Height, 2 * one.Height);
}

// ---- Ellipsis and tool tip ----

TEST_F(LabelTest, EllipsisLabelShrinksAndShowsItsTextInTheToolTipWhenCut) {
  auto label = makeLabel(SS_ENDELLIPSIS);
  EXPECT_EQ(label->EllipsisMode(), tessel::EllipsisMode::EllipsisEnd);
  const std::string text = "다운로드 완료후 저장경로 열기";
  ASSERT_TRUE(label->SetText(text));

  tessel::LayoutFlags flags = 0;
  Size min;
  const Size ideal = itemIdeal(*label, &flags, &min);
  // An ellipsis lets the label shrink horizontally to zero width while keeping the text's full
  // height.
  EXPECT_EQ(flags, tessel::HShrinkable);
  EXPECT_EQ(min, (Size{0, ideal.Height}));

  // With no tool tip text set, half the ideal width cuts the text, so the tool tip shows the full
  // text; wider than ideal clears it.
  ASSERT_TRUE(label->SetBoundsPixels({0, 0, static_cast<int>(ideal.Width / 2), static_cast<int>(ideal.Height)}));
  EXPECT_EQ(label->ToolTipText(), text);
  ASSERT_TRUE(label->SetBoundsPixels({0, 0, static_cast<int>(ideal.Width + 10), static_cast<int>(ideal.Height)}));
  EXPECT_EQ(label->ToolTipText(), "");
}

TEST_F(LabelTest, AToolTipMadeAfterTheLabelLeavesItsProcedureFirstAndShowsOnTheFirstHover) {
  auto label = makeLabel();
  ASSERT_TRUE(label->SetText("저장경로:"));
  ASSERT_TRUE(label->SetBoundsPixels({0, 0, 120, 24}));
  const HWND inner = innerControl(*label);
  // Recorded before any tool tip exists, to compare after the group's tool tip is created.
  const LONG_PTR labelsProcedure = GetWindowLongPtrW(inner, GWLP_WNDPROC);
  // The form's group has no tool tip yet; the first SetToolTipText below creates it.
  ASSERT_EQ(form->group()->ToolTip(), nullptr);

  ASSERT_TRUE(label->SetToolTipText("전체 경로"));
  tessel::ToolTip* toolTip = form->group()->ToolTip();
  ASSERT_NE(toolTip, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(inner, GWLP_WNDPROC), labelsProcedure)
      << "the label's procedure still comes first, as with a tool registered at creation";
  EXPECT_EQ(label->ToolTipText(), "전체 경로");
  EXPECT_TRUE(hoverShowsTip(inner, toolTip->Handle()));
}

TEST_F(LabelTest, EllipsisModeCanBeChanged) {
  auto label = makeLabel();
  EXPECT_EQ(label->EllipsisMode(), tessel::EllipsisMode::EllipsisNone);
  EXPECT_EQ(label->LayoutFlags(), 0);
  ASSERT_TRUE(label->SetEllipsisMode(tessel::EllipsisMode::EllipsisWord));
  EXPECT_EQ(label->EllipsisMode(), tessel::EllipsisMode::EllipsisWord);
  EXPECT_EQ(label->LayoutFlags(), tessel::HShrinkable);
  ASSERT_TRUE(label->SetEllipsisMode(tessel::EllipsisMode::EllipsisNone));
  EXPECT_EQ(label->LayoutFlags(), 0);

  // An unknown mode is refused and leaves the current mode unchanged.
  auto refused = label->SetEllipsisMode(static_cast<tessel::EllipsisMode>(0x4001));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "invalid EllipsisMode value");
  EXPECT_EQ(label->EllipsisMode(), tessel::EllipsisMode::EllipsisNone);
}

// ---- Colours and mouse ----

TEST_F(LabelTest, TextColourZeroMeansTheSystemsWindowTextColour) {
  auto label = makeLabel();
  // A memory DC stands in for the inner control's paint DC when sending WM_CTLCOLORSTATIC.
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  auto colourAfterCtlColor = [&] {
    // A distinct colour is set first, so the read-back proves the label's handler set the colour
    // itself.
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(label->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(innerControl(*label)));
    return GetTextColor(dc);
  };

  EXPECT_EQ(label->TextColor(), 0u);
  EXPECT_EQ(colourAfterCtlColor(), GetSysColor(COLOR_WINDOWTEXT));
  label->SetTextColor(RGB(200, 0, 0));
  EXPECT_EQ(label->TextColor(), RGB(200, 0, 0));
  EXPECT_EQ(colourAfterCtlColor(), RGB(200, 0, 0));
  label->SetTextColor(0);
  // Because zero selects the system colour, black, RGB(0, 0, 0), cannot be set as an explicit
  // colour.
  EXPECT_EQ(colourAfterCtlColor(), GetSysColor(COLOR_WINDOWTEXT)) << "black cannot be chosen";
  DeleteDC(dc);
}

TEST_F(LabelTest, MouseMessagesDoNotReachTheStaticControlsOwnProcedure) {
  auto label = makeLabel();
  ASSERT_TRUE(label->SetText("클릭"));
  ASSERT_TRUE(label->SetBoundsPixels({0, 0, 100, 20}));
  HWND inner = innerControl(*label);
  // Cleared so messages from creation and resizing do not count.
  label->received.clear();

  // A notifying static control would tell its parent of the click (STN_CLICKED).
  SendMessageW(inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(inner, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // No WM_COMMAND in the outer window's log shows the click never reached the static control's own
  // procedure.
  EXPECT_FALSE(label->receivedMessage(WM_COMMAND));

  // The hit test still answers HTCLIENT, so the inner control keeps receiving mouse input.
  EXPECT_EQ(SendMessageW(inner, WM_NCHITTEST, 0, 0), HTCLIENT);
  // Other messages still reach it.
  EXPECT_EQ(textOf(inner), L"클릭");
}

}  // namespace
