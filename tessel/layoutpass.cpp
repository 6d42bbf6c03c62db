#include "tessel/layoutpass.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tessel {

namespace {

const std::string populatingSubject = "layoutTree - populating min size cache";
const std::string computingSubject = "layoutTree - computing layout";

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

// Measures whether a share paid: the helper's work done beside the owner
// (the container's own thread) against the owner's time outside its claims
// (the offer, and waiting at the join). A helper's claim counts only when
// the owner finished a claim of its own meanwhile and was still claiming
// when it ended: a helper that ran on the owner's core instead of it, or
// that the owner had to wait for, saved nothing.
class ShareMeter {
 public:
  using Clock = std::chrono::steady_clock;

  ShareMeter() : offered(Clock::now()) {}

  // Runs one of the helper's claims and counts its time if it ran beside the owner.
  template <typename Claim>
  void helperClaim(Claim&& claim) {
    const std::size_t ownerBefore = ownerClaims.load(std::memory_order_relaxed);
    const Clock::time_point begin = Clock::now();
    claim();
    const Clock::duration took = Clock::now() - begin;
    if (!ownerDone.load(std::memory_order_acquire) && ownerClaims.load(std::memory_order_relaxed) != ownerBefore)
      helperWork.fetch_add(took.count(), std::memory_order_relaxed);
  }
  // Runs all of the owner's claims through claimAll(count), count() to be called after each claim.
  template <typename ClaimAll>
  void ownerClaimAll(ClaimAll&& claimAll) {
    const Clock::time_point begin = Clock::now();
    claimAll([this] { ownerClaims.fetch_add(1, std::memory_order_relaxed); });
    ownerDone.store(true, std::memory_order_release);
    ownerWork = Clock::now() - begin;
  }
  // After the join: whether the helper's work beside the owner exceeded the owner's time outside its claims.
  bool paid() const {
    const Clock::duration overhead = Clock::now() - offered - ownerWork;
    return helperWork.load(std::memory_order_relaxed) > overhead.count();
  }

 private:
  const Clock::time_point offered;
  Clock::duration ownerWork{};
  std::atomic<std::size_t> ownerClaims{0};
  std::atomic<bool> ownerDone{false};
  std::atomic<Clock::rep> helperWork{0};  // the helper's claims that ran beside the owner's
};

}  // namespace

LayoutPass::LayoutPass(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool* helpers,
                       std::shared_ptr<tessel::stopwatch> watch, ShareGauge* gauge)
    : root(std::move(root)),
      size(size),
      helpers(helpers),
      watch(std::move(watch)),
      ownGauge(gauge || !helpers ? nullptr : std::make_unique<ShareGauge>()),
      gauge(gauge ? gauge : ownGauge.get()) {}

std::shared_ptr<LayoutPass> layoutTree(std::shared_ptr<ContainerLayoutItem> root, Size size, WorkerPool& pool,
                                       std::shared_ptr<tessel::stopwatch> watch, LayoutPassDone done,
                                       ShareGauge* gauge) {
  auto pass = std::make_shared<LayoutPass>(std::move(root), size, &pool, std::move(watch), gauge);
  pool.Submit([pass, done = std::move(done)] {
    if (std::optional<std::vector<LayoutResult>> results = pass->Run()) done(std::move(*results));
  });
  return pass;
}

std::optional<std::vector<LayoutResult>> LayoutPass::Run() {
  // Populate: every minimum below the root, then the root's own.
  if (watch) watch->Start(populatingSubject);
  populate(*root, true);
  if (Cancelled()) return std::nullopt;
  root->Context()->storeMinSizeEffective(root.get(), minSizeEffective(*root));
  if (watch) watch->Stop(populatingSubject);

  // Compute: every container from the root down.
  if (watch) watch->Start(computingSubject);
  layOut(*root, size, true);
  if (Cancelled()) {
    if (watch) watch->Cancel(computingSubject);
    return std::nullopt;
  }
  if (watch) watch->Stop(computingSubject);
  std::lock_guard lock(resultsLock);  // every helper has finished; taken to keep the list's rule simple
  return std::move(results);
}

bool LayoutPass::worthSharing(const ContainerLayoutItem& container, bool& mayShareBelow) const {
  // A helper that would wait in the queue behind another would only cost a hand-over.
  if (!helpers || !helpers->HasIdleWorker()) return false;
  // One child cannot be shared; its own children may be.
  if (container.Children().size() < 2) return false;
  const std::size_t items = container.ItemsBelow();
  if (items >= gauge->MinItems()) return true;
  if (items >= gauge->FloorItems()) gauge->Declined();
  mayShareBelow = false;
  return false;
}

void LayoutPass::shareClaims(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work) {
  ChildClaims claims(n);
  ShareMeter meter;
  auto helper = ForkedWork::offer(*helpers, [&claims, &work, &meter] {
    claims.forEachClaim([&work, &meter](std::size_t first, std::size_t last) {
      meter.helperClaim([&] { work(first, last); });
    });
  });
  meter.ownerClaimAll([&claims, &work](auto count) {
    claims.forEachClaim([&work, &count](std::size_t first, std::size_t last) {
      work(first, last);
      count();
    });
  });
  helper->join();
  if (!Cancelled()) gauge->Record(meter.paid());
}

// ---- populating the minimum cache ----

// Stores the minimums of everything below container, children before their container.
void LayoutPass::populate(ContainerLayoutItem& container, bool mayShare) {
  const std::size_t n = container.Children().size();
  if (mayShare && worthSharing(container, mayShare))
    shareClaims(n, [this, &container](std::size_t first, std::size_t last) {
      populateChildren(container, first, last, true);
    });
  else
    populateChildren(container, 0, n, mayShare);
}

// Stores the minimums of children [begin, end) of container and of everything below them.
void LayoutPass::populateChildren(ContainerLayoutItem& container, std::size_t begin, std::size_t end,
                                  bool mayShare) {
  const std::vector<std::unique_ptr<LayoutItem>>& children = container.Children();
  LayoutContext& context = *root->Context();
  for (std::size_t i = begin; i < end; ++i) {
    if (Cancelled()) return;
    LayoutItem& child = *children[i];
    if (ContainerLayoutItem* childContainer = child.AsContainer()) {
      populate(*childContainer, mayShare);
      if (Cancelled()) return;
    }
    context.storeMinSizeEffective(&child, minSizeEffective(child));
  }
}

// ---- computing the layout ----

// Lays the container out, records its result, then lays out its children.
void LayoutPass::layOut(ContainerLayoutItem& container, Size clientSize, bool mayShare) {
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

  if (mayShare && worthSharing(container, mayShare))
    shareClaims(placed.size(), [this, &placed](std::size_t first, std::size_t last) {
      layOutChildren(placed.data() + first, placed.data() + last, true);
    });
  else
    layOutChildren(placed.data(), placed.data() + placed.size(), mayShare);
}

// Gives the placed children [begin, end) their new sizes and lays out the child containers.
void LayoutPass::layOutChildren(const LayoutResultItem* begin, const LayoutResultItem* end, bool mayShare) {
  for (const LayoutResultItem* p = begin; p < end; ++p) {
    if (Cancelled()) return;
    p->Item->Geometry().Size = p->Bounds.Size();
    if (ContainerLayoutItem* child = p->Item->AsContainer()) layOut(*child, p->Bounds.Size(), mayShare);
  }
}

}  // namespace tessel
