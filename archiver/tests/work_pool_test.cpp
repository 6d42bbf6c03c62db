/*
 * Exercises WorkPool batches. Each task must run once, on a worker number below the thread count.
 * A one-thread pool must run its tasks in order on the caller, and two threads must truly overlap.
 * A throwing task must end its batch early and be rethrown, while the pool stays usable for the
 * next batch.
 */
#include "archiver/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace archiver {
namespace {

TEST(WorkPool, RunsEveryTaskOnceOnAValidWorker) {
  for (unsigned threads : {1u, 2u, 5u}) {
    WorkPool pool(threads);
    // Reusing one pool across counts, including zero, checks that batch state resets between Run
    // calls.
    for (std::size_t count : {0u, 1u, 3u, 200u}) {  // several batches on one pool
      std::vector<std::atomic<int>> runs(count);
      std::atomic<bool> badWorker{false};
      pool.Run(count, [&](unsigned worker, std::size_t task) {
        // Worker numbers must lie in 0 .. threads-1, with the caller as worker 0.
        if (worker >= threads) badWorker = true;
        ++runs[task];
      });
      for (std::size_t task = 0; task < count; ++task)
        EXPECT_EQ(runs[task].load(), 1) << "threads " << threads << ", task " << task << " of " << count;
      EXPECT_FALSE(badWorker);
    }
  }
}

TEST(WorkPool, OneThreadRunsTheTasksInOrderOnTheCaller) {
  WorkPool pool(1);
  std::vector<std::size_t> order;
  std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  pool.Run(5, [&](unsigned, std::size_t task) {
    order.push_back(task);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
}

TEST(WorkPool, TwoThreadsRunTwoTasksAtOnce) {
  // Each task waits for the other to start: only side-by-side running ends
  // both before the deadline.
  WorkPool pool(2);
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  bool together = true;
  pool.Run(2, [&](unsigned, std::size_t) {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    // The wait releases the mutex so the other task can take it and raise started; with only one
    // worker running at a time, this times out after twenty seconds.
    if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == 2; })) together = false;
  });
  EXPECT_TRUE(together);
}

TEST(WorkPool, ATaskThatThrowsStopsTheBatchAndLeavesThePoolUsable) {
  for (unsigned threads : {1u, 3u}) {
    WorkPool pool(threads);
    std::atomic<std::size_t> ran{0};
    EXPECT_THROW(pool.Run(100000,
                          [&](unsigned, std::size_t task) {
                            ++ran;
                            if (task == 10) throw std::runtime_error("task 10");
                          }),
                 std::runtime_error);
    // One thread stops right there; others may finish what they took meanwhile.
    if (threads == 1)
      EXPECT_EQ(ran.load(), 11u);
    else
      EXPECT_LT(ran.load(), 50000u);
    // Resetting the counter and running a fresh batch proves the failure did not stick to the
    // pool.
    ran = 0;
    pool.Run(50, [&](unsigned, std::size_t) { ++ran; });
    EXPECT_EQ(ran.load(), 50u);
  }
}

}  // namespace
}  // namespace archiver
