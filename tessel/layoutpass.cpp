#include "tessel/layoutpass.h"

namespace tessel {

namespace {
const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";
}  // namespace

// A container whose minimum waits for its subtree: the task visiting it
// counts 1, each child container 1 more until that child's minimum is stored.
struct LayoutPass::PopulateJoin {
  PopulateJoin(ContainerLayoutItem& container, std::shared_ptr<PopulateJoin> parent)
      : container(container), parent(std::move(parent)) {}
  ContainerLayoutItem& container;
  const std::shared_ptr<PopulateJoin> parent;  // null at the root
  std::atomic<std::size_t> pending{1};
};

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
  populateSubtree(*root, nullptr);
}

// ---- populating the minimum cache ----

// Stores the minimums of the container's children (visiting child containers
// here or, with an idle worker, on a task of their own); the container's own
// follows when its whole subtree is done.
void LayoutPass::populateSubtree(ContainerLayoutItem& container, std::shared_ptr<PopulateJoin> parent) {
  auto join = std::make_shared<PopulateJoin>(container, std::move(parent));
  for (const std::unique_ptr<LayoutItem>& child : container.Children()) {
    if (Cancelled()) return;
    ContainerLayoutItem* childContainer = child->AsContainer();
    if (!childContainer) {
      storeMinSize(*child);
      continue;
    }
    join->pending.fetch_add(1, std::memory_order_relaxed);
    if (pool.HasIdleWorker())
      pool.Submit([self = shared_from_this(), childContainer, join] { self->populateSubtree(*childContainer, join); });
    else
      populateSubtree(*childContainer, join);
  }
  populateJoined(std::move(join));
}

// Ends one count of the join; the task that ends the last stores the
// container's minimum and goes on with the parent, and at the root starts
// the computing phase.
void LayoutPass::populateJoined(std::shared_ptr<PopulateJoin> join) {
  // acq_rel: the last task must see the minimums the others stored.
  while (join->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (Cancelled()) return;
    storeMinSize(join->container);
    if (!join->parent) {
      if (watch) watch->Stop(populatingSubject);
      startComputing();
      return;
    }
    join = join->parent;
  }
}

void LayoutPass::storeMinSize(const LayoutItem& item) {
  root->Context()->storeMinSizeEffective(&item, minSizeEffective(item));
}

// ---- computing the layout ----

void LayoutPass::startComputing() {
  if (watch) watch->Start(computingSubject);
  outstanding.store(1, std::memory_order_relaxed);
  runSubtree(*root, size);
  subtreeFinished();
}

void LayoutPass::layoutSubtree(ContainerLayoutItem& container, Size clientSize) {
  if (!pool.HasIdleWorker()) {
    runSubtree(container, clientSize);
    return;
  }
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
