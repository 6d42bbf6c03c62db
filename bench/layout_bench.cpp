// Benchmarks of the layout engine: the box distribution per item count, and
// whole passes over form-sized trees with a cold cache on 1 and 2 workers.
// The labelEdit cases are the workloads of bench/qt/qt_layout_bench.cpp,
// under the same names (scripts/bench-layout-vs-qt.sh pairs them).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "tessel/boxlayout.h"
#include "tessel/layoutpass.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

// The hints of widget i of the mixed row: growable, shrinkable, greedy, fixed, wrapped text.
testing::Hints mixedHints(int i) {
  testing::Hints h;
  switch (i % 5) {
    case 0:
      h = {.flags = HShrinkable | HGrowable | VGrowable, .min = Size{20, 20}};
      break;
    case 1:
      h = {.flags = HShrinkable, .ideal = Size{80, 23}, .min = Size{40, 23}};
      break;
    case 2:
      h = {.flags = HGrowable | HGreedy, .min = Size{10, 10}, .maxSize = {200, 0}};
      break;
    case 3:
      h = {.ideal = Size{60, 20}, .min = Size{60, 20}};
      break;
    default:
      h = {.flags = HGrowable, .min = Size{30, 10}, .hfwArea = 4000};
      break;
  }
  h.alignment = static_cast<Alignment2D>(i % 10);
  return h;
}

// A row of n widgets (margins 9, spacing 6), widget i with hintsFor(i).
struct Row {
  std::unique_ptr<boxLayoutItem> box;
  std::vector<LayoutItem*> items;

  template <typename HintsFor>
  Row(int n, HintsFor hintsFor)
      : box(testing::makeBox(testing::makeContext(), Orientation::Horizontal, 1, {9, 9, 9, 9}, 6)) {
    for (int i = 0; i < n; ++i)
      items.push_back(&testing::addWidget(*box, 2 + static_cast<WindowHandle>(i), hintsFor(i)));
    // A pass fills the minimum cache before any layout runs.
    for (LayoutItem* item : items) box->MinSizeEffectiveForChild(*item);
  }
  std::vector<LayoutResultItem> layOut(Rectangle bounds) const {
    return boxLayoutItems(*box, items, Orientation::Horizontal, box->alignment, bounds, box->margins96dpi,
                          box->spacing96dpi, {});
  }
};

// Time per item as a counter (the iteration's CPU time divided by n).
void countPerItem(benchmark::State& state, int n) {
  state.counters["per_item"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_boxLayoutItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Row row(n, mixedHints);
  const Rectangle bounds{0, 0, 60 * n, 40};
  for (auto _ : state) {
    auto results = row.layOut(bounds);
    benchmark::DoNotOptimize(results.data());
  }
  countPerItem(state, n);
}
BENCHMARK(BM_boxLayoutItems)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The row of bench/qt/qt_layout_bench.cpp: labels and line edits alternating,
// the row's width alternating between 150 and 170 pixels per widget.
void BM_labelEditRow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Row row(n, testing::labelEditHints);
  const Rectangle narrow{0, 0, 150 * n, 40}, wide{0, 0, 170 * n, 40};
  bool isWide = false;
  for (auto _ : state) {
    auto results = row.layOut(isWide ? wide : narrow);
    benchmark::DoNotOptimize(results.data());
    isWide = !isWide;
  }
  countPerItem(state, n);
}
BENCHMARK(BM_labelEditRow)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// CPU time of the whole process (all threads), in seconds.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Whole passes with a cold cache on range(0) workers, run as the form's
// performer runs them: on the calling thread, with range(0) - 1 helper
// threads. The tree is built (and dropped) outside the timing. The
// stopwatch splits the time into the two phases of a pass; cpu_us is what
// all threads used per pass.
template <typename MakeTree>
void runPasses(benchmark::State& state, MakeTree makeTree) {
  const auto workers = static_cast<unsigned>(state.range(0));
  const std::unique_ptr<WorkerPool> helpers = workers > 1 ? std::make_unique<WorkerPool>(workers - 1) : nullptr;
  ShareGauge gauge;  // kept over the passes, as the performer keeps it
  auto watch = std::make_shared<stopwatch>();
  double processCpu = 0;  // seconds used by all threads during the passes
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<ContainerLayoutItem> tree = makeTree();
    state.ResumeTiming();
    const double cpuBefore = processCpuSeconds();
    std::optional<std::vector<LayoutResult>> results;
    {
      LayoutPass pass(tree, tree->Geometry().ClientSize, helpers.get(), watch, &gauge);
      results = pass.Run();
    }
    processCpu += processCpuSeconds() - cpuBefore;
    benchmark::DoNotOptimize(results->data());
    state.PauseTiming();
    tree.reset();
    results.reset();
    state.ResumeTiming();
  }
  auto meanMicroseconds = [&](const char* subject) {
    const stopwatchStats stats = *watch->Stats(subject);
    return static_cast<double>(stats.total) / static_cast<double>(stats.count) / 1e3;
  };
  state.counters["populate_us"] = meanMicroseconds("layoutTree - populating min size cache");
  state.counters["compute_us"] = meanMicroseconds("layoutTree - computing layout");
  state.counters["cpu_us"] = processCpu * 1e6 / static_cast<double>(state.iterations());
}

// 100 rows of 10 widgets under a vertical root: 1,000 widgets in 101 containers.
void BM_layoutTree_form(benchmark::State& state) {
  runPasses(state, [] { return testing::formTree(100, 10, {1200, 4000}); });
}
BENCHMARK(BM_layoutTree_form)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 1,000 widgets with random hints (some wrapping text) in 100 randomly nested containers.
void BM_layoutTree_random(benchmark::State& state) {
  runPasses(state, [] { return testing::randomTree(42, 100, 1000, {1200, 4000}); });
}
BENCHMARK(BM_layoutTree_random)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The form of bench/qt/qt_layout_bench.cpp: 100 rows of 10 labels and line
// edits under a column, every box with margins 9 and spacing 6.
void BM_labelEditForm_cold(benchmark::State& state) {
  runPasses(state, [] { return testing::labelEditForm({1200, 4000}); });
}
BENCHMARK(BM_labelEditForm_cold)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- one worker against two, alternating ----

// Wall and CPU time (all threads) of one cold pass over a fresh tree.
struct PassTimes {
  double wallUs = 0;
  double cpuUs = 0;
};

template <typename MakeTree>
PassTimes timeOnePass(const MakeTree& makeTree, WorkerPool* helpers, ShareGauge* gauge) {
  std::shared_ptr<ContainerLayoutItem> tree = makeTree();
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::optional<std::vector<LayoutResult>> results;
  {
    LayoutPass pass(tree, tree->Geometry().ClientSize, helpers, nullptr, gauge);
    results = pass.Run();
  }
  const std::chrono::duration<double, std::micro> wall = std::chrono::steady_clock::now() - wallBefore;
  const double cpu = processCpuSeconds() - cpuBefore;
  benchmark::DoNotOptimize(results->data());
  return {wall.count(), cpu * 1e6};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration times one cold pass on one worker and one on two (a
// performer thread and one helper), in alternating order, so that both see
// the same load. Counters: the medians of both (wall and CPU time of all
// threads), and speedup = median one-worker wall time / median two-worker
// wall time (above 1: two workers are faster). The benchmark's own time is
// the two-worker pass. With range(0) = 1 the gauge is fixed at 128 items
// (every container with that many items below it is shared when the helper
// is idle, whatever the shares measure): what sharing itself does at each size.
template <typename MakeTree>
void BM_twoWorkersVsOne(benchmark::State& state, MakeTree makeTree) {
  WorkerPool helper(1);
  const bool forced = state.range(0) == 1;
  // Kept over the passes, as the performer keeps it.
  ShareGauge gauge(forced ? 128 : 256, forced ? 128 : 2048, forced ? 128 : std::size_t{1} << 22);
  std::vector<double> oneWall, twoWall, oneCpu, twoCpu;
  bool oneFirst = true;
  for (auto _ : state) {
    PassTimes one, two;
    if (oneFirst) {
      one = timeOnePass(makeTree, nullptr, nullptr);
      two = timeOnePass(makeTree, &helper, &gauge);
    } else {
      two = timeOnePass(makeTree, &helper, &gauge);
      one = timeOnePass(makeTree, nullptr, nullptr);
    }
    oneFirst = !oneFirst;
    oneWall.push_back(one.wallUs);
    twoWall.push_back(two.wallUs);
    oneCpu.push_back(one.cpuUs);
    twoCpu.push_back(two.cpuUs);
    state.SetIterationTime(two.wallUs / 1e6);
  }
  state.counters["one_us"] = median(oneWall);
  state.counters["two_us"] = median(twoWall);
  state.counters["one_cpu_us"] = median(oneCpu);
  state.counters["two_cpu_us"] = median(twoCpu);
  state.counters["speedup"] = median(oneWall) / median(twoWall);
  state.counters["share_items"] = static_cast<double>(gauge.MinItems());
}
// Arg 0: the gauge learns, as in the performer; arg 1: sharing forced at 128 items.
void learntAndForced(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, form, [] { return testing::formTree(100, 10, {1200, 4000}); })
    ->Apply(learntAndForced);
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, labelEditForm, [] { return testing::labelEditForm({1200, 4000}); })
    ->Apply(learntAndForced);
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, random, [] { return testing::randomTree(42, 100, 1000, {1200, 4000}); })
    ->Apply(learntAndForced);
// One row of 1,000 and of 10,000 widgets under the root.
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, row1000, [] { return testing::formTree(1, 1000, {60000, 100}); })
    ->Apply(learntAndForced);
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, row10000, [] { return testing::formTree(1, 10000, {600000, 100}); })
    ->Apply(learntAndForced);
// Ten times the forms and the random tree: 10,000 widgets.
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, form10x, [] { return testing::formTree(1000, 10, {1200, 40000}); })
    ->Apply(learntAndForced);
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, random10x, [] { return testing::randomTree(42, 1000, 10000, {1200, 40000}); })
    ->Apply(learntAndForced);
// A hundred times the form: 100,000 widgets, where a share is largest against its cost.
BENCHMARK_CAPTURE(BM_twoWorkersVsOne, form100x, [] { return testing::formTree(10000, 10, {1200, 400000}); })
    ->Apply(learntAndForced);

// ---- what handing work to an idle helper costs ----

// The owner hands an idle helper a task that notes when and on which core
// it starts, then works range(0) µs itself (spinning on the clock). Counters
// (medians where a time): submit_us, the owner's time in Submit (the
// wake-up system call); start_us, from the offer to the helper's start when
// it started during the owner's work; other_core and same_core, the share of
// hand-overs whose helper started during the owner's work on the other core
// or on the owner's own (it then ran instead of the owner); late, the share
// that had not started when the owner's work was done. Between hand-overs
// the owner works 200 µs alone, as between two passes.
void BM_helperHandOver(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto ownerWork = std::chrono::microseconds(state.range(0));
  WorkerPool helper(1);
  std::vector<double> submitUs, startUs;
  double otherCore = 0, sameCore = 0, late = 0;
  auto spin = [](Clock::duration d) {
    for (const Clock::time_point until = Clock::now() + d; Clock::now() < until;) {
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    spin(std::chrono::microseconds(200));
    state.ResumeTiming();
    std::atomic<bool> started{false};
    std::atomic<int> helperCore{-1};
    Clock::time_point helperStart;
    const int ownerCore = sched_getcpu();
    const Clock::time_point offered = Clock::now();
    helper.Submit([&] {
      helperStart = Clock::now();
      helperCore.store(sched_getcpu(), std::memory_order_relaxed);
      started.store(true, std::memory_order_release);
    });
    const Clock::time_point submitted = Clock::now();
    spin(ownerWork - (submitted - offered));
    const bool startedInTime = started.load(std::memory_order_acquire);
    while (!started.load(std::memory_order_acquire)) {
    }
    submitUs.push_back(std::chrono::duration<double, std::micro>(submitted - offered).count());
    if (!startedInTime) {
      ++late;
    } else {
      startUs.push_back(std::chrono::duration<double, std::micro>(helperStart - offered).count());
      ++(helperCore.load(std::memory_order_relaxed) == ownerCore ? sameCore : otherCore);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["submit_us"] = median(submitUs);
  state.counters["start_us"] = startUs.empty() ? 0 : median(startUs);
  state.counters["other_core"] = otherCore / n;
  state.counters["same_core"] = sameCore / n;
  state.counters["late"] = late / n;
}
BENCHMARK(BM_helperHandOver)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel

// glibc hands freed memory above 128 KB back to the system and maps it
// again on the next allocation, so a loop that allocates and frees the same
// large working lists would mostly measure page faults, which a long-running
// program's warm heap does not pay. Unless TESSEL_BENCH_DEFAULT_MALLOC is
// set, the benchmarks keep freed memory in the process.
int main(int argc, char** argv) {
  if (!std::getenv("TESSEL_BENCH_DEFAULT_MALLOC")) {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
