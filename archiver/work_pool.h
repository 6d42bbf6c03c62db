// A fixed set of worker threads that run batches of independent tasks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace archiver {

// Runs the tasks of one batch at a time on `threads` workers: the thread that
// calls Run is worker 0 and the pool's own threads are workers 1 .. threads-1,
// so a pool of one thread runs everything on the caller and starts no thread.
//
// Threads: the pool is owned and driven by one thread (its owner calls Run and
// destroys it). A task runs on exactly one worker; whatever a task writes is
// visible to the owner once Run returns. Per-worker state indexed by the
// worker number is touched by that worker only.
class WorkPool {
 public:
  // The task with index `task` of the batch, run by worker number `worker`.
  using Work = std::function<void(unsigned worker, std::size_t task)>;

  explicit WorkPool(unsigned threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned Threads() const noexcept { return static_cast<unsigned>(helpers_.size()) + 1; }

  // Runs work for the tasks 0 .. count-1, handed out in increasing order to
  // whichever worker is free, and returns when all have ended. When a task
  // throws, no further task starts, and the first exception is rethrown here
  // after the running ones have ended.
  void Run(std::size_t count, const Work& work);

 private:
  // Takes and runs tasks of the current batch until none is left.
  void drain(unsigned worker, std::unique_lock<std::mutex>& lock);
  // The loop of a pool thread: waits for a batch, helps with it, and again.
  void help(unsigned worker);

  std::mutex mutex_;                // guards every member below but helpers_
  std::condition_variable started_; // a batch started, or the pool is stopping
  std::condition_variable ended_;   // the last task of a batch ended
  const Work* work_ = nullptr;
  std::size_t count_ = 0;           // tasks in the current batch
  std::size_t next_ = 0;            // the next task to hand out
  std::size_t unfinished_ = 0;      // tasks handed out or waiting that have not ended
  std::uint64_t batch_ = 0;         // counts batches, so a helper wakes once per batch
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> helpers_;  // written only by the constructor and destructor
};

}  // namespace archiver
