// A fixed set of worker threads that run submitted tasks in submission
// order. Layout passes run their tasks here instead of starting a thread per
// container subtree.
//
// Tasks must not block waiting for other tasks of the pool (a pool of one
// worker would never run them). A task that throws ends the process with
// the exception's text: task failures are programming errors.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {

class WorkerPool {
 public:
  // Starts `workers` threads; 0 means one per hardware thread.
  explicit WorkerPool(unsigned workers = 0);
  // Runs every task still queued (tasks may submit more meanwhile), then joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task; any thread, tasks included, may submit.
  void Submit(std::function<void()> task);
  unsigned Size() const noexcept { return static_cast<unsigned>(threads.size()); }
  // Whether a worker is waiting with nothing queued for it, so that a task
  // submitted now would start at once. A hint: it may change right after.
  bool HasIdleWorker() const noexcept {
    return idle.load(std::memory_order_relaxed) > queued.load(std::memory_order_relaxed);
  }

 private:
  void work();

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;  // under mutex
  bool stopping = false;                    // under mutex
  std::atomic<int> idle{0};                 // workers waiting for a task
  std::atomic<int> queued{0};               // tasks in the queue
  std::vector<std::thread> threads;
};

}  // namespace tessel
