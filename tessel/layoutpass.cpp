#include "tessel/layoutpass.h"

#include <algorithm>
#include <thread>

namespace tessel {

namespace {

const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";

// The fewest items (children and everything below them) worth offering a
// helper half of: waking a helper costs tens of microseconds on a virtual
// machine, an item about a tenth of one.
constexpr std::size_t forkGrain = 64;

// Work offered to an idle worker. Whoever comes first runs it: a worker of
// the pool, or nobody when its maker takes it back first; the maker then
// waits only for a worker that has started it.
class ForkedWork {
 public:
  explicit ForkedWork(std::function<void()> work) : work(std::move(work)) {}

  // Offers work to the pool.
  static std::shared_ptr<ForkedWork> offer(WorkerPool& pool, std::function<void()> work) {
    auto forked = std::make_shared<ForkedWork>(std::move(work));
    pool.Submit([forked] { forked->runUnlessTakenBack(); });
    return forked;
  }

  // Takes the work back unless a worker has started it, and then waits until
  // that worker is done: at most its last claim, so the wait spins and then
  // yields rather than sleeps, and needs no wake-up from the worker.
  void join() {
    int expected = unstarted;
    if (state.compare_exchange_strong(expected, finished, std::memory_order_acquire)) return;
    for (int spins = 0; state.load(std::memory_order_acquire) != finished; ++spins)
      if (spins >= 64) std::this_thread::yield();
  }

 private:
  enum : int { unstarted, running, finished };

  void runUnlessTakenBack() {
    int expected = unstarted;
    if (!state.compare_exchange_strong(expected, running, std::memory_order_acquire)) return;
    work();
    state.store(finished, std::memory_order_release);
  }

  std::atomic<int> state{unstarted};
  const std::function<void()> work;  // refers to its maker's frame: runs only while the maker waits
};

// A range [0, n) of children shared between a container's task and a helper:
// each claims the next few until none are left, so a helper that starts late
// (or is descheduled) holds up the container by its last claim at most.
class ChildClaims {
 public:
  explicit ChildClaims(std::size_t n) : n(n), chunk(std::max<std::size_t>(1, n / 32)) {}
  // Claims children until none are left, calling work(first, last) for each claim.
  void forEachClaim(const std::function<void(std::size_t, std::size_t)>& work) {
    for (std::size_t first; (first = next.fetch_add(chunk, std::memory_order_relaxed)) < n;)
      work(first, std::min(first + chunk, n));
  }

 private:
  const std::size_t n;
  const std::size_t chunk;  // about 32 claims in all, whatever the number of children
  std::atomic<std::size_t> next{0};
};

// Whether at least `enough` items are below container; stops counting there.
bool itemsBelowAtLeast(const ContainerLayoutItem& container, std::size_t enough, std::size_t& counted) {
  counted += container.Children().size();
  for (const std::unique_ptr<LayoutItem>& child : container.Children()) {
    if (counted >= enough) return true;
    if (const ContainerLayoutItem* childContainer = child->AsContainer())
      if (itemsBelowAtLeast(*childContainer, enough, counted)) return true;
  }
  return counted >= enough;
}

}  // namespace

LayoutPass::LayoutPass(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool* helpers,
                       std::shared_ptr<tessel::stopwatch> watch)
    : root(std::move(root)), size(size), helpers(helpers), watch(std::move(watch)) {}

std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done) {
  auto pass = std::make_shared<LayoutPass>(std::move(root), size, &pool, std::move(watch));
  pool.Submit([pass, done = std::move(done)] {
    if (std::optional<std::vector<LayoutResult>> results = pass->Run()) done(std::move(*results));
  });
  return pass;
}

std::optional<std::vector<LayoutResult>> LayoutPass::Run() {
  // Populate: every minimum below the root, then the root's own.
  if (watch) watch->Start(populatingSubject);
  populate(*root);
  if (Cancelled()) return std::nullopt;
  root->Context()->storeMinSizeEffective(root.get(), minSizeEffective(*root));
  if (watch) watch->Stop(populatingSubject);

  // Compute: every container from the root down.
  if (watch) watch->Start(computingSubject);
  layOut(*root, size);
  if (Cancelled()) {
    if (watch) watch->Cancel(computingSubject);
    return std::nullopt;
  }
  if (watch) watch->Stop(computingSubject);
  std::lock_guard lock(resultsLock);  // every helper has finished; taken to keep the list's rule simple
  return std::move(results);
}

bool LayoutPass::worthSharing(const ContainerLayoutItem& container) const {
  // A helper that would wait in the queue behind another would only cost a hand-over.
  if (!helpers || !helpers->HasIdleWorker()) return false;
  std::size_t counted = 0;
  return itemsBelowAtLeast(container, 2 * forkGrain, counted);
}

void LayoutPass::shareClaims(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work) {
  ChildClaims claims(n);
  auto helper = ForkedWork::offer(*helpers, [&claims, &work] { claims.forEachClaim(work); });
  claims.forEachClaim(work);
  helper->join();
}

// ---- populating the minimum cache ----

// Stores the minimums of everything below container, children before their container.
void LayoutPass::populate(ContainerLayoutItem& container) {
  const std::size_t n = container.Children().size();
  if (worthSharing(container))
    shareClaims(n, [this, &container](std::size_t first, std::size_t last) {
      populateChildren(container, first, last);
    });
  else
    populateChildren(container, 0, n);
}

// Stores the minimums of children [begin, end) of container and of everything below them.
void LayoutPass::populateChildren(ContainerLayoutItem& container, std::size_t begin, std::size_t end) {
  const std::vector<std::unique_ptr<LayoutItem>>& children = container.Children();
  LayoutContext& context = *root->Context();
  for (std::size_t i = begin; i < end; ++i) {
    if (Cancelled()) return;
    LayoutItem& child = *children[i];
    if (ContainerLayoutItem* childContainer = child.AsContainer()) {
      populate(*childContainer);
      if (Cancelled()) return;
    }
    context.storeMinSizeEffective(&child, minSizeEffective(child));
  }
}

// ---- computing the layout ----

// Lays the container out, records its result, then lays out its children.
void LayoutPass::layOut(ContainerLayoutItem& container, Size clientSize) {
  if (Cancelled()) return;
  container.Geometry().ClientSize = clientSize;
  const std::vector<LayoutResultItem> placed = container.PerformLayout();
  if (Cancelled()) return;

  LayoutResult result{container.Handle(), {}};
  result.items.reserve(placed.size());
  for (const LayoutResultItem& p : placed) result.items.push_back({p.Item->Handle(), p.Bounds});
  {
    std::lock_guard lock(resultsLock);
    results.push_back(std::move(result));
  }

  if (worthSharing(container))
    shareClaims(placed.size(), [this, &placed](std::size_t first, std::size_t last) {
      layOutChildren(placed.data() + first, placed.data() + last);
    });
  else
    layOutChildren(placed.data(), placed.data() + placed.size());
}

// Gives the placed children [begin, end) their new sizes and lays out the child containers.
void LayoutPass::layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end) {
  for (const LayoutResultItem* p = begin; p < end; ++p) {
    if (Cancelled()) return;
    p->Item->Geometry().Size = p->Bounds.Size();
    if (ContainerLayoutItem* child = p->Item->AsContainer()) layOut(*child, p->Bounds.Size());
  }
}

}  // namespace tessel
