#include "tessel/layoutperformer.h"

#include <algorithm>
#include <exception>

#include "tessel/fault.h"

namespace tessel {

LayoutPerformer::LayoutPerformer(WindowHandle form, SynchronizeLayout synchronizeLayout, unsigned workers)
    : form(form), synchronizeLayout(std::move(synchronizeLayout)) {
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  if (workers > 1) helpers = std::make_unique<WorkerPool>(workers - 1);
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

// ---- the form's side: every hand-over is taken at once ----

bool LayoutPerformer::PerformLayout(std::shared_ptr<ContainerLayoutItem> root) {
  if (!root) Panic("layout root must not be null");
  std::lock_guard lock(mutex);
  if (closed) return false;
  // The new root supersedes the running pass, a root not yet started and results not yet taken.
  if (runningPass) runningPass->Cancel();
  nextRoot = std::move(root);
  layoutResults.reset();
  performerWake.notify_one();
  return true;
}

bool LayoutPerformer::SetInSizeLoop(bool value) {
  std::lock_guard lock(mutex);
  if (closed) return false;
  inSizeLoopFlag = value;
  // Leaving the loop: results nobody claimed go the ordinary way.
  if (!value && layoutResults) {
    unclaimedResults = std::move(layoutResults);
    layoutResults.reset();
    performerWake.notify_one();
  }
  formWake.notify_all();
  return true;
}

bool LayoutPerformer::UpdateStopwatch(std::shared_ptr<tessel::stopwatch> watch) {
  std::lock_guard lock(mutex);
  if (closed) return false;
  currentStopwatch = std::move(watch);
  return true;
}

void LayoutPerformer::Quit() {
  std::lock_guard lock(mutex);
  if (!closed) closeLocked();
}

bool LayoutPerformer::HasOfferedResults() {
  std::lock_guard lock(mutex);
  return layoutResults.has_value();
}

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

// Whether results can still be offered: in a sizing loop, with a pass running or about to run.
bool LayoutPerformer::resultsMayComeLocked() const {
  if (closed || !inSizeLoopFlag) return false;
  return runningPass || nextRoot;
}

// ---- the performer's side ----

void LayoutPerformer::run() {
  try {
    std::unique_lock lock(mutex);
    for (;;) {
      performerWake.wait(lock, [&] { return closed || nextRoot || unclaimedResults; });
      if (closed) return;

      if (unclaimedResults) {
        std::vector<LayoutResult> unclaimed = std::move(*unclaimedResults);
        unclaimedResults.reset();
        deliver(lock, std::move(unclaimed));
        continue;
      }

      // Compute the next root's pass here, unlocked, so that the form can hand over (and cancel) meanwhile.
      std::shared_ptr<ContainerLayoutItem> root = std::move(nextRoot);
      nextRoot.reset();
      const Size size = root->Geometry().ClientSize;
      auto pass = std::make_shared<LayoutPass>(std::move(root), size, helpers.get(), currentStopwatch, &shareGauge);
      runningPass = pass;
      lock.unlock();
      std::optional<std::vector<LayoutResult>> results = pass->Run();
      lock.lock();
      if (closed) return;
      runningPass.reset();
      // A root handed over after the pass's last check cancels it too: its results are superseded.
      if (!results || pass->Cancelled()) {
        formWake.notify_all();
        continue;
      }

      // Offer the results in a sizing loop, else deliver them.
      if (inSizeLoopFlag)
        layoutResults = std::move(results);
      else
        deliver(lock, std::move(*results));
      formWake.notify_all();
    }
  } catch (const std::exception& e) {
    FatalExit(std::string("layout performer failed: ") + e.what());
  }
}

// Hands results to the window group without holding the lock.
void LayoutPerformer::deliver(std::unique_lock<std::mutex>& lock, std::vector<LayoutResult> results) {
  formLayoutResult result{form, currentStopwatch, std::move(results)};
  lock.unlock();
  synchronizeLayout(std::move(result));
  lock.lock();
}

// Closes every hand-over point: later hand-overs fail, the running pass is
// cancelled, offered results are dropped.
void LayoutPerformer::closeLocked() {
  closed = true;
  if (runningPass) runningPass->Cancel();
  runningPass.reset();
  nextRoot.reset();
  layoutResults.reset();
  unclaimedResults.reset();
  performerWake.notify_all();
  formWake.notify_all();
}

}  // namespace tessel
