// Splitters under Wine: handles made and removed with the widgets, the row
// laid out by a real form, the handle refusing removal by others, a drag
// moving the boundary between two widgets, the sizes and the form's
// placement saved on closing and restored by the next run's showing (never
// minimised, at the DPI, on the screen; fractions once the row has its
// size), and a failed save reported on closing.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "../native/layout_fixtures.h"
#include "tessel/boxlayout.h"
#include "tessel/formbase.h"
#include "memory_settings.h"
#include "tessel/application.h"
#include "tessel/settingsfile.h"
#include "tessel/splitter.h"
#include "tessel/stopwatch.h"
#include "creation_veto.h"
#include "form_fixtures.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;
using tessel::Rectangle;

// A widget that may shrink to 20 and grow horizontally, like a line edit.
class FlexWidget : public TestWidget {
 public:
  std::unique_ptr<tessel::LayoutItem> CreateLayoutItem(std::shared_ptr<tessel::LayoutContext> ctx) override {
    tessel::testing::Hints hints;
    hints.flags = tessel::HGrowable | tessel::HShrinkable;
    hints.ideal = tessel::Size{50, 20};
    hints.min = tessel::Size{20, 20};
    return std::make_unique<tessel::testing::FakeItem>(std::move(ctx), 0, hints);
  }
};

// A real form holding one horizontal splitter with two flexible widgets.
struct SplitterRow : ::testing::Test {
  Owned<PlainForm> form;
  Owned<tessel::Splitter> splitter;
  Owned<FlexWidget> left, right;
  DWORD formStyle = WS_POPUP;

  void SetUp() override {
    form.reset(new PlainForm());
    tessel::WindowCfg cfg;
    cfg.Window = form.get();
    cfg.ClassName = mainWindowClass;
    cfg.Style = formStyle;
    cfg.X = 40;
    cfg.Y = 40;
    cfg.Width = 400;
    cfg.Height = 200;
    ASSERT_TRUE(tessel::initWindowWithCfg(cfg));
    ASSERT_TRUE(form->SetLayout(tessel::NewVBoxLayout()));
    auto made = tessel::NewHSplitter(form.get());
    ASSERT_TRUE(made) << made.error().Message();
    splitter = std::move(*made);
    left = makeWidget<FlexWidget>(splitter.get());
    right = makeWidget<FlexWidget>(splitter.get());
    // The names make the state paths: "form/clientComposite/row".
    form->SetName("form");
    splitter->SetName("row");
  }

  // The windows of the next run of the program: everything made anew.
  void recreate() {
    right.reset();
    left.reset();
    splitter.reset();
    form.reset();
    SetUp();
  }

  // Drags the handle by dx pixels and lets go.
  void dragHandleBy(int dx) {
    const HWND h = handle()->Handle();
    const LPARAM to = MAKELPARAM(static_cast<WORD>(static_cast<short>(2 + dx)), 5);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, to);
    SendMessageW(h, WM_LBUTTONUP, 0, to);
  }

  tessel::WidgetBase* handle() const { return splitter->Children()->At(1); }

  // Whether left, handle and right sit end to end across the splitter's client width.
  bool sideBySide() const {
    const Rectangle a = left->BoundsPixels(), h = handle()->BoundsPixels(), b = right->BoundsPixels();
    const std::int64_t width = splitter->ClientBoundsPixels().Width;
    return width > 100 && a.X == 0 && h.X == a.X + a.Width && h.Width == 5 && b.X == h.X + 5 &&
           b.X + b.Width == width && a.Y == h.Y && a.Y == b.Y && a.Height > 0;
  }
};

TEST_F(SplitterRow, HandlesAlternateWithTheWidgets) {
  ASSERT_EQ(splitter->Children()->Len(), 3);
  EXPECT_EQ(splitter->Children()->At(0), left.get());
  EXPECT_EQ(splitter->Children()->At(2), right.get());
  EXPECT_NE(dynamic_cast<tessel::splitterHandle*>(handle()), nullptr);
  EXPECT_EQ(GetParent(handle()->Handle()), splitter->Handle());
  EXPECT_EQ(GetWindowLongW(handle()->Handle(), GWL_STYLE) & WS_CLIPSIBLINGS, 0);

  // A third widget gets a handle before it.
  auto third = makeWidget<FlexWidget>(splitter.get());
  ASSERT_EQ(splitter->Children()->Len(), 5);
  EXPECT_NE(dynamic_cast<tessel::splitterHandle*>(splitter->Children()->At(3)), nullptr);
  EXPECT_EQ(splitter->Children()->At(4), third.get());
}


TEST_F(SplitterRow, AnInsertionRefusedForWantOfAHandleChangesNothing) {
  auto extra = makeWidget<FlexWidget>(form.get());
  tessel::Container* before = extra->Parent();
  ASSERT_FALSE(extra->VisibleChanged().HasHandlers());
  {
    // A fourth child needs a handle, which cannot be made.
    CreationVeto veto(tessel::splitterHandleWindowClass);
    ASSERT_TRUE(veto.installed());
    ASSERT_FALSE(splitter->Children()->Add(extra.get()));
  }
  EXPECT_EQ(splitter->Children()->Len(), 3);
  EXPECT_FALSE(extra->VisibleChanged().HasHandlers()) << "the splitter's handler stayed on a widget it refused";
  EXPECT_EQ(extra->Parent(), before);
  EXPECT_NE(GetParent(extra->Handle()), splitter->Handle());
  splitter.reset();
  extra->SetVisible(false);  // must not reach the deleted splitter
}

TEST_F(SplitterRow, ALayoutPassPlacesTheWidgetsSideBySideWithTheHandleBetween) {
  form->Show();
  ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
  // Equal stretch: the halves differ by at most the one odd pixel.
  EXPECT_LE(std::abs(left->BoundsPixels().Width - right->BoundsPixels().Width), 1);
}

TEST_F(SplitterRow, RemovingAWidgetRemovesItsHandle) {
  // The first widget takes the handle after it.
  ASSERT_TRUE(left->SetParent(nullptr));
  ASSERT_EQ(splitter->Children()->Len(), 1);
  EXPECT_EQ(splitter->Children()->At(0), right.get());
  EXPECT_TRUE(splitter->handles().empty());

  // Any other widget takes the handle before it.
  auto a = makeWidget<FlexWidget>(splitter.get());
  auto b = makeWidget<FlexWidget>(splitter.get());
  ASSERT_EQ(splitter->Children()->Len(), 5);
  tessel::WidgetBase* handleBeforeB = splitter->Children()->At(3);
  ASSERT_TRUE(b->SetParent(nullptr));
  ASSERT_EQ(splitter->Children()->Len(), 3);
  EXPECT_EQ(splitter->Children()->Index(handleBeforeB), -1);
  EXPECT_EQ(splitter->Children()->At(2), a.get());

  // Disposing of a widget removes its handle as well.
  a->Dispose();
  EXPECT_EQ(splitter->Children()->Len(), 1);
}

TEST_F(SplitterRow, OnlyTheSplitterRemovesHandles) {
  tessel::WidgetBase* h = handle();
  tessel::Result<void> removed = splitter->Children()->Remove(h);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().Message(), "cannot remove splitter handle");
  EXPECT_EQ(splitter->Children()->Index(h), 1) << "the list is restored";
  EXPECT_EQ(splitter->SetLayout(tessel::NewHBoxLayout().get()).error().Message(), "not supported");
}

TEST_F(SplitterRow, AWidgetThatOutlivesItsSplitterNoLongerCallsIt) {
  // Taken out of the splitter's window behind its back, the widget survives the splitter's destruction.
  ASSERT_TRUE(left->VisibleChanged().HasHandlers());
  SetParent(left->Handle(), nullptr);
  splitter.reset();
  ASSERT_TRUE(left->Handle());
  EXPECT_FALSE(left->VisibleChanged().HasHandlers()) << "the gone splitter's handler is still attached";
}

TEST_F(SplitterRow, DraggingTheHandleMovesTheBoundaryAndTheSizesStay) {
  form->Show();
  ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
  const std::int64_t leftBefore = left->BoundsPixels().Width;
  const HWND h = handle()->Handle();

  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(2 - 40)), 5));
  EXPECT_EQ(handle()->BoundsPixels().X, leftBefore - 40) << "the handle follows the mouse";
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(2 - 40)), 5));

  ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == leftBefore - 40; }))
      << left->BoundsPixels().Width;

  // A later pass keeps the dragged sizes: wait until one has been applied.
  auto watch = std::make_shared<tessel::stopwatch>();
  form->SetStopwatch(watch);
  auto applied = [&] {
    const std::optional<tessel::stopwatchStats> stats = watch->Stats("applyLayoutResults");
    return stats ? stats->count : std::int64_t{0};
  };
  splitter->RequestLayout();
  ASSERT_TRUE(pumpUntil([&] { return applied() > 0; })) << "no layout pass was applied";
  EXPECT_EQ(left->BoundsPixels().Width, leftBefore - 40);

  // The drag stops at the neighbour's minimum (20).
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(-1000)), 5));
  SendMessageW(h, WM_LBUTTONUP, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == 20; }))
      << left->BoundsPixels().Width;
}

// ---- Saved state ----

// A settings store in a file, installed while it lives; a new one on the same
// file is what the next run of the program reads.
struct InstalledFileSettings {
  tessel::FileSettings store;
  explicit InstalledFileSettings(const std::filesystem::path& file) : store(file) {
    tessel::Application::Instance().SetSettings(&store);
  }
  ~InstalledFileSettings() { tessel::Application::Instance().SetSettings(nullptr); }
};

TEST_F(SplitterRow, SizesAndPlacementSurviveClosingARecreationAndShowing) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessel_splitter_state_test.txt";
  std::filesystem::remove(file);
  formStyle = WS_POPUP | WS_THICKFRAME;  // resizable, so the saved size is taken as it is
  recreate();

  std::int64_t leftWidth = 0, rightWidth = 0;
  Rectangle bounds;
  {
    InstalledFileSettings settings(file);
    form->Show();
    ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
    ASSERT_TRUE(form->SetBoundsPixels({70, 60, 460, 220}));
    ASSERT_TRUE(pumpUntil([&] { return sideBySide() && splitter->BoundsPixels().Width > 400; }));
    const std::int64_t before = left->BoundsPixels().Width;
    dragHandleBy(-60);
    ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == before - 60; }));
    leftWidth = left->BoundsPixels().Width;
    rightWidth = right->BoundsPixels().Width;
    bounds = form->BoundsPixels();

    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);  // closing saves
    EXPECT_FALSE(form->Handle());
    EXPECT_EQ(settings.store.Get("form/clientComposite/row"),
              std::to_string(leftWidth) + " " + std::to_string(rightWidth));
    auto placement = settings.store.Get("form");
    ASSERT_TRUE(placement);
    EXPECT_NE(placement->find(" 70 60 530 280"), std::string::npos) << *placement << ": the normal rectangle";
  }

  recreate();
  {
    InstalledFileSettings settings(file);
    EXPECT_FALSE(settings.store.LoadError());
    form->Show();  // showing restores
    EXPECT_EQ(form->BoundsPixels(), bounds);
    EXPECT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == leftWidth; }))
        << left->BoundsPixels().Width << " instead of " << leftWidth;
    EXPECT_EQ(right->BoundsPixels().Width, rightWidth);
  }
  std::filesystem::remove(file);
}

TEST_F(SplitterRow, ATextWithAnotherCountOrAPartThatIsNoSizeRestoresNothing) {
  MemorySettings settings;
  form->Show();
  ASSERT_TRUE(pumpUntil([&] { return sideBySide(); }));
  const std::int64_t leftWidth = left->BoundsPixels().Width;
  struct Case {
    const char* text;
    bool fails;
  } cases[] = {{"100", false}, {"100 100 100", false}, {"100 abc", true}, {"100 ", true}};
  for (const Case& c : cases) {
    settings.values["form/clientComposite/row"] = c.text;
    auto restored = splitter->RestoreState();
    EXPECT_EQ(!restored, c.fails) << c.text;
    if (!restored) {
      EXPECT_EQ(restored.error().Message().rfind("invalid size", 0), 0u) << c.text;
    }
    EXPECT_FALSE(splitter->Suspended()) << "drawing resumes on every way out";
    EXPECT_EQ(splitter->layout().records()->record(reinterpret_cast<tessel::WindowHandle>(left->Handle()))->oldExplicitSize, 0)
        << c.text;
    // A later pass keeps the sizes: wait until one has certainly been applied.
    auto watch = std::make_shared<tessel::stopwatch>();
    form->SetStopwatch(watch);
    splitter->RequestLayout();
    ASSERT_TRUE(pumpUntil([&] { return watch->Stats("applyLayoutResults").has_value(); })) << c.text;
    EXPECT_EQ(left->BoundsPixels().Width, leftWidth) << c.text;
  }

  // Fractions share the space left by the handle.
  const std::int64_t space = splitter->ClientBoundsPixels().Width - 5;
  settings.values["form/clientComposite/row"] = "0.25 0.75";
  ASSERT_TRUE(splitter->RestoreState());
  ASSERT_TRUE(pumpUntil([&] { return sideBySide() && left->BoundsPixels().Width == space / 4; }))
      << left->BoundsPixels().Width << " instead of " << space / 4;
}

TEST_F(SplitterRow, WithoutASettingsStoreSavingStillSavesTheChildrenAndRestoringFails) {
  auto restored = splitter->RestoreState();
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().Message(), "App().Settings() must not be nil");
  EXPECT_TRUE(splitter->SaveState()) << "the sizes' write error is not reported";
}

TEST_F(SplitterRow, AFixedSizeFormTakesItsSavedPositionButTheSizeItsLayoutNeeds) {
  MemorySettings settings;
  settings.values["form"] = "0 1 -1 -1 -1 -1 15 25 915 825";  // saved 900 × 800
  form->Show();
  const Rectangle restored = form->BoundsPixels();
  EXPECT_EQ(restored.X, 15);
  EXPECT_EQ(restored.Y, 25);
  // The smallest size the form takes (its bounds grow to the layout's minimum).
  ASSERT_TRUE(form->SetBoundsPixels({15, 25, 1, 1}));
  EXPECT_EQ(restored.Size(), form->BoundsPixels().Size());
  EXPECT_LT(restored.Width, 900);
}

TEST_F(SplitterRow, AnUnreadablePlacementFailsTheRestoreAndMovesNothing) {
  MemorySettings settings;
  const Rectangle before = form->BoundsPixels();
  settings.values["form"] = "0 1 -1 -1";
  auto restored = form->RestoreState();
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().Message(), "invalid placement \"0 1 -1 -1\"");
  EXPECT_EQ(form->BoundsPixels(), before);
}

// The placement a saved text restores on a resizable form.
struct RestoredPlacement : SplitterRow {
  void SetUp() override {
    formStyle = WS_POPUP | WS_THICKFRAME;
    SplitterRow::SetUp();
  }
};

TEST_F(RestoredPlacement, AWindowClosedMinimisedOpensAsItWasBefore) {
  MemorySettings settings;
  settings.values["form"] = "0 2 -32000 -32000 -1 -1 30 40 530 340 96";
  form->Show();
  EXPECT_FALSE(IsIconic(form->Handle())) << "it opened minimised";
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->BoundsPixels(), (Rectangle{30, 40, 500, 300}));

  recreate();
  settings.values["form"] = "2 2 -32000 -32000 -1 -1 30 40 530 340 96";  // maximised, then minimised
  form->Show();
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_TRUE(IsZoomed(form->Handle())) << "it was maximised before it was minimised";
}

TEST_F(RestoredPlacement, TheSizeIsScaledFromTheSavedDpiAndTheWindowStaysOnTheScreen) {
  MemorySettings settings;
  settings.values["form"] = "0 1 -1 -1 -1 -1 30 40 830 640 192";  // 800 × 600 at 192 dpi
  form->Show();
  ASSERT_EQ(form->DPI(), 96);
  EXPECT_EQ(form->BoundsPixels(), (Rectangle{30, 40, 400, 300}));

  recreate();
  settings.values["form"] = "0 1 -1 -1 -1 -1 30 40 430 340";  // saved before the DPI was: taken as it is
  form->Show();
  EXPECT_EQ(form->BoundsPixels(), (Rectangle{30, 40, 400, 300}));

  recreate();
  settings.values["form"] = "0 1 -1 -1 -1 -1 9000 7000 9400 7300 96";  // a monitor that is gone
  form->Show();
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const Rectangle bounds = form->BoundsPixels();
  EXPECT_EQ(bounds.Size(), (tessel::Size{400, 300}));
  EXPECT_GE(bounds.X, work.left);
  EXPECT_GE(bounds.Y, work.top);
  EXPECT_LE(bounds.X + bounds.Width, work.right) << "off the screen";
  EXPECT_LE(bounds.Y + bounds.Height, work.bottom) << "off the screen";
}

TEST_F(RestoredPlacement, FractionsRestoreAtStartUpOnceTheRowHasItsSize) {
  MemorySettings settings;
  settings.values["form"] = "0 1 -1 -1 -1 -1 40 40 440 240 96";  // saved by the last run
  settings.values["form/clientComposite/row"] = "0.25 0.75";
  form->Show();  // restores before the first layout, when the row has no size yet
  // Within a pixel or two: the row may be resized once more after the shares
  // took effect, and the splitter hands such a difference out as always.
  auto quarter = [&] { return (splitter->ClientBoundsPixels().Width - 5) / 4; };
  EXPECT_TRUE(pumpUntil([&] { return sideBySide() && std::abs(left->BoundsPixels().Width - quarter()) <= 2; }))
      << left->BoundsPixels().Width << " instead of " << quarter() << " (half: the shares were lost)";
}

TEST_F(RestoredPlacement, TheDpiIsSavedWithThePlacement) {
  MemorySettings settings;
  form->Show();
  ASSERT_TRUE(form->SetBoundsPixels({30, 40, 400, 300}));
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  const std::string saved = settings.values["form"];
  EXPECT_EQ(saved.substr(saved.size() - std::string(" 30 40 430 340 96").size()), " 30 40 430 340 96") << saved;
}

// A store whose every put fails, as a full disk or a held file would make it.
class FailingSettings : public MemorySettings {
 public:
  tessel::Result<void> PutExpiring(const std::string& key, const std::string&) override {
    return tessel::newError("cannot replace settings.txt (" + key + ")");
  }
};

TEST_F(SplitterRow, AStateThatCouldNotBeSavedOnClosingIsReported) {
  FailingSettings settings;
  std::vector<std::string> reported;
  form->StateSaveFailed().Attach([&](const tessel::Error& error) { reported.push_back(error.Message()); });
  form->Show();
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form->Handle()) << "the form closes all the same";
  ASSERT_EQ(reported.size(), 1u) << "the failed save went unnoticed";
  EXPECT_EQ(reported[0], "cannot replace settings.txt (form)");
}

}  // namespace
