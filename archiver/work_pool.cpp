/*
 * Run publishes a batch under the mutex and bumps batch_. The caller and the woken helpers then
 * take task indices from next_ through drain until unfinished_ reaches zero.
 */
#include "archiver/work_pool.h"

#include <utility>

namespace archiver {

WorkPool::WorkPool(unsigned threads) {
  for (unsigned worker = 1; worker < threads; ++worker) helpers_.emplace_back([this, worker] { help(worker); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkPool::Run(std::size_t count, const Work& work) {
  std::unique_lock lock(mutex_);
  work_ = &work;
  count_ = count;
  next_ = 0;
  unfinished_ = count;
  failure_ = nullptr;
  ++batch_;
  // With one task or none the caller handles it alone, so the helpers stay asleep.
  if (count > 1) started_.notify_all();
  drain(0, lock);
  // Helpers may still be running tasks they took after the caller's drain ran out.
  ended_.wait(lock, [this] { return unfinished_ == 0; });
  work_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkPool::drain(unsigned worker, std::unique_lock<std::mutex>& lock) {
  while (next_ < count_) {
    std::size_t task = next_++;
    const Work& work = *work_;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      work(worker, task);
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    if (thrown && !failure_) {
      failure_ = thrown;
      // Example: with 100 tasks, if task 10 throws after next_ reached 12, the 88 tasks never
      // handed out leave unfinished_ and the rest end normally.
      unfinished_ -= count_ - next_;  // the tasks not handed out never run
      next_ = count_;
    }
    if (--unfinished_ == 0) ended_.notify_all();
  }
}

void WorkPool::help(unsigned worker) {
  std::unique_lock lock(mutex_);
  std::uint64_t seen = 0;
  for (;;) {
    started_.wait(lock, [&] { return stopping_ || batch_ != seen; });
    if (stopping_) return;
    seen = batch_;
    drain(worker, lock);
  }
}

}  // namespace archiver
