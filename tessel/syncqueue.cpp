#include "tessel/syncqueue.h"

#include <utility>

namespace tessel {

bool SyncQueue::acceptsLocked(WindowHandle owner) const {
  return !closed_ && (owner == 0 || open_.count(owner) != 0);
}

void SyncQueue::Open(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (!closed_ && window != 0) open_.insert(window);
}

void SyncQueue::Close(WindowHandle window) {
  // Destroyed after the lock is released: a closure's end may do anything.
  std::vector<Call> dropped;
  formLayoutResult droppedLayout;
  {
    std::lock_guard lock(mutex_);
    open_.erase(window);
    for (auto it = calls_.begin(); it != calls_.end();) {
      if (it->owner == window) {
        dropped.push_back(std::move(it->call));
        it = calls_.erase(it);
      } else {
        ++it;
      }
    }
    if (auto found = layoutsByForm_.find(window); found != layoutsByForm_.end()) {
      droppedLayout = std::move(found->second);
      layoutsByForm_.erase(found);
    }
  }
}

void SyncQueue::CloseAll() {
  std::deque<Entry> dropped;
  std::unordered_map<WindowHandle, formLayoutResult> droppedLayouts;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    open_.clear();
    dropped.swap(calls_);
    droppedLayouts.swap(layoutsByForm_);
  }
}

bool SyncQueue::Synchronize(Call call, WindowHandle owner) {
  Call refused;  // declared before the lock: destroyed after its release
  std::lock_guard lock(mutex_);
  if (!acceptsLocked(owner)) {
    refused = std::move(call);
    return false;
  }
  calls_.push_back(Entry{nextSequence_++, owner, std::move(call)});
  return true;
}

bool SyncQueue::synchronizeLayout(formLayoutResult result) {
  formLayoutResult replaced;  // destroyed after the lock's release
  std::lock_guard lock(mutex_);
  const WindowHandle form = result.form;
  if (!acceptsLocked(form)) {
    replaced = std::move(result);
    return false;
  }
  auto [found, inserted] = layoutsByForm_.try_emplace(form);
  if (!inserted) replaced = std::move(found->second);
  found->second = std::move(result);
  return true;
}

bool SyncQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return calls_.empty() && layoutsByForm_.empty();
}

WindowHandle SyncQueue::AnyOpenWindow() const {
  std::lock_guard lock(mutex_);
  return open_.empty() ? 0 : *open_.begin();
}

void SyncQueue::RunSynchronized(const LayoutApplier& applyLayout) {
  // Take the pending layouts, and mark where the calls queued so far end.
  std::vector<formLayoutResult> layouts;
  std::uint64_t end = 0;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty() && layoutsByForm_.empty()) return;
    layouts.reserve(layoutsByForm_.size());
    for (auto& entry : layoutsByForm_) layouts.push_back(std::move(entry.second));
    layoutsByForm_.clear();
    end = nextSequence_;
  }

  // Apply the layouts first: queued calls then see the windows where the layout put them.
  if (applyLayout)
    for (formLayoutResult& layout : layouts) applyLayout(layout);

  // Run the calls one by one from the front: a nested run inside one of them
  // takes the next ones in the same order, and a raise leaves the rest queued.
  for (;;) {
    Call call;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty() || calls_.front().sequence >= end) return;
      call = std::move(calls_.front().call);
      calls_.pop_front();
    }
    if (call) call();
  }
}

}  // namespace tessel
