#include "tessel/syncqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessel {
namespace {

formLayoutResult layoutFor(WindowHandle form, WindowHandle marker) {
  formLayoutResult result;
  result.form = form;
  result.results.push_back(LayoutResult{marker, {}});
  return result;
}

// Records what RunSynchronized did, in order.
struct Recorder {
  std::vector<std::string> log;
  SyncQueue::LayoutApplier applier() {
    return [this](formLayoutResult& layout) {
      log.push_back("layout " + std::to_string(layout.form) + "/" + std::to_string(layout.results.at(0).container));
    };
  }
  SyncQueue::Call call(std::string name) {
    return [this, name] { log.push_back(name); };
  }
};

TEST(SyncQueue, RunsCallsInQueueOrderAfterTheLayouts) {
  SyncQueue queue;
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
  Recorder recorder;
  queue.synchronizeLayout(layoutFor(7, 1));
  queue.synchronizeLayout(layoutFor(8, 1));
  queue.synchronizeLayout(layoutFor(7, 2));
  queue.RunSynchronized(recorder.applier());
  std::sort(recorder.log.begin(), recorder.log.end());  // no order among forms
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"layout 7/2", "layout 8/1"}));
}

TEST(SyncQueue, WorkQueuedWhileRunningWaitsForTheNextRun) {
  SyncQueue queue;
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
