// Benchmarks of the layout engine: the box distribution per item count, and
// whole passes over a form-sized tree with a cold cache on 1 and 2 workers.
#include <benchmark/benchmark.h>

#include "tessel/boxlayout.h"
#include "tessel/layoutpass.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

// A row of n widgets of every kind: growable, shrinkable, greedy, fixed, wrapped text.
struct Row {
  std::unique_ptr<boxLayoutItem> box;
  std::vector<LayoutItem*> items;

  explicit Row(int n) : box(testing::makeBox(testing::makeContext(), Orientation::Horizontal, 1, {9, 9, 9, 9}, 6)) {
    for (int i = 0; i < n; ++i) {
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
      items.push_back(&testing::addWidget(*box, 2 + static_cast<WindowHandle>(i), h));
    }
    // A pass fills the minimum cache before any layout runs.
    for (LayoutItem* item : items) box->MinSizeEffectiveForChild(*item);
  }
};

void BM_boxLayoutItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Row row(n);
  const Rectangle bounds{0, 0, 60 * n, 40};
  for (auto _ : state) {
    auto results = boxLayoutItems(*row.box, row.items, Orientation::Horizontal, Alignment2D::AlignDefault, bounds,
                                  row.box->margins96dpi, row.box->spacing96dpi, {});
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["per_item"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_boxLayoutItems)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Whole passes with a cold cache on range(0) workers; the tree is built
// (and dropped) outside the timing. The stopwatch splits the time into the
// two phases of a pass.
template <typename MakeTree>
void runPasses(benchmark::State& state, MakeTree makeTree) {
  WorkerPool pool(static_cast<unsigned>(state.range(0)));
  auto watch = std::make_shared<stopwatch>();
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = makeTree();
    state.ResumeTiming();
    auto results = testing::runPass(tree, pool, watch);
    benchmark::DoNotOptimize(results.data());
    state.PauseTiming();
    tree.reset();
    results.clear();
    state.ResumeTiming();
  }
  auto meanMicroseconds = [&](const char* subject) {
    const stopwatchStats stats = *watch->Stats(subject);
    return static_cast<double>(stats.total) / static_cast<double>(stats.count) / 1e3;
  };
  state.counters["populate_us"] = meanMicroseconds("layoutTree - populating min size cache");
  state.counters["compute_us"] = meanMicroseconds("layoutTree - computing layout");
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

}  // namespace
}  // namespace tessel

BENCHMARK_MAIN();
