#include "tessel/layoutpass.h"

namespace tessel {

namespace {

const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";

// The fewest items (children and everything below them) worth sharing a
// container's children for: handing work over costs a few microseconds, an
// item a tenth of one.
constexpr std::size_t forkGrain = 64;

// A helper for an idle worker, which its maker runs itself (finding nothing
// left to claim) if no worker has started it by the time the maker is done:
// on a machine too busy to run the other worker, a pass then takes no longer
// than on one worker.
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

}  // namespace

// A container's children [0, n) shared between its task and a helper: each
// claims the next few children until none are left, so a helper that starts
// late (or is descheduled) holds up the container by its last claim at most.
class LayoutPass::ChildClaims {
 public:
  explicit ChildClaims(std::size_t n) : n(n), chunk(std::max<std::size_t>(1, n / 32)) {}
  // Claims children until none are left, calling work(first, last) for each claim.
  template <typename Work>
  void forEachClaim(Work work) {
    for (std::size_t first; (first = next.fetch_add(chunk, std::memory_order_relaxed)) < n;)
      work(first, std::min(first + chunk, n));
  }

 private:
  const std::size_t n;
  const std::size_t chunk;  // about 32 claims in all, whatever the number of children
  std::atomic<std::size_t> next{0};
};

// A container's state in the pass: the items below it (how much work sharing
// its children would share) and, while populating, the join that waits for
// its subtree before its own minimum is computed: each claim of its children
// counts 1, and so does each child container until that child's own minimum
// is stored. Made for every container before the pass starts, so tasks only
// read the map of them.
struct LayoutPass::ContainerState {
  ContainerLayoutItem* container = nullptr;
  ContainerState* parent = nullptr;  // null at the root
  std::size_t itemsBelow = 0;
  std::atomic<std::size_t> pending{1};
};

// Makes the states of container and of every container below it; returns
// the number of items below container.
std::size_t LayoutPass::makeStates(ContainerLayoutItem& container, ContainerState* parent) {
  ContainerState& state = states.emplace_back();
  containerStates.insert_or_assign(&container, &state);
  state.container = &container;
  state.parent = parent;
  std::size_t count = container.Children().size();
  for (const std::unique_ptr<LayoutItem>& child : container.Children())
    if (ContainerLayoutItem* childContainer = child->AsContainer()) count += makeStates(*childContainer, &state);
  state.itemsBelow = count;
  return count;
}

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
  const std::size_t items = makeStates(*root, nullptr);
  results.reserve(states.size());  // so that appending under the lock never moves them all
  root->Context()->reserveMinSizesEffective(items + 1);
  populateSubtree(stateOf(*root));
}

LayoutPass::ContainerState& LayoutPass::stateOf(const ContainerLayoutItem& container) const {
  return **containerStates.find(&container);
}

// ---- populating the minimum cache ----

// Stores the minimums below the state's container, then (when its whole
// subtree is done) the container's own.
void LayoutPass::populateSubtree(ContainerState& state) {
  const std::size_t n = state.container->Children().size();
  std::shared_ptr<ForkedWork> helper;
  if (worthSharing(state)) {
    auto claims = std::make_shared<ChildClaims>(n);
    state.pending.fetch_add(1, std::memory_order_relaxed);  // the helper's count
    helper = ForkedWork::start(pool, [self = shared_from_this(), &state, claims] {
      claims->forEachClaim([&](std::size_t first, std::size_t last) { self->populateChildren(state, first, last); });
      self->populateJoined(&state);
    });
    claims->forEachClaim([&](std::size_t first, std::size_t last) { populateChildren(state, first, last); });
  } else {
    populateChildren(state, 0, n);
  }
  if (helper) helper->takeBack();
  populateJoined(&state);
}

// Stores the minimums of children [begin, end) of the state's container and below them.
void LayoutPass::populateChildren(ContainerState& state, std::size_t begin, std::size_t end) {
  const std::vector<std::unique_ptr<LayoutItem>>& children = state.container->Children();
  std::vector<std::pair<const LayoutItem*, Size>> leaves;  // stored together: one lock for all
  for (std::size_t i = begin; i < end; ++i) {
    if (Cancelled()) return;
    if (ContainerLayoutItem* childContainer = children[i]->AsContainer()) {
      state.pending.fetch_add(1, std::memory_order_relaxed);
      populateSubtree(stateOf(*childContainer));
    } else {
      leaves.emplace_back(children[i].get(), minSizeEffective(*children[i]));
    }
  }
  root->Context()->storeMinSizesEffective(leaves);
}

// Ends one count of the state's join; the task that ends the last stores the
// container's minimum and goes on with the parent, and at the root starts
// the computing phase.
void LayoutPass::populateJoined(ContainerState* state) {
  // acq_rel: the last task must see the minimums the others stored.
  while (state->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (Cancelled()) return;
    storeMinSize(*state->container);
    if (!state->parent) {
      if (watch) watch->Stop(populatingSubject);
      startComputing();
      return;
    }
    state = state->parent;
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
  std::vector<LayoutResultItem> placed = container.PerformLayout();
  if (Cancelled()) return;

  LayoutResult result{container.Handle(), {}};
  result.items.reserve(placed.size());
  for (const LayoutResultItem& p : placed) result.items.push_back({p.Item->Handle(), p.Bounds});
  {
    std::lock_guard lock(resultsLock);
    results.push_back(std::move(result));
  }

  if (!worthSharing(stateOf(container))) {
    layOutChildren(placed.data(), placed.data() + placed.size());
    return;
  }
  // Shared with the helper, which may still be working on it when this task returns.
  auto shared = std::make_shared<const std::vector<LayoutResultItem>>(std::move(placed));
  auto claims = std::make_shared<ChildClaims>(shared->size());
  outstanding.fetch_add(1, std::memory_order_relaxed);  // the helper's count
  auto helper = ForkedWork::start(pool, [self = shared_from_this(), shared, claims] {
    claims->forEachClaim([&](std::size_t first, std::size_t last) {
      self->layOutChildren(shared->data() + first, shared->data() + last);
    });
    self->subtreeFinished();
  });
  claims->forEachClaim(
      [&](std::size_t first, std::size_t last) { layOutChildren(shared->data() + first, shared->data() + last); });
  helper->takeBack();
}

// Gives the placed children [begin, end) their new sizes and lays out the child containers.
void LayoutPass::layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end) {
  for (const LayoutResultItem* p = begin; p < end; ++p) {
    if (Cancelled()) return;
    p->Item->Geometry().Size = p->Bounds.Size();
    if (ContainerLayoutItem* child = p->Item->AsContainer()) runSubtree(*child, p->Bounds.Size());
  }
}

bool LayoutPass::worthSharing(const ContainerState& state) const {
  return pool.Size() > 1 && state.itemsBelow >= 2 * forkGrain;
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
    std::lock_guard lock(resultsLock);
    finished = std::move(results);
  }
  done(std::move(finished));
}

}  // namespace tessel
