// One layout pass: the cache it fills first, the sizes it writes, its
// cancellation at container boundaries and its instrumentation.
#include <gtest/gtest.h>

#include "tessel/layoutpass.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

// Visits every item below (and including) item.
template <typename Visit>
void forEachItem(LayoutItem& item, Visit&& visit) {
  visit(item);
  if (ContainerLayoutItem* container = item.AsContainer())
    for (const auto& child : container->Children()) forEachItem(*child, visit);
}

TEST(LayoutPass, FillsTheMinimumCacheAndWritesTheNewSizes) {
  // The minimums at snapshot time, from an identical tree: a container's
  // minimum depends on its client size, which the pass changes.
  std::map<WindowHandle, Size> snapshotMinimums;
  forEachItem(*testing::randomTree(3, 10, 50, {500, 400}),
              [&](LayoutItem& item) { snapshotMinimums[item.Handle()] = minSizeEffective(item); });

  WorkerPool pool(2);
  auto tree = testing::randomTree(3, 10, 50, {500, 400});
  const auto results = testing::runPass(tree, pool);
  int items = 0;
  forEachItem(*tree, [&](LayoutItem& item) {
    ++items;
    EXPECT_EQ(tree->Context()->cachedMinSizeEffective(&item), snapshotMinimums.at(item.Handle()));
  });
  EXPECT_EQ(items, 60);

  std::map<WindowHandle, Rectangle> bounds;
  for (const LayoutResult& r : results)
    for (const LayoutResultWindow& w : r.items) bounds[w.Handle] = w.Bounds;
  forEachItem(*tree, [&](LayoutItem& item) {
    auto it = bounds.find(item.Handle());
    if (it == bounds.end()) return;
    EXPECT_EQ(item.Geometry().Size, it->second.Size());
    if (item.AsContainer()) {
      EXPECT_EQ(item.Geometry().ClientSize, it->second.Size());
    }
  });
  EXPECT_EQ(tree->geometry.ClientSize, (Size{500, 400}));
}

TEST(LayoutPass, CancelledPassStopsAtTheNextContainerAndDeliversNothing) {
  auto gate = std::make_shared<testing::Gate>();
  auto root = testing::gatedFormTree(gate, 3, 4, {300, 200});
  auto* firstRow = root->children[0]->AsContainer();
  auto watch = std::make_shared<stopwatch>();
  std::atomic<bool> delivered{false};
  {
    WorkerPool pool(2);
    auto pass = layoutTree(root, {300, 200}, pool, watch, [&](std::vector<LayoutResult>) { delivered = true; });
    ASSERT_TRUE(gate->waitForArrivals(1));
    pass->Cancel();
    gate->openGate();
  }  // the pool runs what is left and joins
  EXPECT_FALSE(delivered);
  EXPECT_EQ(root->calls, 1);
  EXPECT_EQ(firstRow->Geometry().ClientSize, (Size{})) << "no row was laid out";
  EXPECT_EQ(watch->Stats("layoutTree - populating min size cache")->count, 1);
  EXPECT_EQ(watch->Stats("layoutTree - computing layout")->count, 0) << "a cancelled pass is not counted";
}

TEST(LayoutPass, FinishedPassIsTimedAndRootResultComesFirst) {
  WorkerPool pool(2);
  auto watch = std::make_shared<stopwatch>();
  const auto results = testing::runPass(testing::formTree(5, 4, {400, 300}), pool, watch);
  ASSERT_EQ(results.size(), 6u);
  EXPECT_EQ(results.front().container, 1u);
  EXPECT_EQ(results.front().items.size(), 5u);
  EXPECT_EQ(watch->Stats("layoutTree - computing layout")->count, 1);
  EXPECT_EQ(watch->Stats("layoutTree - populating min size cache")->count, 1);
}

TEST(WorkerPool, RunsTasksSubmittedByTasksBeforeItStops) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    EXPECT_EQ(pool.Size(), 2u);
    for (int i = 0; i < 50; ++i)
      pool.Submit([&] {
        ++ran;
        pool.Submit([&] { ++ran; });
      });
  }
  EXPECT_EQ(ran, 100);
  EXPECT_GE(WorkerPool().Size(), 1u) << "sized to the machine by default";
}

TEST(Stopwatch, StatisticsOfStartStopAndCancel) {
  auto t = stopwatch::Clock::time_point(std::chrono::seconds(100));
  stopwatch watch([&] { return t; });
  EXPECT_EQ(watch.Stop("never started").count(), 0);
  EXPECT_FALSE(watch.Stats("never started"));

  const std::chrono::nanoseconds steps[] = {std::chrono::microseconds(30), std::chrono::microseconds(10),
                                            std::chrono::microseconds(50)};
  for (auto step : steps) {
    EXPECT_EQ(watch.Start("pass"), t);
    t += step;
    EXPECT_EQ(watch.Stop("pass"), step);
  }
  EXPECT_EQ(watch.Stop("pass").count(), 0) << "not running any more";
  watch.Start("pass");
  t += std::chrono::seconds(1);
  watch.Cancel("pass");
  EXPECT_EQ(watch.Stop("pass").count(), 0);

  const stopwatchStats stats = *watch.Stats("pass");
  EXPECT_EQ(stats.count, 3);
  EXPECT_EQ(stats.min, 10'000);
  EXPECT_EQ(stats.max, 50'000);
  EXPECT_EQ(stats.total, 90'000);
  EXPECT_EQ(watch.Report(), "pass: count 3, min 10.0 µs, max 50.0 µs, mean 30.0 µs, total 90.0 µs\n");
}

}  // namespace
}  // namespace tessel
