// Window groups and cross-thread calls, with real windows and a test message loop.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tessel/boxlayout.h"
#include "tessel/layoutperformer.h"
#include "tessel/tooltip.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;

// Synchronize queues calls from another thread to run on the window's own thread.
TEST(Synchronize, CallsFromAWorkerRunOnTheWindowsThreadInOrder) {
  auto window = makeTopWindow();
  const DWORD uiThread = GetCurrentThreadId();
  std::vector<std::string> ran;
  std::vector<DWORD> threads;
  // The worker only queues the two calls; they run later on this thread.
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
  // The worker is joined before any pumping, so both calls wait in the queue until pumpUntil
  // processes messages.
  worker.join();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  // Both calls ran on the thread that made the window, in the order they were queued.
  EXPECT_EQ(threads, (std::vector<DWORD>{uiThread, uiThread}));
}

TEST(Synchronize, ACallQueuedFromAQueuedCallRunsOnTheNextWakeUp) {
  auto window = makeTopWindow();
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  std::vector<std::string> ran;
  // The outer call queues another call while the queue is being run.
  window->Synchronize([&] {
    ran.push_back("outer");
    window->Synchronize([&] { ran.push_back("inner"); });
  });
  // Runs the queue once, and a call queued during this run is not taken in the same pass.
  group->RunSynchronized();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
  // The inner call runs only once the messages are pumped.
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; })) << "its own wake-up message runs it";
  EXPECT_EQ(ran.back(), "inner");
}

TEST(Synchronize, OnlyTheLatestLayoutResultOfAFormIsApplied) {
  auto form = makeForm();
  std::vector<tessel::WindowHandle> applied;
  // Records the container of the first result each time a layout is applied.
  tessel::WindowGroup::SetLayoutResultsApplier(
      [&](tessel::formLayoutResult& result) { applied.push_back(result.results.at(0).container); });
  std::atomic<bool> sent{false};
  std::thread performer([&] {
    const auto formHandle = reinterpret_cast<tessel::WindowHandle>(form->Handle());
    // Two results for the same form: the second replaces the first before either is applied.
    form->synchronizeLayout({formHandle, nullptr, {tessel::LayoutResult{1, {}}}});
    form->synchronizeLayout({formHandle, nullptr, {tessel::LayoutResult{2, {}}}});
    sent = true;
  });
  performer.join();
  ASSERT_TRUE(pumpUntil([&] { return !applied.empty(); }));
  // Pumps the remaining messages so that a second application, if any, would be recorded.
  pumpPending();
  // Only the later result, with container 2, was applied.
  EXPECT_EQ(applied, (std::vector<tessel::WindowHandle>{2}));
  // Removes the applier so later tests run without it.
  tessel::WindowGroup::SetLayoutResultsApplier(nullptr);
}

TEST(Synchronize, LayoutsAreAppliedBeforeTheQueuedCalls) {
  auto form = makeForm();
  std::vector<std::string> order;
  tessel::WindowGroup::SetLayoutResultsApplier([&](tessel::formLayoutResult&) { order.push_back("layout"); });
  // The call is queued first, and the layout result after it.
  form->Synchronize([&] { order.push_back("call"); });
  form->synchronizeLayout({reinterpret_cast<tessel::WindowHandle>(form->Handle()), nullptr, {}});
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  // The layout still runs before the queued call.
  EXPECT_EQ(order, (std::vector<std::string>{"layout", "call"}));
  tessel::WindowGroup::SetLayoutResultsApplier(nullptr);
}

// The visible message box of a thread, waited for up to five seconds; null if none showed.
HWND waitForMessageBox(DWORD thread) {
  // Polls every 10 ms for at most five seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    HWND found = nullptr;
    // A captureless lambda converts to the callback type that EnumThreadWindows needs; it writes
    // the found window through lParam.
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM out) -> BOOL {
          wchar_t name[16] = {};
          GetClassNameW(hwnd, name, 16);
          // "#32770" is the system dialog class used by message boxes; an invisible one is
          // skipped.
          if (std::wstring(name) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
          *reinterpret_cast<HWND*>(out) = hwnd;
          // Returning FALSE stops the enumeration at the first visible box.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

TEST(Synchronize, WorkQueuedWhileAMessageBoxIsOpenRunsBeforeTheBoxCloses) {
  // The box is the program's own, or one a queued call opened (then the calls
  // queued after that call still run in their order, inside the box's loop).
  for (const bool openedByAQueuedCall : {false, true}) {
    SCOPED_TRACE(openedByAQueuedCall ? "opened by a queued call" : "opened by the program");
    // Each pass gets a fresh form, counters and applier.
    auto form = makeForm();
    const DWORD uiThread = GetCurrentThreadId();
    std::vector<std::string> ran;  // the user-interface thread's
    // This counter is atomic because the worker reads it while this thread's applier and call
    // increase it.
    std::atomic<int> workerWorkDone{0};
    tessel::WindowGroup::SetLayoutResultsApplier([&](tessel::formLayoutResult&) { ++workerWorkDone; });
    bool ranWhileOpen = false;
    std::thread worker([&] {
      // The worker queues nothing until the box is showing, so all of its work arrives while the
      // box's modal loop runs.
      HWND box = waitForMessageBox(uiThread);
      // If no box appears, the worker leaves; ranWhileOpen stays false, and the check after the
      // join records the failure.
      if (!box) return;
      form->synchronizeLayout({reinterpret_cast<tessel::WindowHandle>(form->Handle()), nullptr, {}});
      form->Synchronize([&] {
        ran.push_back("worker's call");
        ++workerWorkDone;
      });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (workerWorkDone < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The work counts as done inside the box only if both the layout and the call finished while
      // the box was still visible.
      ranWhileOpen = workerWorkDone == 2 && IsWindowVisible(box);
      // Closes the box by posting IDOK, which ends MessageBoxW on this thread.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    auto showBox = [&] { MessageBoxW(form->Handle(), L"queued work goes on", L"box", MB_OK); };
    if (openedByAQueuedCall) {
      bool boxClosed = false;
      // The first queued call opens the box and stays inside it until the worker closes it.
      form->Synchronize([&] {
        showBox();
        boxClosed = true;
      });
      // Queued after the box-opening call, it runs inside the box's loop, before the box closes.
      form->Synchronize([&] { ran.push_back(boxClosed ? "queued later, after the box" : "queued later"); });
      // Pumps until the call that opened the box returns.
      ASSERT_TRUE(pumpUntil([&] { return boxClosed; }, 10000));
    } else {
      showBox();
    }
    // Joining makes the worker's write to ranWhileOpen visible here.
    worker.join();
    tessel::WindowGroup::SetLayoutResultsApplier(nullptr);
    EXPECT_TRUE(ranWhileOpen);
    // Calls in queue order (a run applies its layouts before its calls).
    const std::vector<std::string> expected = openedByAQueuedCall
                                                  ? std::vector<std::string>{"queued later", "worker's call"}
                                                  : std::vector<std::string>{"worker's call"};
    // In the queued case, "queued later" comes before the worker's call, so the calls keep their
    // queue order even inside the box.
    EXPECT_EQ(ran, expected);
  }
}

// A closure that keeps a promise: destroying the closure breaks it.
struct PromisedCall {
  // The promise is shared, so whoever holds the last reference decides when it is destroyed.
  std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
  std::future<void> future = promise->get_future();
  bool ran = false;
  std::function<void()> call() {
    // The closure takes the promise and leaves the member null, so the closure alone owns it.
    // Destroying the closure without setting a value breaks the promise, whether or not it ran,
    // and ran tells those two cases apart.
    return [this, keep = std::exchange(promise, nullptr)] { ran = true; };
  }
  // Whether the promise broke within a second.
  bool brokeWithinASecond() {
    // Waits up to one second for the future to become ready.
    if (future.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return false;
    try {
      future.get();
    } catch (const std::future_error& e) {
      // Only a broken promise counts.
      return e.code() == std::future_errc::broken_promise;
    }
    return false;
  }
};

TEST(Synchronize, CallsForAWindowThatIsGoneAreRefusedOrDroppedAndTheirClosuresDestroyed) {
  struct Case {
    const char* name;
    bool secondFormStays;  // another window keeps the thread's group
    bool queuedBeforeDisposal;
    bool onTheGroup;  // queued on the group itself, not on the window
  } cases[] = {
      {"after disposal, another form on the thread", true, false, false},
      {"after the thread's last window went", false, false, false},
      {"on the group after its last window went", false, false, true},
      {"queued before disposal, another form on the thread", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second form, when present, keeps the thread's group from being removed.
    tessel::Owned<TestForm> stays = c.secondFormStays ? makeForm() : nullptr;
    auto gone = makeForm();
    auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
    ASSERT_NE(group, nullptr);
    PromisedCall promised;
    auto queueFromAWorker = [&] {
      // The call is queued from a worker thread, which is joined at once so the queueing is
      // finished before the checks.
      std::thread([&] {
        if (c.onTheGroup)
          group->Synchronize(promised.call());
        else
          gone->Synchronize(promised.call());
      }).join();
    };
    if (c.queuedBeforeDisposal) queueFromAWorker();
    gone->Dispose();
    // The group is removed exactly when gone was the thread's last window.
    ASSERT_EQ(group->Removed(), !c.secondFormStays);
    if (!c.queuedBeforeDisposal) queueFromAWorker();
    // A refused or dropped call must have its closure destroyed.
    EXPECT_TRUE(promised.brokeWithinASecond());
    // The condition never holds, so this just runs messages for its time limit and gives a wrongly
    // kept call a chance to run.
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(promised.ran);
    // Nothing stays in the group's queue.
    EXPECT_TRUE(group->QueueEmpty());
  }
}

TEST(WindowGroup, TheLastWindowTakesTheToolTipAndOleWithItAndANewWindowMakesANewGroup) {
  std::shared_ptr<tessel::WindowGroup> group;
  {
    auto top = makeTopWindow();
    auto widget = makeWidget(top.get());
    // The first tool-tip text makes the group's tool tip.
    ASSERT_TRUE(widget->SetToolTipText("tip"));  // the first tip text makes the group's tool tip
    group = tessel::windowGroupManager().Group(GetCurrentThreadId());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->ToolTip(), nullptr);
    EXPECT_EQ(group->Ignored(), 1) << "the tool tip does not keep the group alive";
    // The top window, the widget and the tool tip each hold a reference; the tool tip's is the
    // ignored one.
    EXPECT_EQ(group->Refs(), 3) << "the window, the widget and the tool tip";
    EXPECT_FALSE(group->OleInitialized()) << "OLE waits for its first user";
    // Initialises OLE on demand.
    group->InitializeOle();
    EXPECT_TRUE(group->OleInitialized());
    EXPECT_TRUE(IsWindow(group->ToolTip()->Handle()));
  }
  // Leaving the scope disposes the last windows, which removes the group.
  EXPECT_TRUE(group->Removed());
  EXPECT_EQ(group->ToolTip(), nullptr);
  // OLE was uninitialised along with the group.
  EXPECT_FALSE(group->OleInitialized());
  // The manager no longer has a group for this thread.
  EXPECT_EQ(tessel::windowGroupManager().Group(GetCurrentThreadId()), nullptr);
  // OLE was uninitialised: initialising it now is a first initialisation again.
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();

  auto again = makeTopWindow();
  auto fresh = tessel::windowGroupManager().Group(GetCurrentThreadId());
  ASSERT_NE(fresh, nullptr);
  // A new window makes a new group instead of reusing the removed one.
  EXPECT_NE(fresh, group);
  // Only the new window holds a reference.
  EXPECT_EQ(fresh->Refs(), 1);
}

TEST(WindowGroup, OleComesWithItsFirstUserAsASingleThreadedApartmentAndGoesWithTheLastWindow) {
  // Two ways to need OLE: attaching a dropped-files handler, or asking directly.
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
      // The first use initialises OLE for the group.
      use(*window);
      EXPECT_TRUE(group->OleInitialized());
      // Asking for a multithreaded apartment on a thread already in a single-threaded one fails
      // with RPC_E_CHANGED_MODE and adds no initialisation.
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
  // The group has been removed, because its only window is gone.
  ASSERT_TRUE(group->Removed());
  // Adding to the removed group faults; inside a noexcept lambda the fault ends the process.
  auto addToIt = [&]() noexcept { group->Add(1); };
  // The parentheses are escaped because the death-test message is a regular expression.
  EXPECT_DEATH(addToIt(), "tessel: add\\(\\) called on a WindowGroup that has been removed from its manager");
}

TEST(WindowGroup, EachThreadHasItsOwnGroup) {
  auto window = makeTopWindow();
  auto mine = tessel::windowGroupManager().Group(GetCurrentThreadId());
  std::shared_ptr<tessel::WindowGroup> theirs;
  bool removedAfter = false;
  std::thread other([&] {
    auto otherWindow = makeTopWindow();
    // A window made on another thread gets that thread's own group.
    theirs = tessel::windowGroupManager().Group(GetCurrentThreadId());
    // Destroying the thread's only window removes its group.
    otherWindow.reset();
    removedAfter = theirs->Removed();
  });
  other.join();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(removedAfter);
  // The other thread's removal leaves this thread's group in place.
  EXPECT_FALSE(mine->Removed());
}

TEST(WindowGroup, PublishesTellTheActiveFormOfTheCallingThread) {
  auto form = makeForm();
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  tessel::EventPublisher publisher;
  int countDuringPublish = -1;
  // Records how many events are in progress on the form while the handler runs.
  publisher.Event().Attach([&] { countDuringPublish = form->inProgressEventCount(); });

  publisher.Publish();
  // A publish counts for a form only while it is the group's active form.
  EXPECT_EQ(form->publishesStarted, 0) << "not the active form yet";
  group->SetActiveForm(form.get());
  publisher.Publish();
  EXPECT_EQ(form->publishesStarted, 1);
  // During the publish the form counts one event in progress, and the count drops back to 0
  // afterwards.
  EXPECT_EQ(countDuringPublish, 1);
  EXPECT_EQ(form->inProgressEventCount(), 0);
  // Clears the active form so it does not carry over to later publishes.
  group->SetActiveForm(nullptr);
}

TEST(RequestLayout, ClimbsToTheFormAndStartsOrSchedulesItsLayout) {
  auto form = makeForm();
  auto composite = makeComposite(form.get());
  ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout()));
  auto widget = makeWidget(composite.get());
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());

  // Resets the counter so only this request is counted.
  form->startLayoutCalls = 0;
  // The request climbs from the widget through the composite to the form and starts its layout at
  // once.
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 1);

  // While an event is handled on the active form, the layout waits for its end.
  group->SetActiveForm(form.get());
  // Marks an event as in progress on the active form.
  form->eventsInProgress = 1;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 1);
  // The layout is scheduled instead of started.
  EXPECT_EQ(form->scheduleLayoutCalls, 1);
  form->eventsInProgress = 0;
  // Clears the event count and the active form so the next requests start layouts directly.
  group->SetActiveForm(nullptr);

  // A hidden container on the way, or a suspended one: nothing.
  composite->SetVisible(false);
  form->startLayoutCalls = 0;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 0);
  composite->SetVisible(true);
  // Likewise, a suspended container blocks the request.
  composite->SetSuspended(true);
  form->startLayoutCalls = 0;
  widget->RequestLayout();
  EXPECT_EQ(form->startLayoutCalls, 0);
  composite->SetSuspended(false);  // resuming requests a layout itself
  // Resuming the composite requests a layout itself, which starts once.
  EXPECT_EQ(form->startLayoutCalls, 1);
}

}  // namespace
