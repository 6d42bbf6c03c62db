#include "tessel/layoutperformer.h"

#include <exception>

#include "tessel/fault.h"

namespace tessel {

LayoutPerformer::LayoutPerformer(WindowHandle form, SynchronizeLayout synchronizeLayout, unsigned workers)
    : form(form), synchronizeLayout(std::move(synchronizeLayout)), pool(workers) {
  // Started last: the loop uses every member.
  thread = std::thread([this] { run(); });
}

LayoutPerformer::~LayoutPerformer() {
  Quit();
  thread.join();
}

std::unique_ptr<LayoutPerformer> startLayoutPerformer(WindowHandle form,
                                                      LayoutPerformer::SynchronizeLayout synchronizeLayout) {
  return std::make_unique<LayoutPerformer>(form, std::move(synchronizeLayout));
}

// ---- the form's side ----

template <typename T>
bool LayoutPerformer::handOver(Inbound<T>& point, T value) {
  std::unique_lock lock(mutex);
  formWake.wait(lock, [&] { return closed || !point.value; });
  if (closed) return false;
  point.value = std::move(value);
  const std::uint64_t ticket = ++point.sent;
  performerWake.notify_one();
  formWake.wait(lock, [&] { return closed || point.taken >= ticket; });
  return point.taken >= ticket;
}

bool LayoutPerformer::PerformLayout(std::shared_ptr<ContainerLayoutItem> root) {
  if (!root) Panic("layout root must not be null");
  return handOver(performLayout, std::move(root));
}

bool LayoutPerformer::SetInSizeLoop(bool value) { return handOver(inSizeLoop, value); }

bool LayoutPerformer::UpdateStopwatch(std::shared_ptr<tessel::stopwatch> watch) {
  return handOver(updateStopwatch, std::move(watch));
}

void LayoutPerformer::Quit() { (void)handOver(quitLayoutPerformer, std::monostate{}); }

std::optional<std::vector<LayoutResult>> LayoutPerformer::TakeLayoutResults() {
  std::unique_lock lock(mutex);
  formWake.wait(lock, [&] { return layoutResults || !resultsMayComeLocked(); });
  if (!layoutResults) return std::nullopt;
  std::optional<std::vector<LayoutResult>> taken = std::move(layoutResults);
  layoutResults.reset();
  return taken;
}

std::optional<std::vector<LayoutResult>> LayoutPerformer::PerformLayoutInSizeLoop(
    std::shared_ptr<ContainerLayoutItem> root) {
  if (!PerformLayout(std::move(root))) return std::nullopt;
  return TakeLayoutResults();
}

// Whether results can still be offered: in a sizing loop, with a pass running
// or about to run or just finished.
bool LayoutPerformer::resultsMayComeLocked() const {
  if (closed || !inSizeLoopFlag) return false;
  return runningPass || performLayout.value || finishedResults;
}

// ---- the performer's side ----

template <typename T>
T LayoutPerformer::take(Inbound<T>& point) {
  T value = std::move(*point.value);
  point.value.reset();
  ++point.taken;
  formWake.notify_all();
  return value;
}

void LayoutPerformer::run() {
  try {
    std::unique_lock lock(mutex);
    for (;;) {
      performerWake.wait(lock, [&] {
        return quitLayoutPerformer.value || updateStopwatch.value || inSizeLoop.value || performLayout.value ||
               finishedResults;
      });

      if (quitLayoutPerformer.value) {
        take(quitLayoutPerformer);
        closeLocked();
        return;
      }

      if (updateStopwatch.value) {
        currentStopwatch = take(updateStopwatch);
        continue;
      }

      if (inSizeLoop.value) {
        inSizeLoopFlag = take(inSizeLoop);
        // Leaving the loop: results nobody claimed go the ordinary way.
        if (!inSizeLoopFlag && layoutResults) {
          std::vector<LayoutResult> unclaimed = std::move(*layoutResults);
          layoutResults.reset();
          deliver(lock, std::move(unclaimed));
        }
        formWake.notify_all();
        continue;
      }

      // A new root supersedes the running pass and any of its results not yet delivered.
      if (performLayout.value) {
        std::shared_ptr<ContainerLayoutItem> root = take(performLayout);
        if (runningPass) runningPass->Cancel();
        finishedResults.reset();
        layoutResults.reset();
        startPass(std::move(root));
        continue;
      }

      // The running pass finished: offer its results in a sizing loop, else deliver them.
      std::vector<LayoutResult> results = std::move(*finishedResults);
      finishedResults.reset();
      runningPass.reset();
      if (inSizeLoopFlag) {
        layoutResults = std::move(results);
        formWake.notify_all();
      } else {
        deliver(lock, std::move(results));
        formWake.notify_all();
      }
    }
  } catch (const std::exception& e) {
    FatalExit(std::string("layout performer failed: ") + e.what());
  }
}

void LayoutPerformer::startPass(std::shared_ptr<ContainerLayoutItem> root) {
  const Size size = root->Geometry().ClientSize;
  const std::uint64_t passId = ++runningPassId;
  runningPass =
      layoutTree(std::move(root), size, pool, currentStopwatch,
                 [this, passId](std::vector<LayoutResult> results) { passFinished(passId, std::move(results)); });
}

// On the pass's last worker: keeps the results only when they belong to the
// running pass (a cancelled pass may finish just as it is superseded).
void LayoutPerformer::passFinished(std::uint64_t passId, std::vector<LayoutResult> results) {
  std::lock_guard lock(mutex);
  if (closed || passId != runningPassId) return;
  finishedResults = std::move(results);
  performerWake.notify_one();
}

// Hands results to the window group without holding the lock.
void LayoutPerformer::deliver(std::unique_lock<std::mutex>& lock, std::vector<LayoutResult> results) {
  formLayoutResult result{form, currentStopwatch, std::move(results)};
  lock.unlock();
  synchronizeLayout(std::move(result));
  lock.lock();
}

// Closes every hand-over point: waiting senders fail, the running pass is
// cancelled, offered results are dropped.
void LayoutPerformer::closeLocked() {
  closed = true;
  if (runningPass) runningPass->Cancel();
  runningPass.reset();
  performLayout.value.reset();
  inSizeLoop.value.reset();
  updateStopwatch.value.reset();
  layoutResults.reset();
  finishedResults.reset();
  formWake.notify_all();
}

}  // namespace tessel
