#include "tessel/event.h"

#include <atomic>

namespace tessel {

namespace {
std::atomic<ActiveFormLookup> activeFormLookup{nullptr};

// Undoes the active form's count on every way out of a publish, unless a
// handler destroyed the form.
class PublishScope {
 public:
  PublishScope() {
    if (ActiveFormLookup lookup = activeFormLookup.load(std::memory_order_acquire)) form_ = lookup();
    if (!form_) return;
    formAlive_ = form_->Lifetime();
    form_->PublishStarted();
  }
  ~PublishScope() {
    if (form_ && !formAlive_.expired()) form_->PublishFinished();
  }
  PublishScope(const PublishScope&) = delete;
  PublishScope& operator=(const PublishScope&) = delete;

 private:
  PublishObserver* form_ = nullptr;
  std::weak_ptr<const void> formAlive_;
};
}  // namespace

void SetActiveFormLookup(ActiveFormLookup lookup) noexcept {
  activeFormLookup.store(lookup, std::memory_order_release);
}

void EventPublisher::Publish() const {
  PublishScope scope;
  publisher_.Publish();
}

}  // namespace tessel
