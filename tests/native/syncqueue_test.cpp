/*
 * Tests a queue that gathers calls and per-form layout results, possibly from several threads, and
 * runs them when RunSynchronized is called. A run applies the latest layout of each form through
 * the applier first, then the queued calls in queue order. Work queued during a run waits for the
 * next one. Open and Close decide which window's calls and layouts are accepted, and CloseAll
 * drops everything and refuses any further work. Recorder and WatchedCall show, respectively, what
 * ran in which order and whether a closure was destroyed.
 */
#include "tessel/syncqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessel {
namespace {

// Puts the marker into the first result's container, so the applier can tell which of a form's
// layouts was applied.
formLayoutResult layoutFor(WindowHandle form, WindowHandle marker) {
  formLayoutResult result;
  result.form = form;
  result.results.push_back(LayoutResult{marker, {}});
  return result;
}

// Records what RunSynchronized did, in order.
struct Recorder {
  std::vector<std::string> log;
  // Logs "layout form/container". It uses at(0), so it throws if a layout arrives with no results.
  SyncQueue::LayoutApplier applier() {
    return [this](formLayoutResult& layout) {
      log.push_back("layout " + std::to_string(layout.form) + "/" + std::to_string(layout.results.at(0).container));
    };
  }
  // The name is captured by value, so the closure stays valid after the caller's string is gone.
  SyncQueue::Call call(std::string name) {
    return [this, name] { log.push_back(name); };
  }
};

// The layout was queued between the two calls but runs before both, and the run leaves the queue
// empty.
TEST(SyncQueue, RunsCallsInQueueOrderAfterTheLayouts) {
  SyncQueue queue;
  queue.Open(7);  // the forms are bound
  Recorder recorder;
  queue.Synchronize(recorder.call("first"));
  queue.synchronizeLayout(layoutFor(7, 1));
  queue.Synchronize(recorder.call("second"));
  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"layout 7/1", "first", "second"}));
  EXPECT_TRUE(queue.Empty());
}

TEST(SyncQueue, KeepsOnlyTheLatestLayoutOfEachForm) {
  SyncQueue queue;
  queue.Open(7);  // the forms are bound
  queue.Open(8);
  Recorder recorder;
  queue.synchronizeLayout(layoutFor(7, 1));
  queue.synchronizeLayout(layoutFor(8, 1));
  queue.synchronizeLayout(layoutFor(7, 2));
  queue.RunSynchronized(recorder.applier());
  // Forms have no fixed order among themselves, so the log is sorted before comparing. Form 7's
  // first layout was replaced by its second.
  std::sort(recorder.log.begin(), recorder.log.end());  // no order among forms
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"layout 7/2", "layout 8/1"}));
}

// Both the inner call and the layout queued from inside the run are held for the next run, so the
// queue is not empty in between.
TEST(SyncQueue, WorkQueuedWhileRunningWaitsForTheNextRun) {
  SyncQueue queue;
  queue.Open(7);  // the forms are bound
  Recorder recorder;
  queue.Synchronize([&] {
    recorder.log.push_back("outer");
    queue.Synchronize(recorder.call("inner"));
  });
  queue.synchronizeLayout(layoutFor(7, 1));
  queue.RunSynchronized([&](formLayoutResult& layout) {
    recorder.log.push_back("layout " + std::to_string(layout.results.at(0).container));
    queue.synchronizeLayout(layoutFor(7, 2));
  });
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"layout 1", "outer"}));
  EXPECT_FALSE(queue.Empty());

  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"layout 1", "outer", "layout 7/2", "inner"}));
}

// The exception propagates out of RunSynchronized, but b and c stay queued ahead of d. No Open is
// needed here, because calls without a window are accepted.
TEST(SyncQueue, ARaisingCallLosesNothingQueuedAfterIt) {
  SyncQueue queue;
  Recorder recorder;
  queue.Synchronize(recorder.call("a"));
  queue.Synchronize([] { throw std::runtime_error("boom"); });
  queue.Synchronize(recorder.call("b"));
  queue.Synchronize(recorder.call("c"));
  EXPECT_THROW(queue.RunSynchronized(recorder.applier()), std::runtime_error);
  queue.Synchronize(recorder.call("d"));  // queued after the failed run: still after b and c
  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A call whose closure tells when it is destroyed.
struct WatchedCall {
  std::shared_ptr<int> held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  bool ran = false;
  SyncQueue::Call take() {
    return [this, keep = std::exchange(held, nullptr)] { ran = true; };
  }
  bool destroyed() const { return watch.expired(); }
};

// Window 9 was never opened, so its call is refused and destroyed at once. Closing 7 destroys its
// queued call and drops its queued layout, so the run that follows applies no layout and logs only
// the window-8 call and the call without a window.
TEST(SyncQueue, AClosedWindowsCallsAndLayoutAreDroppedAndLaterOnesRefused) {
  SyncQueue queue;
  Recorder recorder;
  queue.Open(7);
  queue.Open(8);
  WatchedCall queuedForSeven, afterClosing, neverOpened;
  EXPECT_TRUE(queue.Synchronize(queuedForSeven.take(), 7));
  EXPECT_TRUE(queue.Synchronize(recorder.call("for eight"), 8));
  EXPECT_TRUE(queue.Synchronize(recorder.call("for the group")));
  EXPECT_TRUE(queue.synchronizeLayout(layoutFor(7, 1)));
  EXPECT_FALSE(queue.Synchronize(neverOpened.take(), 9));
  EXPECT_TRUE(neverOpened.destroyed()) << "a refused closure goes at once";

  queue.Close(7);
  EXPECT_TRUE(queuedForSeven.destroyed()) << "dropped with its window";
  EXPECT_FALSE(queue.Synchronize(afterClosing.take(), 7));
  EXPECT_TRUE(afterClosing.destroyed());
  EXPECT_FALSE(queue.synchronizeLayout(layoutFor(7, 2)));

  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"for eight", "for the group"}));
  EXPECT_FALSE(queuedForSeven.ran);
}

// After CloseAll, even a fresh Open leaves the queue refusing, so per-window calls are rejected
// too.
TEST(SyncQueue, ClosingAllDropsEverythingAndRefusesEveryLaterCall) {
  SyncQueue queue;
  queue.Open(7);
  WatchedCall forWindow, forGroup, later;
  ASSERT_TRUE(queue.Synchronize(forWindow.take(), 7));
  ASSERT_TRUE(queue.Synchronize(forGroup.take()));
  ASSERT_TRUE(queue.synchronizeLayout(layoutFor(7, 1)));
  queue.CloseAll();
  EXPECT_TRUE(forWindow.destroyed());
  EXPECT_TRUE(forGroup.destroyed());
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.Synchronize(later.take()));
  EXPECT_TRUE(later.destroyed());
  queue.Open(8);
  EXPECT_FALSE(queue.Synchronize([] {}, 8)) << "a closed queue opens nothing";
}

// The inner run continues with the outer run's remaining calls, second and third, before the call
// queued by the modal call. The call queued after the inner run waits for the next run.
TEST(SyncQueue, ARunInsideACallGoesOnWithTheNextCallsInOrder) {
  // A queued call that opens a modal loop: the loop's wake-up runs the queue inside the call.
  SyncQueue queue;
  Recorder recorder;
  queue.Synchronize([&] {
    recorder.log.push_back("modal begins");
    queue.Synchronize(recorder.call("queued by the modal call"));
    queue.RunSynchronized(recorder.applier());
    queue.Synchronize(recorder.call("queued after the inner run"));
    recorder.log.push_back("modal ends");
  });
  queue.Synchronize(recorder.call("second"));
  queue.Synchronize(recorder.call("third"));
  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"modal begins", "second", "third", "queued by the modal call",
                                                    "modal ends"}));
  queue.RunSynchronized(recorder.applier());
  EXPECT_EQ(recorder.log.back(), "queued after the inner run");
}

// Four threads each queue 500 calls while this thread keeps draining. No layouts are ever queued,
// so a null applier is passed.
TEST(SyncQueue, CallsFromManyThreadsEachRunOnceInTheirThreadsOrder) {
  SyncQueue queue;
  constexpr int threads = 4;
  constexpr int callsPerThread = 500;
  std::vector<std::vector<int>> seen(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < callsPerThread; ++i) queue.Synchronize([&seen, t, i] { seen[t].push_back(i); });
    });
  // The owning thread drains while the workers queue.
  int total = 0;
  // The vectors in seen are only written inside RunSynchronized on this thread, so this loop can
  // count them between runs without locking.
  while (total < threads * callsPerThread) {
    queue.RunSynchronized(nullptr);
    total = 0;
    for (const auto& s : seen) total += static_cast<int>(s.size());
  }
  for (std::thread& worker : workers) worker.join();
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<std::size_t>(callsPerThread));
    for (int i = 0; i < callsPerThread; ++i) EXPECT_EQ(s[i], i);
  }
}

}  // namespace
}  // namespace tessel
