// Window groups and cross-thread calls, with real windows and a test message loop.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tessel/boxlayout.h"
#include "tessel/layoutperformer.h"
#include "tessel/tooltip.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;

TEST(Synchronize, CallsFromAWorkerRunOnTheWindowsThreadInOrder) {
  auto window = makeTopWindow();
  const DWORD uiThread = GetCurrentThreadId();
  std::vector<std::string> ran;
  std::vector<DWORD> threads;
  std::thread worker([&] {
    window->Synchronize([&] {
      ran.push_back("first");
      threads.push_back(GetCurrentThreadId());
    });
    window->Synchronize([&] {
      ran.push_back("second");
      threads.push_back(GetCurrentThreadId());
    });
  });
  worker.join();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(threads, (std::vector<DWORD>{uiThread, uiThread}));
}

TEST(Synchronize, ACallQueuedFromAQueuedCallRunsOnTheNextWakeUp) {
  auto window = makeTopWindow();
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  std::vector<std::string> ran;
  window->Synchronize([&] {
    ran.push_back("outer");
    window->Synchronize([&] { ran.push_back("inner"); });
  });
  group->RunSynchronized();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; })) << "its own wake-up message runs it";
  EXPECT_EQ(ran.back(), "inner");
}

TEST(Synchronize, OnlyTheLatestLayoutResultOfAFormIsApplied) {
  auto form = makeForm();
  std::vector<tessel::WindowHandle> applied;
  tessel::WindowGroup::SetLayoutResultsApplier(
      [&](tessel::formLayoutResult& result) { applied.push_back(result.results.at(0).container); });
  std::atomic<bool> sent{false};
  std::thread performer([&] {
    const auto formHandle = reinterpret_cast<tessel::WindowHandle>(form->Handle());
    form->synchronizeLayout({formHandle, nullptr, {tessel::LayoutResult{1, {}}}});
    form->synchronizeLayout({formHandle, nullptr, {tessel::LayoutResult{2, {}}}});
    sent = true;
  });
  performer.join();
  ASSERT_TRUE(pumpUntil([&] { return !applied.empty(); }));
  pumpPending();
  EXPECT_EQ(applied, (std::vector<tessel::WindowHandle>{2}));
  tessel::WindowGroup::SetLayoutResultsApplier(nullptr);
}

TEST(Synchronize, LayoutsAreAppliedBeforeTheQueuedCalls) {
  auto form = makeForm();
  std::vector<std::string> order;
  tessel::WindowGroup::SetLayoutResultsApplier([&](tessel::formLayoutResult&) { order.push_back("layout"); });
  form->Synchronize([&] { order.push_back("call"); });
  form->synchronizeLayout({reinterpret_cast<tessel::WindowHandle>(form->Handle()), nullptr, {}});
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"layout", "call"}));
  tessel::WindowGroup::SetLayoutResultsApplier(nullptr);
}

TEST(WindowGroup, TheLastWindowTakesTheToolTipAndOleWithItAndANewWindowMakesANewGroup) {
  std::shared_ptr<tessel::WindowGroup> group;
  {
    auto top = makeTopWindow();
    auto widget = makeWidget(top.get());
    ASSERT_TRUE(widget->SetToolTipText("tip"));  // the first tip text makes the group's tool tip
    group = tessel::windowGroupManager().Group(GetCurrentThreadId());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->ToolTip(), nullptr);
    EXPECT_EQ(group->Ignored(), 1) << "the tool tip does not keep the group alive";
    EXPECT_EQ(group->Refs(), 3) << "the window, the widget and the tool tip";
    EXPECT_FALSE(group->OleInitialized()) << "OLE waits for its first user";
    group->InitializeOle();
    EXPECT_TRUE(group->OleInitialized());
    EXPECT_TRUE(IsWindow(group->ToolTip()->Handle()));
  }
  EXPECT_TRUE(group->Removed());
  EXPECT_EQ(group->ToolTip(), nullptr);
  EXPECT_FALSE(group->OleInitialized());
  EXPECT_EQ(tessel::windowGroupManager().Group(GetCurrentThreadId()), nullptr);
  // OLE was uninitialised: initialising it now is a first initialisation again.
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();

  auto again = makeTopWindow();
  auto fresh = tessel::windowGroupManager().Group(GetCurrentThreadId());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, group);
  EXPECT_EQ(fresh->Refs(), 1);
}

TEST(WindowGroup, OleComesWithItsFirstUserAsASingleThreadedApartmentAndGoesWithTheLastWindow) {
  const std::pair<const char*, std::function<void(TestWindow&)>> users[] = {
      {"a window that accepts dropped files",
       [](TestWindow& window) { window.DropFiles().Attach([](const std::vector<std::string>&) {}); }},
      {"a direct request", [](TestWindow&) { tessel::initializeOleForCallingThread(); }},
  };
  for (const auto& [user, use] : users) {
    SCOPED_TRACE(user);
    {
      auto window = makeTopWindow(false);
      auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
      ASSERT_NE(group, nullptr);
      EXPECT_FALSE(group->OleInitialized());
      use(*window);
      EXPECT_TRUE(group->OleInitialized());
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE) << "a single-threaded apartment";
      use(*window);  // a second need initialises nothing more
    }
    // Uninitialised exactly once: initialising now is a first initialisation again.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
  }
}

TEST(WindowGroupDeath, AddingToARemovedGroupEndsTheProcess) {
  std::shared_ptr<tessel::WindowGroup> group;
  {
    auto window = makeTopWindow(false);
    group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  }
  ASSERT_TRUE(group->Removed());
  auto addToIt = [&]() noexcept { group->Add(1); };
  EXPECT_DEATH(addToIt(), "tessel: add\\(\\) called on a WindowGroup that has been removed from its manager");
}

TEST(WindowGroup, EachThreadHasItsOwnGroup) {
  auto window = makeTopWindow();
  auto mine = tessel::windowGroupManager().Group(GetCurrentThreadId());
  std::shared_ptr<tessel::WindowGroup> theirs;
  bool removedAfter = false;
  std::thread other([&] {
    auto otherWindow = makeTopWindow();
    theirs = tessel::windowGroupManager().Group(GetCurrentThreadId());
    otherWindow.reset();
    removedAfter = theirs->Removed();
  });
  other.join();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(removedAfter);
  EXPECT_FALSE(mine->Removed());
}

TEST(WindowGroup, PublishesTellTheActiveFormOfTheCallingThread) {
  auto form = makeForm();
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  tessel::EventPublisher publisher;
  int countDuringPublish = -1;
  publisher.Event().Attach([&] { countDuringPublish = form->inProgressEventCount(); });

  publisher.Publish();
  EXPECT_EQ(form->publishesStarted, 0) << "not the active form yet";
  group->SetActiveForm(form.get());
  publisher.Publish();
  EXPECT_EQ(form->publishesStarted, 1);
  EXPECT_EQ(countDuringPublish, 1);
  EXPECT_EQ(form->inProgressEventCount(), 0);
  group->SetActiveForm(nullptr);
}

TEST(RequestLayout, ClimbsToTheFormAndStartsOrSchedulesItsLayout) {
  auto form = makeForm();
  auto composite = makeComposite(form.get());
  ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout()));
  auto widget = makeWidget(composite.get());
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());

  form->startLayoutCalls = 0;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 1);

  // While an event is handled on the active form, the layout waits for its end.
  group->SetActiveForm(form.get());
  form->eventsInProgress = 1;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 1);
  EXPECT_EQ(form->scheduleLayoutCalls, 1);
  form->eventsInProgress = 0;
  group->SetActiveForm(nullptr);

  // A hidden container on the way, or a suspended one: nothing.
  composite->SetVisible(false);
  form->startLayoutCalls = 0;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 0);
  composite->SetVisible(true);
  composite->SetSuspended(true);
  form->startLayoutCalls = 0;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 0);
  composite->SetSuspended(false);  // resuming requests a layout itself
  EXPECT_EQ(form->startLayoutCalls, 1);
}

}  // namespace
