#include "tessel/layoutpass.h"

namespace tessel {

namespace {

const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";

// The fewest children a forked share holds: below that, handing work over
// costs more than the work (a leaf is a few virtual calls).
constexpr std::size_t forkGrain = 8;

// A share of a task's work handed to an idle worker, which its maker takes
// back and does itself if no worker has started it by the time the maker is
// done with the rest: on a machine too busy to run the other worker at once,
// a pass then takes no longer than on one worker.
class ForkedWork {
 public:
  explicit ForkedWork(std::function<void()> work) : work(std::move(work)) {}

  // Hands work to the pool; whichever of the worker and takeBack comes first runs it.
  static std::shared_ptr<ForkedWork> start(WorkerPool& pool, std::function<void()> work) {
    auto forked = std::make_shared<ForkedWork>(std::move(work));
    pool.Submit([forked] { forked->runOnce(); });
    return forked;
  }
  // Runs the work here unless a worker has started it.
  void takeBack() { runOnce(); }

 private:
  void runOnce() {
    if (!claimed.exchange(true, std::memory_order_acq_rel)) work();
  }

  std::atomic<bool> claimed{false};
  const std::function<void()> work;
};

// Takes back, latest first, the forked shares no worker has started.
void takeBackAll(const std::vector<std::shared_ptr<ForkedWork>>& forks) {
  for (auto it = forks.rbegin(); it != forks.rend(); ++it) (*it)->takeBack();
}

// The number of items below container.
std::size_t countDescendants(const ContainerLayoutItem& container) {
  std::size_t count = container.Children().size();
  for (const std::unique_ptr<LayoutItem>& child : container.Children())
    if (const ContainerLayoutItem* childContainer = child->AsContainer()) count += countDescendants(*childContainer);
  return count;
}

}  // namespace

// A container whose minimum waits for its subtree: each share of its children
// being visited counts 1, and so does each child container until that
// child's own minimum is stored.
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
  root->Context()->reserveMinSizesEffective(countDescendants(*root) + 1);
  populateSubtree(*root, nullptr);
}

// ---- populating the minimum cache ----

// Stores the minimums below the container, then (when its whole subtree is
// done) the container's own.
void LayoutPass::populateSubtree(ContainerLayoutItem& container, std::shared_ptr<PopulateJoin> parent) {
  auto join = std::make_shared<PopulateJoin>(container, std::move(parent));
  populateChildren(std::move(join), 0, container.Children().size());
}

// Stores the minimums of children [begin, end) of the join's container and
// below them, forking the second half of what is left whenever a worker is idle.
void LayoutPass::populateChildren(std::shared_ptr<PopulateJoin> join, std::size_t begin, std::size_t end) {
  const std::vector<std::unique_ptr<LayoutItem>>& children = join->container.Children();
  std::vector<std::pair<const LayoutItem*, Size>> leaves;  // stored together: one lock for all
  std::vector<std::shared_ptr<ForkedWork>> forks;
  for (std::size_t i = begin; i < end; ++i) {
    if (Cancelled()) return;
    if (end - i >= 2 * forkGrain && pool.HasIdleWorker()) {
      const std::size_t middle = i + (end - i) / 2;
      join->pending.fetch_add(1, std::memory_order_relaxed);
      forks.push_back(ForkedWork::start(
          pool, [self = shared_from_this(), join, middle, end] { self->populateChildren(join, middle, end); }));
      end = middle;
    }
    if (ContainerLayoutItem* childContainer = children[i]->AsContainer()) {
      join->pending.fetch_add(1, std::memory_order_relaxed);
      populateSubtree(*childContainer, join);
    } else {
      leaves.emplace_back(children[i].get(), minSizeEffective(*children[i]));
    }
  }
  root->Context()->storeMinSizesEffective(leaves);
  takeBackAll(forks);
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

// Lays the container out, records its result, then lays out its children.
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
  layOutChildren(placed.data(), placed.data() + placed.size());
}

// Gives the placed children [begin, end) their new sizes and lays out the
// child containers, forking (a copy of) the second half of what is left
// whenever a worker is idle.
void LayoutPass::layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end) {
  std::vector<std::shared_ptr<ForkedWork>> forks;
  for (const LayoutResultItem* p = begin; p < end; ++p) {
    if (Cancelled()) return;
    if (end - p >= static_cast<std::ptrdiff_t>(2 * forkGrain) && pool.HasIdleWorker()) {
      const LayoutResultItem* middle = p + (end - p) / 2;
      outstanding.fetch_add(1, std::memory_order_relaxed);
      forks.push_back(ForkedWork::start(pool, [self = shared_from_this(), rest = std::vector(middle, end)] {
        self->layOutChildren(rest.data(), rest.data() + rest.size());
        self->subtreeFinished();
      }));
      end = middle;
    }
    p->Item->Geometry().Size = p->Bounds.Size();
    if (ContainerLayoutItem* child = p->Item->AsContainer()) runSubtree(*child, p->Bounds.Size());
  }
  takeBackAll(forks);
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
