#include "tessel/layoutpass.h"

namespace tessel {

namespace {
const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";
}  // namespace

LayoutPass::LayoutPass(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done)
    : root(std::move(root)), size(size), pool(pool), watch(std::move(watch)), done(std::move(done)) {}

std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done) {
  auto pass = std::make_shared<LayoutPass>(std::move(root), size, pool, std::move(watch), std::move(done));
  pool.Submit([pass] { pass->run(); });
  return pass;
}

void LayoutPass::run() {
  if (watch) watch->Start(populatingSubject);
  const bool populated = populateMinSizeCache(*root);
  if (watch) watch->Stop(populatingSubject);
  if (!populated) return;

  if (watch) watch->Start(computingSubject);
  layoutSubtree(*root, size);
}

// Children first, so that a container's minimum finds its children's cached.
// Returns false when the pass was cancelled meanwhile.
bool LayoutPass::populateMinSizeCache(LayoutItem& item) {
  if (ContainerLayoutItem* container = item.AsContainer()) {
    if (Cancelled()) return false;
    for (const std::unique_ptr<LayoutItem>& child : container->Children())
      if (!populateMinSizeCache(*child)) return false;
  }
  root->Context()->storeMinSizeEffective(&item, minSizeEffective(item));
  return true;
}

void LayoutPass::layoutSubtree(ContainerLayoutItem& container, Size clientSize) {
  outstanding.fetch_add(1, std::memory_order_relaxed);
  pool.Submit([self = shared_from_this(), &container, clientSize] {
    self->runSubtree(container, clientSize);
    self->subtreeFinished();
  });
}

void LayoutPass::runSubtree(ContainerLayoutItem& container, Size clientSize) {
  if (Cancelled()) return;
  container.Geometry().ClientSize = clientSize;
  const std::vector<LayoutResultItem> placed = container.PerformLayout();
  if (Cancelled()) return;

  LayoutResult result{container.Handle(), {}};
  result.items.reserve(placed.size());
  for (const LayoutResultItem& p : placed) result.items.push_back({p.Item->Handle(), p.Bounds});
  {
    std::lock_guard lock(resultsMutex);
    results.push_back(std::move(result));
  }

  for (const LayoutResultItem& p : placed) {
    if (Cancelled()) return;
    p.Item->Geometry().Size = p.Bounds.Size();
    if (ContainerLayoutItem* child = p.Item->AsContainer()) layoutSubtree(*child, p.Bounds.Size());
  }
}

void LayoutPass::subtreeFinished() {
  // acq_rel: the last task must see every other task's results and writes.
  if (outstanding.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (Cancelled()) {
    if (watch) watch->Cancel(computingSubject);
    return;
  }
  if (watch) watch->Stop(computingSubject);
  std::vector<LayoutResult> finished;
  {
    std::lock_guard lock(resultsMutex);
    finished = std::move(results);
  }
  done(std::move(finished));
}

}  // namespace tessel
