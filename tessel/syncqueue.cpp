#include "tessel/syncqueue.h"

#include <utility>

namespace tessel {

void SyncQueue::Synchronize(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void SyncQueue::synchronizeLayout(formLayoutResult result) {
  std::lock_guard lock(mutex_);
  const WindowHandle form = result.form;
  layoutsByForm_.insert_or_assign(form, std::move(result));
}

bool SyncQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return calls_.empty() && layoutsByForm_.empty();
}

void SyncQueue::RunSynchronized(const LayoutApplier& applyLayout) {
  // Take: everything queued until now, under the lock.
  std::vector<formLayoutResult> layouts;
  std::vector<Call> calls;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty() && layoutsByForm_.empty()) return;
    layouts.reserve(layoutsByForm_.size());
    for (auto& entry : layoutsByForm_) layouts.push_back(std::move(entry.second));
    layoutsByForm_.clear();
    calls.swap(calls_);
  }

  // Apply the layouts first: queued calls then see the windows where the layout put them.
  if (applyLayout)
    for (formLayoutResult& layout : layouts) applyLayout(layout);

  // Run the calls in order; on a raise, give the rest back to the queue's front.
  std::size_t next = 0;
  try {
    while (next < calls.size()) {
      Call call = std::move(calls[next++]);
      if (call) call();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    calls_.insert(calls_.begin(), std::make_move_iterator(calls.begin() + static_cast<std::ptrdiff_t>(next)),
                  std::make_move_iterator(calls.end()));
    throw;
  }
}

}  // namespace tessel
