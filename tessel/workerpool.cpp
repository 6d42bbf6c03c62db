/*
 * Runs submitted tasks on a fixed set of threads that share one mutex-guarded queue and one
 * condition variable. Submit appends a task and wakes one thread, and each thread takes tasks in
 * submission order. The destructor sets stopping and joins every thread, which first drain the
 * queue.
 */
#include "tessel/workerpool.h"

#include <algorithm>
#include <exception>

#include "tessel/fault.h"

namespace tessel {

WorkerPool::WorkerPool(unsigned workers) {
  // Zero asks for one thread per hardware thread, and at least one, since hardware_concurrency may
  // report 0.
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  threads.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void WorkerPool::Submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(task));
    queued.fetch_add(1, std::memory_order_relaxed);
  }
  wake.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      idle.fetch_add(1, std::memory_order_relaxed);
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      idle.fetch_sub(1, std::memory_order_relaxed);
      // After stopping is set, threads keep running queued tasks and return only once the queue is
      // empty.
      if (queue.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue.front());
      queue.pop_front();
      queued.fetch_sub(1, std::memory_order_relaxed);
    }
    // A task that throws ends the whole process through FatalExit.
    try {
      task();
    } catch (const std::exception& e) {
      FatalExit(std::string("worker task failed: ") + e.what());
    } catch (...) {
      FatalExit("worker task failed");
    }
  }
}

}  // namespace tessel
