// Forms with real windows under Wine: showing and running, layouts through the
// performer (queued, and synchronous inside the sizing loop), tracking limits,
// closing, activation, DPI changes, key pre-processing and the taskbar
// progress indicator.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "../native/layout_fixtures.h"
#include "tessel/action.h"
#include "tessel/application.h"
#include "tessel/boxlayout.h"
#include "tessel/formbase.h"
#include "tessel/formkeys.h"
#include "tessel/icon.h"
#include "tessel/layoutitemtree.h"
#include "tessel/notifyicons.h"
#include "tessel/progressindicator.h"
#include "tessel/registeredmessages.h"
#include "tessel/windowgroup.h"
#include "tessel/windowtext.h"
#include "tessel/winversion.h"
#include "form_fixtures.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;
using tessel::Rectangle;
using tessel::Size;

// ---- Fixtures ----

// A widget whose layout item wants 50 x 20 and may grow and shrink horizontally.
class SizedWidget : public TestWidget {
 public:
  // The minimum width of 120 is what the tests below add the margins to; the item may grow and
  // shrink only horizontally.
  std::unique_ptr<tessel::LayoutItem> CreateLayoutItem(std::shared_ptr<tessel::LayoutContext> ctx) override {
    tessel::testing::Hints hints;
    hints.flags = tessel::HGrowable | tessel::HShrinkable;
    hints.ideal = tessel::Size{50, 20};
    hints.min = tessel::Size{120, 20};
    return std::make_unique<tessel::testing::FakeItem>(std::move(ctx), 0, hints);
  }
};

// A form laid out by a vertical box of two sized widgets.
struct LaidOutForm {
  // A 400 by 300 pop-up, as makeRealForm makes it by default.
  Owned<PlainForm> form = makeRealForm();
  Owned<SizedWidget> first;
  Owned<SizedWidget> second;

  LaidOutForm() {
    // The layout is set before the widgets are made, so both become items of the vertical box.
    EXPECT_TRUE(form->SetLayout(tessel::NewVBoxLayout()));
    first = makeWidget<SizedWidget>(form.get());
    second = makeWidget<SizedWidget>(form.get());
  }
  // Whether both widgets fill the form's current client width inside the
  // margins, one below the other (where the box spreads them vertically is its own business).
  bool laidOut() const {
    // 18 stands for the two 9-pixel margins, left and right, that laidOut expects.
    const std::int64_t width = form->ClientBoundsPixels().Width - 18;
    const Rectangle a = first->BoundsPixels();
    const Rectangle b = second->BoundsPixels();
    // The second widget must start at least one item height (20) plus a 6-pixel gap below the
    // first.
    return a.X == 9 && a.Width == width && b.X == 9 && b.Width == width && b.Y >= a.Y + 20 + 6;
  }
};

// ---- Showing, running and laying out ----

TEST(FormShow, AFormWithoutLayoutKeepsItsOwnSize) {
  auto form = makeRealForm();
  ASSERT_TRUE(form->clientComposite());
  EXPECT_EQ(form->clientComposite()->Name(), "clientComposite");
  EXPECT_EQ(form->clientComposite()->Background(), nullptr) << "the composite paints no background of its own";
  EXPECT_EQ(form->proposedSize(), Size{}) << "zero until first set";

  form->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->SizePixels(), (Size{400, 300}));
  EXPECT_EQ(form->proposedSize(), (Size{400, 300}));
  // The composite fills the client area.
  EXPECT_EQ(form->clientComposite()->BoundsPixels().Size(), form->ClientBoundsPixels().Size());

  // Tracking is limited by the minimum size alone.
  ASSERT_TRUE(form->SetMinMaxSize({200, 150}, {}));
  MINMAXINFO info{};
  // Sending WM_GETMINMAXINFO straight to the window reads the limits the form fills in, with no
  // real resizing.
  SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, form->MinSizePixels().Width);
  EXPECT_EQ(info.ptMinTrackSize.y, form->MinSizePixels().Height);
}

TEST(FormShow, WidgetsMadeInTheFormLiveInItsClientComposite) {
  auto form = makeRealForm();
  auto widget = makeWidget<TestWidget>(form.get());
  EXPECT_EQ(widget->Parent(), static_cast<tessel::Container*>(form->clientComposite()));
  EXPECT_EQ(GetParent(widget->Handle()), form->clientComposite()->Handle());
  EXPECT_EQ(form->Children()->Len(), 1);
  EXPECT_EQ(widget->Form(), static_cast<tessel::Form*>(form.get()));
}

TEST(FormShow, AFormIsNeverVisibleWithItsChildrenUnplaced) {
  LaidOutForm f;
  // The watch records each showing message together with whether laidOut held at that moment.
  ShowingWatch showing(f.form->Handle(), [&] { return f.laidOut(); });
  ASSERT_TRUE(showing.installed());
  f.form->Show();
  // Both messages that make the window visible must find the widgets already placed.
  EXPECT_EQ(showing.seen, (std::vector<std::string>{"WM_SHOWWINDOW placed", "WM_WINDOWPOSCHANGED placed"}));

  // The layout the show hands to the performer as well comes back with the same bounds.
  const Rectangle first = f.first->BoundsPixels();
  const Rectangle second = f.second->BoundsPixels();
  EXPECT_GT(first.Height, 0);
  // Pumping for 300 ms must bring no change: the queued result of the show's layout matches what
  // is already applied.
  EXPECT_FALSE(pumpUntil([&] { return f.first->BoundsPixels() != first || f.second->BoundsPixels() != second; }, 300));
  EXPECT_TRUE(f.laidOut());
}

TEST(FormShow, AHiddenFormHandsNoLayoutOverAndShowingLaysItOut) {
  LaidOutForm f;
  // startLayout hands nothing to the performer while the form is hidden and reports false.
  EXPECT_FALSE(f.form->startLayout()) << "nothing of a hidden form's layout can be seen";
  ASSERT_TRUE(f.form->SetBoundsPixels({40, 40, 60, 40}));  // below the layout's minimum
  // The form's own SetBoundsPixels keeps the layout's minimum of 120 plus the margins even while
  // hidden.
  EXPECT_GE(f.form->ClientBoundsPixels().Width, 120 + 18) << "the minimum holds while hidden";
  // No layout result arrives within 300 ms, since a hidden form never started one.
  EXPECT_FALSE(pumpUntil([&] { return f.laidOut(); }, 300)) << "no results come for a hidden form";
  f.form->Show();
  ASSERT_TRUE(pumpUntil([&] { return f.laidOut(); }));
}

TEST(FormShow, AStopwatchSetBeforeTheFirstLayoutTimesItsPass) {
  LaidOutForm f;
  auto watch = std::make_shared<tessel::stopwatch>();
  f.form->SetStopwatch(watch);  // before the first layout, which starts the performer
  f.form->Show();
  ASSERT_TRUE(pumpUntil([&] { return f.laidOut(); }));
  // The name under which the layout pass records its timings.
  auto stats = watch->Stats("layoutTree - computing layout");
  ASSERT_TRUE(stats);
  EXPECT_GE(stats->count, 1);
}

TEST(FormRun, RunLaysOutPublishesStartingAndEndsWithZeroAfterDisposal) {
  LaidOutForm f;
  Counter starting;
  f.form->Starting().Attach(starting.handler());
  bool laidOutWhileRunning = false;
  // Once the layout has arrived (both widgets moved), close the form.
  auto closeWhenLaidOut = [&] {
    // The flag makes the close happen once, although both widgets' BoundsChanged events lead here.
    if (!laidOutWhileRunning && f.laidOut()) {
      laidOutWhileRunning = true;
      // The close is queued with Synchronize, so it runs from the message loop and not from inside
      // the bounds-change handler.
      f.form->Synchronize([&] { (void)f.form->Close(); });
    }
  };
  f.first->BoundsChanged().Attach(closeWhenLaidOut);
  f.second->BoundsChanged().Attach(closeWhenLaidOut);
  showWithoutActivating(*f.form);
  EXPECT_EQ(runGuarded(*f.form), 0);
  EXPECT_EQ(starting.count, 1);
  EXPECT_TRUE(f.form->started());
  EXPECT_TRUE(laidOutWhileRunning);
  // Closing disposes of the window, so the handle reads null after the run.
  EXPECT_EQ(f.form->Handle(), nullptr) << "closing disposed of the window";
}

TEST(FormRun, TheLoopEndsWithTheQuitMessagesCode) {
  auto form = makeRealForm();
  showWithoutActivating(*form);
  // The quit message is queued before the run starts, so the loop ends at once and returns its
  // code.
  PostQuitMessage(7);
  EXPECT_EQ(runGuarded(*form), 7);
  EXPECT_NE(form->Handle(), nullptr) << "quitting the loop leaves the form alone";
}

TEST(FormRun, RunAppliesTheLayoutMinimumToTheBounds) {
  LaidOutForm f;
  // Calling WindowBase's SetBoundsPixels skips the form's own version, which keeps the minimum, so
  // only the run can raise the bounds here.
  ASSERT_TRUE(f.form->WindowBase::SetBoundsPixels({40, 40, 60, 40}));  // below the layout's minimum
  PostQuitMessage(0);
  (void)runGuarded(*f.form);
  const Size client = f.form->ClientBoundsPixels().Size();
  EXPECT_GE(client.Width, 120 + 18) << "the widest minimum plus the margins";
  // 9 + 20 + 6 + 20 + 9 = 64: two item heights, one gap, and the top and bottom margins.
  EXPECT_GE(client.Height, 9 + 20 + 6 + 20 + 9);
  // The run records the size it arrives at as the proposed size.
  EXPECT_EQ(f.form->proposedSize(), f.form->SizePixels());
}

// ---- Tracking limits and the sizing loop ----

TEST(FormSizing, TrackingIsLimitedByTheLayoutsMinimum) {
  LaidOutForm f;
  f.form->Show();
  MINMAXINFO info{};
  SendMessageW(f.form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  const Size frame = f.form->SizePixels();
  const Size client = f.form->ClientBoundsPixels().Size();
  // The client minimum plus the non-client frame, taken as the difference between window and
  // client sizes.
  EXPECT_EQ(info.ptMinTrackSize.x, 120 + 18 + frame.Width - client.Width);
  EXPECT_EQ(info.ptMinTrackSize.y, 9 + 20 + 6 + 20 + 9 + frame.Height - client.Height);

  // A larger minimum size wins.
  ASSERT_TRUE(f.form->SetMinMaxSize({500, 400}, {}));
  SendMessageW(f.form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 500);
  EXPECT_EQ(info.ptMinTrackSize.y, 400);

  // A suspended form leaves the limits to the system.
  f.form->SetSuspended(true);
  // Cleared so that a value left from the previous send cannot make the check pass.
  info = MINMAXINFO{};
  SendMessageW(f.form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_NE(info.ptMinTrackSize.x, 500);
}

TEST(FormSizing, InsideTheSizingLoopTheResultIsAppliedBeforeTheMessageReturns) {
  LaidOutForm f;
  f.form->Show();
  ASSERT_TRUE(pumpUntil([&] { return f.laidOut(); }));

  // Sending WM_ENTERSIZEMOVE by hand puts the form in its sizing loop without a mouse drag.
  SendMessageW(f.form->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_TRUE(f.form->inSizingLoop());
  for (int width : {460, 520, 430}) {
    SetWindowPos(f.form->Handle(), nullptr, 0, 0, width, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Inside the loop the layout is computed and applied during the WM_WINDOWPOSCHANGED that
    // SetWindowPos sends, before the call returns.
    EXPECT_TRUE(f.laidOut()) << "width " << width << ": laid out before SetWindowPos returned";
  }
  SendMessageW(f.form->Handle(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_FALSE(f.form->inSizingLoop());

  // After the loop, results travel through the queue again.
  SetWindowPos(f.form->Handle(), nullptr, 0, 0, 480, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Just after the loop the new width is not yet reflected; the result arrives only once the queue
  // is pumped.
  EXPECT_FALSE(f.laidOut());
  EXPECT_TRUE(pumpUntil([&] { return f.laidOut(); }));
}

TEST(FormSizing, TheSizingLoopIsTimedWithAStopwatch) {
  LaidOutForm f;
  auto watch = std::make_shared<tessel::stopwatch>();
  f.form->SetStopwatch(watch);
  f.form->Show();
  SendMessageW(f.form->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(f.form->Handle(), nullptr, 0, 0, 450, 330, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(f.form->Handle(), WM_EXITSIZEMOVE, 0, 0);
  // One entry for the one resize made inside the loop.
  auto stats = watch->Stats("*FormBase.WndProc - WM_WINDOWPOSCHANGED - full layout from sizing loop");
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->count, 1);
}

// ---- Closing ----

TEST(FormClose, TheReasonTellsASystemMenuCloseFromOthers) {
  struct Case {
    const char* name;
    void (*close)(PlainForm&);
    tessel::CloseReason reason;
  } cases[] = {
      {"system menu", [](PlainForm& f) { SendMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, 1},
      {"Close()", [](PlainForm& f) { (void)f.Close(); }, 0},
      {"posted WM_CLOSE",
       [](PlainForm& f) {
         PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
         // A posted close runs only while messages are pumped, so pumping goes on until the window
         // is gone.
         pumpUntil([&] { return f.Handle() == nullptr; });
       },
       0},
  };
  for (const Case& c : cases) {
    auto form = makeRealForm();
    std::vector<tessel::CloseReason> reasons;
    // Every reason the Closing event reports is collected, so exactly one close per way is
    // checked.
    form->Closing().Attach([&](bool*, tessel::CloseReason reason) { reasons.push_back(reason); });
    c.close(*form);
    EXPECT_EQ(reasons, std::vector<tessel::CloseReason>{c.reason}) << c.name;
    EXPECT_EQ(form->Handle(), nullptr) << c.name;
  }
}

TEST(FormClose, ACancellingHandlerKeepsTheFormOpenAndTheOwnerDisabled) {
  auto owner = makeRealForm();
  showWithoutActivating(*owner);
  auto form = makeRealForm();
  // With an owner set, running this form disables the owner until the form closes.
  form->SetOwner(owner.get());
  showWithoutActivating(*form);

  // The first closing is cancelled; a step queued by it looks and closes again.
  int closings = 0;
  bool openAfterCancel = false;
  bool ownerDisabledAfterCancel = false;
  form->Closing().Attach([&](bool* canceled, tessel::CloseReason) {
    // Only the first closing is cancelled; the second goes through and ends the run.
    if (++closings > 1) return;
    *canceled = true;
    // The queued step runs after the cancelled close has returned, so it sees the state the cancel
    // left behind.
    form->Synchronize([&] {
      openAfterCancel = form->Handle() != nullptr;
      ownerDisabledAfterCancel = !IsWindowEnabled(owner->Handle());
      PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    });
  });
  PostMessageW(form->Handle(), WM_CLOSE, 0, 0);

  // The run ends with 0 once the second, uncancelled close disposes of the form.
  EXPECT_EQ(runGuarded(*form), 0);
  EXPECT_EQ(closings, 2);
  EXPECT_TRUE(openAfterCancel);
  EXPECT_TRUE(ownerDisabledAfterCancel) << "disabled while the form runs";
  EXPECT_TRUE(IsWindowEnabled(owner->Handle())) << "enabled again by the close";
}

// ---- Activation ----

TEST(FormActivation, TheGroupsActiveFormAndTheFocusFollowActivation) {
  auto form = makeRealForm();
  showWithoutActivating(*form);
  auto a = makeWidget<TestWidget>(form.get());
  auto b = makeWidget<TestWidget>(form.get());
  tessel::WindowGroup* group = form->group();
  ASSERT_TRUE(group);
  // Focusing may activate the form for real; the counting starts after it.
  ASSERT_TRUE(a->SetFocus());
  // The counters are attached after SetFocus, so any activation caused by focusing is not counted.
  Counter activating, deactivating;
  form->Activating().Attach(activating.handler());
  form->Deactivating().Attach(deactivating.handler());

  // WA_INACTIVE sent directly stands for the form losing activation, after which its group has no
  // active form.
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(group->ActiveForm(), nullptr);
  EXPECT_EQ(deactivating.count, 1);

  ASSERT_TRUE(b->SetFocus());
  // The focus on b is set to be overridden: activation restores the focus saved at deactivation,
  // which was on a.
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(group->ActiveForm(), static_cast<tessel::Form*>(form.get()));
  // The application reports the same active form as the group.
  EXPECT_EQ(tessel::Application::Instance().ActiveForm(), static_cast<tessel::Form*>(form.get()));
  EXPECT_EQ(activating.count, 1);
  EXPECT_EQ(GetFocus(), a->Handle()) << "the focus returns where it was at deactivation";

  // A disposed form is no longer anybody's active form.
  form->Dispose();
  EXPECT_EQ(tessel::Application::Instance().ActiveForm(), nullptr);
}

TEST(FormActivation, AFormDeletedWithoutDisposeIsNoLongerTheActiveForm) {
  auto other = makeTopWindow(false);  // keeps the thread's group after the form goes
  auto form = makeRealForm();
  showWithoutActivating(*form);
  const std::shared_ptr<tessel::WindowGroup> group = form->sharedGroup();
  // Activation sent directly makes the form its group's active form.
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_EQ(group->ActiveForm(), static_cast<tessel::Form*>(form.get()));

  delete form.release();  // not through Owned<T>, whose deleter disposes first
  // Destruction alone, without Dispose, must clear both the group's and the application's active
  // form.
  EXPECT_EQ(group->ActiveForm(), nullptr);
  EXPECT_EQ(tessel::Application::Instance().ActiveForm(), nullptr);
}

// ---- Properties, icon and state ----

TEST(FormProperties, TitleAndIconAreBindableProperties) {
  auto form = makeRealForm();
  Counter titleChanged, iconChanged;
  form->TitleChanged().Attach(titleChanged.handler());
  form->IconChanged().Attach(iconChanged.handler());

  auto title = form->Property("Title");
  ASSERT_TRUE(title);
  // Setting the bindable property writes the window text and fires TitleChanged.
  ASSERT_TRUE(title->Set(std::string("다운로더")));
  EXPECT_EQ(tessel::windowText(form->Handle()), "다운로더");
  EXPECT_EQ(std::get<std::string>(title->Get()), "다운로더");
  EXPECT_GE(titleChanged.count, 1);
  // A value that is not text is still accepted.
  ASSERT_TRUE(title->Set(std::int64_t{5}));
  EXPECT_EQ(tessel::windowText(form->Handle()), "") << "a value that is no text writes the empty text";

  auto icon = form->Property("Icon");
  ASSERT_TRUE(icon);
  // The Icon property refuses a bool, but accepts an empty value, which clears the icon.
  EXPECT_FALSE(icon->Set(true)) << "a flag is no image";
  ASSERT_TRUE(icon->Set(tessel::PropertyValue{}));
  EXPECT_EQ(form->Icon(), nullptr);
  EXPECT_EQ(iconChanged.count, 1);
}

TEST(FormProperties, SetIconSendsSmallAndLargeHandles) {
  auto form = makeRealForm();
  // The first icon of shell32.dll at 32 pixels.
  auto icon = tessel::NewIconExtractedFromFileWithSize("C:\\windows\\system32\\shell32.dll", 0, 32);
  ASSERT_TRUE(icon) << icon.error().Message();
  ASSERT_TRUE(form->SetIcon(*icon));
  EXPECT_EQ(form->Icon(), *icon);
  // SetIcon hands the window both a small and a big icon.
  EXPECT_NE(SendMessageW(form->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(SendMessageW(form->Handle(), WM_GETICON, ICON_BIG, 0), 0);
  ASSERT_TRUE(form->SetIcon(nullptr));
  // Clearing the icon leaves the window without a big icon.
  EXPECT_EQ(SendMessageW(form->Handle(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST(FormState, SuspendingReachesTheCompositeAndFixedSizeReadsTheStyle) {
  auto form = makeRealForm();
  form->SetSuspended(true);
  EXPECT_TRUE(form->Suspended());
  // Suspension is passed on to the client composite and lifted from it again.
  EXPECT_TRUE(form->clientComposite()->Suspended());
  form->SetSuspended(false);
  EXPECT_FALSE(form->clientComposite()->Suspended());

  // A pop-up without WS_THICKFRAME counts as fixed size; the same style with the sizing border
  // does not.
  EXPECT_TRUE(form->fixedSize());
  auto sizable = makeRealForm(WS_POPUP | WS_THICKFRAME);
  EXPECT_FALSE(sizable->fixedSize());
}

// ---- DPI changes ----

// Counts the DPI applications it receives.
class DPICountingWidget : public SizedWidget {
 public:
  // Counts each ApplyDPI call before passing it on.
  int applied = 0;
  void ApplyDPI(int dpi) override {
    ++applied;
    SizedWidget::ApplyDPI(dpi);
  }
};

// A notification-area icon double.
class FakeNotifyIcon : public tessel::NotifyIconish {
 public:
  // Counts taskbar re-adds and DPI applications in place of touching the notification area.
  int readded = 0;
  int dpiApplied = 0;
  void readdToTaskbar() override { ++readded; }
  void applyDPI() override { ++dpiApplied; }
};

TEST(FormDPI, ADPIChangeReachesEachWindowOnceAndTakesTheSuggestedBounds) {
  auto form = makeRealForm();
  ASSERT_TRUE(form->SetLayout(tessel::NewVBoxLayout()));
  auto row = makeComposite(form.get());
  auto widget = makeWidget<DPICountingWidget>(row.get());
  form->Show();
  FakeNotifyIcon notifyIcon;
  tessel::notifyIcons().Add(&notifyIcon);
  // Removes the fake icon from the registry when the test leaves, even after a failed ASSERT, so
  // no later test reaches a dead object.
  struct Unregister {
    FakeNotifyIcon* icon;
    ~Unregister() { tessel::notifyIcons().Remove(icon); }
  } unregister{&notifyIcon};

  RECT suggested{50, 60, 50 + 600, 60 + 450};
  // WM_DPICHANGED carries the new DPI in both halves of wParam and the suggested window rectangle
  // in lParam.
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(widget->applied, 1) << "the composite's walk and the form's walk meet it once";
  // The form takes the suggested rectangle: from 50, 60 to 650, 510 is 600 by 450.
  EXPECT_EQ(form->BoundsPixels(), (Rectangle{50, 60, 600, 450}));
  EXPECT_EQ(form->proposedSize(), (Size{600, 450}));
  // The change does not leave the form suspended.
  EXPECT_FALSE(form->Suspended());

  // A second change is a new change: every window again.
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(widget->applied, 2);

  // A second later the notification-area icons follow, through the queue.
  EXPECT_TRUE(pumpUntil([&] { return notifyIcon.dpiApplied > 0; }, 4000));
  EXPECT_EQ(notifyIcon.dpiApplied, 1) << "one timer for both changes";

  // A restarted taskbar gets every icon again.
  SendMessageW(form->Handle(), tessel::taskbarCreatedMessage(), 0, 0);
  // The taskbar-created message re-adds each registered icon once.
  EXPECT_EQ(notifyIcon.readded, 1);
}

// Sends its form a change to 120 dpi from inside the first change it receives.
class NestingDPIWidget : public SizedWidget {
 public:
  // The form that receives the nested change; null leaves the widget passive.
  HWND form = nullptr;
  std::vector<int> applied;
  void ApplyDPI(int dpi) override {
    applied.push_back(dpi);
    SizedWidget::ApplyDPI(dpi);
    // Only the first application nests, so the inner change does not send another.
    if (applied.size() == 1 && form) {
      RECT suggested{40, 40, 40 + 500, 40 + 375};
      SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    }
  }
};

// Sends itself a change to 120 dpi when the first change moves it to the suggested bounds.
class NestingDPIForm : public PlainForm {
 public:
  bool armed = false;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    // std::exchange reads and clears armed in one step, so only the first WM_WINDOWPOSCHANGED
    // after arming sends the inner change.
    if (msg == WM_WINDOWPOSCHANGED && std::exchange(armed, false)) {
      RECT suggested{40, 40, 40 + 500, 40 + 375};
      SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    }
    return PlainForm::WndProc(hwnd, msg, wParam, lParam);
  }
};

TEST(FormDPI, AChangeInsideAnotherIsTheOneThatStands) {
  // The inner change comes while the DPI reaches the widgets, or while the
  // window takes the outer change's bounds.
  for (bool whileMoving : {false, true}) {
    SCOPED_TRACE(whileMoving ? "while moving" : "while applying the DPI");
    tessel::Owned<NestingDPIForm> form(new NestingDPIForm());
    initTopLevelWindow(form.get(), WS_POPUP, {40, 40, 400, 300});
    auto nesting = makeWidget<NestingDPIWidget>(form.get());
    // Made after nesting, so the outer walk reaches it only after the inner change has begun.
    auto after = makeWidget<NestingDPIWidget>(form.get());  // reached after the inner change
    if (whileMoving)
      form->armed = true;
    else
      nesting->form = form->Handle();

    RECT suggested{50, 60, 50 + 600, 60 + 450};
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    // 144 from the outer change, then 120 from the inner one; the outer change must not reach the
    // widget again afterwards.
    EXPECT_EQ(nesting->applied, (std::vector<int>{144, 120})) << "the inner change reaches the widget once more";
    ASSERT_FALSE(after->applied.empty());
    EXPECT_EQ(after->applied.back(), 120) << "the older DPI came last";
    // The inner change's rectangle, 40, 40 to 540, 415, is still in place when the outer change
    // finishes.
    EXPECT_EQ(form->BoundsPixels(), (Rectangle{40, 40, 500, 375})) << "the older bounds came last";
    EXPECT_EQ(form->proposedSize(), (Size{500, 375}));
    EXPECT_FALSE(form->Suspended());

    // Both changes are over: the next one reaches the widgets again.
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(nesting->applied, (std::vector<int>{144, 120, 96}));
    EXPECT_EQ(after->applied.back(), 96);
    // A later change takes its own suggested rectangle.
    EXPECT_EQ(form->BoundsPixels(), (Rectangle{50, 60, 600, 450}));
  }
}

// ---- Key pre-processing ----

// A tab widget double.
class FakeTabWidget : public TestWidget, public tessel::TabWidgetish {
 public:
  int pages = 3;
  int current = 0;
  // The page count and index read and write the public fields, so tests set them directly.
  int PageCount() const override { return pages; }
  int CurrentPageIndex() const override { return current; }
  void SetCurrentPageIndex(int index) override { current = index; }
};

// A web view double.
class FakeWebView : public TestWidget, public tessel::WebViewish {
 public:
  bool shortcutsEnabled = true;
  bool translates = true;
  int asked = 0;
  bool ShortcutsEnabled() const override { return shortcutsEnabled; }
  // Counts each call and answers with translates.
  bool TranslateAccelerator(const MSG&) override {
    ++asked;
    return translates;
  }
};

// A WM_KEYDOWN for key, addressed to target's window, with zero lParam, time and point.
MSG keyDown(const tessel::Window& target, WPARAM key) { return MSG{target.Handle(), WM_KEYDOWN, key, 0, 0, {}}; }

TEST(FormKeys, PageSwitchingWrapsAround) {
  // A current page of -1 goes forward to the first page and backwards to the last; a single page
  // stays put, and no pages give -1.
  struct Case {
    int current, count;
    bool backwards;
    int expected;
  } cases[] = {
      {0, 3, false, 1}, {2, 3, false, 0}, {0, 3, true, 2}, {1, 3, true, 0},
      {-1, 3, false, 0}, {-1, 3, true, 2}, {0, 1, false, 0}, {0, 0, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tessel::switchedPageIndex(c.current, c.count, c.backwards), c.expected)
        << c.current << " of " << c.count << (c.backwards ? " backwards" : "");
}

TEST(FormKeys, CtrlTabSwitchesTheTabWidgetAroundTheFocusElseTheFirst) {
  auto form = makeRealForm();
  showWithoutActivating(*form);
  auto firstTabs = makeWidget<FakeTabWidget>(form.get());
  auto secondTabs = makeWidget<FakeTabWidget>(form.get());
  auto inside = makeWidget<TestWidget>(secondTabs.get());
  auto outside = makeWidget<TestWidget>(form.get());
  const auto ctrl = tessel::Modifiers::Control;
  const auto ctrlShift = tessel::Modifiers::Control | tessel::Modifiers::Shift;

  // The focus inside the second tab widget: that one switches, forward from the last page to the first.
  secondTabs->current = 2;
  ASSERT_TRUE(inside->SetFocus());
  // Ctrl+Tab is consumed because it switched a page; the second tab widget goes from its last
  // page, 2, to 0 and the first widget stays at 0.
  EXPECT_TRUE(tessel::formConsumesKeyDown(*form, keyDown(*inside, VK_TAB), ctrl));
  EXPECT_EQ(secondTabs->current, 0);
  EXPECT_EQ(firstTabs->current, 0);

  // The focus elsewhere: the form's first tab widget, backwards from the first page to the last.
  ASSERT_TRUE(outside->SetFocus());
  EXPECT_TRUE(tessel::formConsumesKeyDown(*form, keyDown(*outside, VK_TAB), ctrlShift));
  EXPECT_EQ(firstTabs->current, 2);

  // Tab without Ctrl is the dialog's business.
  EXPECT_FALSE(tessel::formConsumesKeyDown(*form, keyDown(*outside, VK_TAB), tessel::Modifiers::None));

  // No tab widget at all: not consumed.
  auto plain = makeRealForm();
  auto lone = makeWidget<TestWidget>(plain.get());
  // With no tab widget the form leaves Ctrl+Tab unconsumed.
  EXPECT_FALSE(tessel::formConsumesKeyDown(*plain, keyDown(*lone, VK_TAB), ctrl));
}

TEST(FormKeys, WebViewsAroundTheMessagesWindowTranslateAccelerators) {
  auto form = makeRealForm();
  auto view = makeWidget<FakeWebView>(form.get());
  auto inner = makeWidget<TestWidget>(view.get());
  auto elsewhere = makeWidget<TestWidget>(form.get());

  // inner is a child of the web view, so the view is asked, and its true answer makes the key
  // consumed.
  EXPECT_TRUE(tessel::formConsumesKeyDown(*form, keyDown(*inner, 'A'), tessel::Modifiers::None));
  EXPECT_EQ(view->asked, 1);
  EXPECT_FALSE(tessel::formConsumesKeyDown(*form, keyDown(*elsewhere, 'A'), tessel::Modifiers::None));
  EXPECT_EQ(view->asked, 1) << "not an ancestor of the message's window";
  view->shortcutsEnabled = false;
  // With shortcuts off, the view is not even asked.
  EXPECT_FALSE(tessel::formConsumesKeyDown(*form, keyDown(*view, 'A'), tessel::Modifiers::None));
  EXPECT_EQ(view->asked, 1);
  view->shortcutsEnabled = true;
  view->translates = false;
  // A view that declines the accelerator is asked, but the key is not consumed.
  EXPECT_FALSE(tessel::formConsumesKeyDown(*form, keyDown(*view, 'A'), tessel::Modifiers::None));
  EXPECT_EQ(view->asked, 2);
}

TEST(FormKeys, AShortcutKeyIsConsumedBeforeDispatch) {
  struct Case {
    const char* name;
    bool enabled, visible;
    tessel::Modifiers modifiers;
    bool holdAlt;  // Alt held: the system sends the key as WM_SYSKEYDOWN
    bool consumed;
  } cases[] = {
      {"enabled and visible", true, true, tessel::Modifiers::None, false, true},
      {"disabled", false, true, tessel::Modifiers::None, false, false},
      {"hidden", true, false, tessel::Modifiers::None, false, false},
      {"other modifiers", true, true, tessel::Modifiers::Control, false, false},
      {"with Alt", true, true, tessel::Modifiers::Alt, true, true},
      {"Alt held for a shortcut without it", true, true, tessel::Modifiers::None, true, false},
  };
  for (const Case& c : cases) {
    auto form = makeRealForm();
    showWithoutActivating(*form);
    auto edit = makeWidget<TestWidget>(form.get());
    auto action = tessel::Action::New();
    // Each case binds F5 with its own modifiers; only an enabled, visible action whose modifiers
    // match the keys held is triggered.
    ASSERT_TRUE(action->SetShortcut({c.modifiers, tessel::Key::F5}));
    ASSERT_TRUE(action->SetEnabled(c.enabled));
    ASSERT_TRUE(action->SetVisible(c.visible));
    Counter triggered;
    action->Triggered().Attach(triggered.handler());
    // Registered on the form: found by climbing from the focused control.
    ASSERT_TRUE(form->ShortcutActions().Add(action));

    // The thread's key state holds Alt or nothing, so a posted F5 arrives
    // with just that; the close posted after it comes after it (a queued
    // step might run earlier).
    BYTE saved[256] = {}, held[256] = {};
    GetKeyboardState(saved);
    std::copy(std::begin(saved), std::end(saved), held);
    // 0x80 is the high bit that marks a key as down in the key-state array.
    held[VK_MENU] = c.holdAlt ? 0x80 : 0;
    SetKeyboardState(held);
    const UINT message = c.holdAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // For WM_SYSKEYDOWN, bit 29 of lParam is the context code that says Alt was down.
    PostMessageW(edit->Handle(), message, VK_F5, c.holdAlt ? 0x20000000 : 0);
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    // The posted close ends the run after the key has been handled.
    EXPECT_EQ(runGuarded(*form), 0) << c.name;
    // Restores the thread's key state so that Alt does not stay held for later cases.
    SetKeyboardState(saved);
    EXPECT_EQ(triggered.count, c.consumed ? 1 : 0) << c.name;
    // A consumed key never reaches the control, while one not consumed does.
    EXPECT_EQ(edit->receivedMessage(message), !c.consumed) << c.name << ": the control sees only keys not consumed";
  }
}

TEST(FormKeys, TabMovesTheFocusInTheFormOfTheKeysWindowNotOnlyInTheLoopingOne) {
  // One form runs the loop; a second, modeless form lives on the same thread.
  for (const bool inTheSecondForm : {false, true}) {
    SCOPED_TRACE(inTheSecondForm ? "the second form" : "the looping form");
    auto looping = makeRealForm();
    auto second = makeRealForm();
    showWithoutActivating(*looping);
    showWithoutActivating(*second);
    PlainForm& target = inTheSecondForm ? *second : *looping;
    // Both widgets go into the target form, and first gets the focus, so Tab should move the focus
    // to next.
    auto first = makeWidget<TestWidget>(&target);
    auto next = makeWidget<TestWidget>(&target);
    ASSERT_TRUE(first->SetFocus());
    const HWND expected = next->Handle();  // gone with its form after the run
    HWND focusAfterTab = nullptr;
    PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 0);
    // The close comes after the key; a queued call could run before it.
    looping->Closing().Attach([&](bool*, tessel::CloseReason) { focusAfterTab = GetFocus(); });
    PostMessageW(looping->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(runGuarded(*looping), 0);
    // Tab moves the focus in the form that owns the key's window, even when that form is not the
    // one running the loop.
    EXPECT_EQ(focusAfterTab, expected);
  }
}

// ---- Taskbar progress indicator ----

// An ITaskbarList3 that records the overlays it is given.
class RecordingTaskbarList : public ITaskbarList3 {
 public:
  // The result SetOverlayIcon reports, so a test can make the call fail.
  HRESULT overlayResult = S_OK;
  std::vector<std::pair<HICON, std::wstring>> overlays;
  // Starts at 1 for the reference handed to the indicator; 0 after the indicator's scope shows it
  // released that reference.
  ULONG references = 1;

  HRESULT WINAPI SetOverlayIcon(HWND, HICON icon, LPCWSTR description) override {
    // A null description is recorded as "(null)" to tell it apart from an empty one.
    overlays.emplace_back(icon, description ? description : L"(null)");
    return overlayResult;
  }
  HRESULT WINAPI SetProgressValue(HWND, ULONGLONG completed, ULONGLONG total) override {
    progress = {completed, total};
    return S_OK;
  }
  HRESULT WINAPI SetProgressState(HWND, TBPFLAG flags) override {
    state = flags;
    return S_OK;
  }
  std::pair<ULONGLONG, ULONGLONG> progress{};
  TBPFLAG state = TBPF_NOPROGRESS;

  ULONG WINAPI AddRef() override { return ++references; }
  ULONG WINAPI Release() override { return --references; }
  // No other interface is offered.
  HRESULT WINAPI QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT WINAPI HrInit() override { return S_OK; }
  HRESULT WINAPI AddTab(HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI DeleteTab(HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI ActivateTab(HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI SetActiveAlt(HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI MarkFullscreenWindow(HWND, BOOL) override { return E_NOTIMPL; }
  HRESULT WINAPI RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI UnregisterTab(HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT WINAPI SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
  HRESULT WINAPI ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
  HRESULT WINAPI ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
  HRESULT WINAPI SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }
};

TEST(ProgressIndicator, OverlaysAreSentAndKeptOnlyOnSuccess) {
  auto form = makeRealForm();
  auto icon = tessel::NewIconExtractedFromFileWithSize("C:\\windows\\system32\\shell32.dll", 0, 16);
  ASSERT_TRUE(icon) << icon.error().Message();
  RecordingTaskbarList list;
  {
    // Constructed in its own scope so that its destructor runs before the reference count is
    // checked.
    tessel::ProgressIndicator indicator(form->Handle(), &list);

    // The UTF-8 description reaches the taskbar list as UTF-16.
    ASSERT_TRUE(indicator.SetOverlayIcon(*icon, "내려받는 중"));
    ASSERT_EQ(list.overlays.size(), 1u);
    EXPECT_NE(list.overlays[0].first, nullptr);
    EXPECT_EQ(list.overlays[0].second, L"내려받는 중");
    EXPECT_EQ(indicator.OverlayIcon(), *icon);

    // A description with a NUL inside goes empty.
    ASSERT_TRUE(indicator.SetOverlayIcon(*icon, std::string("a\0b", 3)));
    EXPECT_EQ(list.overlays.back().second, L"");

    // A failure keeps what was stored and names the call with the signed HRESULT.
    list.overlayResult = E_FAIL;
    tessel::Result<void> failed = indicator.SetOverlayIcon(nullptr, "x");
    ASSERT_FALSE(failed);
    // E_FAIL appears as a signed 32-bit decimal number.
    EXPECT_EQ(failed.error().Message(), "ITaskbarList3.SetOverlayIcon: Error -2147467259");
    EXPECT_EQ(indicator.OverlayIcon(), *icon);
    list.overlayResult = S_OK;

    // Re-applying with no overlay set sends none and an empty description.
    ASSERT_TRUE(indicator.SetOverlayIcon(nullptr, ""));
    // Re-applying sends the stored state, which is no icon and an empty description.
    ASSERT_TRUE(indicator.reapplyOverlayIcon());
    EXPECT_EQ(list.overlays.back(), (std::pair<HICON, std::wstring>{nullptr, L""}));

    ASSERT_TRUE(indicator.SetTotal(10));
    ASSERT_TRUE(indicator.SetCompleted(4));
    // SetTotal and SetCompleted reach SetProgressValue as completed over total.
    EXPECT_EQ(list.progress, (std::pair<ULONGLONG, ULONGLONG>{4, 10}));
    ASSERT_TRUE(indicator.SetState(tessel::PIState::PIPaused));
    // PIPaused maps to TBPF_PAUSED.
    EXPECT_EQ(list.state, TBPF_PAUSED);
  }
  EXPECT_EQ(list.references, 0u) << "the indicator releases its reference";
}

TEST(ProgressIndicator, TheFormMakesOneWhenTheTaskbarButtonExists) {
  auto form = makeRealForm();
  showWithoutActivating(*form);
  // Whether this system has a taskbar-list object decides whether the form gets
  // an indicator; asked of the system directly, not through the code under
  // test, in a COM session of the test's own.
  const HRESULT comForProbe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ITaskbarList3* probe = nullptr;
  const bool systemHasTaskbarList = SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3,
                                                               reinterpret_cast<void**>(&probe)));
  // The probe is released at once; it only decides which outcome to expect.
  if (probe) probe->Release();
  // Each successful CoInitializeEx, S_FALSE included, is balanced by one CoUninitialize; a failed
  // one is not.
  if (SUCCEEDED(comForProbe)) CoUninitialize();
  // No indicator exists before the taskbar-button message arrives.
  EXPECT_EQ(form->progressIndicator(), nullptr);
  SendMessageW(form->Handle(), tessel::taskbarButtonCreatedMessage(), 0, 0);
  EXPECT_TRUE(form->group()->OleInitialized()) << "the indicator is a COM object: its need initialises OLE";
  if (!systemHasTaskbarList) {
    EXPECT_EQ(form->progressIndicator(), nullptr);
    // Without a taskbar-list object there is nothing further to check.
    GTEST_SKIP() << "this system has no taskbar-list object, so no indicator can be made";
  }
  tessel::ProgressIndicator* made = form->progressIndicator();
  ASSERT_NE(made, nullptr);
  // A second taskbar-button message keeps the indicator already made.
  SendMessageW(form->Handle(), tessel::taskbarButtonCreatedMessage(), 0, 0);
  EXPECT_EQ(form->progressIndicator(), made) << "at most one per form";
}

TEST(ProgressIndicator, OnlyWindows7AndLaterHaveTheTaskbarButton) {
  struct Case {
    DWORD version;  // as GetVersion reports it: major in the low byte
    bool expected;
  } cases[] = {{0x0006, false}, {0x0106, true}, {0x0206, true}, {0x000A, true}, {0x0105, false}};
  // The minor version sits in the second byte: 0x0106 reads as 6.1 and is accepted, 10.0 is
  // accepted, and 6.0 and 5.1 are refused.
  for (const Case& c : cases) EXPECT_EQ(tessel::isWindows7OrLater(c.version), c.expected) << std::hex << c.version;
}

}  // namespace
