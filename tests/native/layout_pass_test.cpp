// One layout pass: the cache it fills first, the sizes it writes, its
// cancellation at container boundaries and its instrumentation.
#include <gtest/gtest.h>

#include <thread>

#include "tessel/layoutpass.h"
#include "tessel/sharegauge.h"
#include "tessel/splitterlayout.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

// Visits every item below (and including) item.
template <typename Visit>
void forEachItem(LayoutItem& item, Visit&& visit) {
  // The item is visited before its children, so every visit reaches each container before anything
  // below it.
  visit(item);
  if (ContainerLayoutItem* container = item.AsContainer())
    for (const auto& child : container->Children()) forEachItem(*child, visit);
}

TEST(LayoutPass, FillsTheMinimumCacheAndWritesTheNewSizes) {
  // The minimums at snapshot time, from an identical tree: a container's
  // minimum depends on its client size, which the pass changes.
  std::map<WindowHandle, Size> snapshotMinimums;
  // Built from the same arguments as the tree laid out below, so the handles match. The minimums
  // are taken before any pass has changed its client sizes.
  forEachItem(*testing::randomTree(3, 10, 50, {500, 400}),
              [&](LayoutItem& item) { snapshotMinimums[item.Handle()] = minSizeEffective(item); });

  // Two workers let the pass fill the cache and lay out containers on separate threads.
  WorkerPool pool(2);
  auto tree = testing::randomTree(3, 10, 50, {500, 400});
  const auto results = testing::runPass(tree, pool);
  int items = 0;
  forEachItem(*tree, [&](LayoutItem& item) {
    ++items;
    // Every item, containers included, must have been cached with the minimum it had before the
    // pass.
    EXPECT_EQ(tree->Context()->cachedMinSizeEffective(&item), snapshotMinimums.at(item.Handle()));
  });
  // The count shows that the visit reached every item of the tree.
  EXPECT_EQ(items, 60);

  std::map<WindowHandle, Rectangle> bounds;
  // Flattens the results of every container into one map from window handle to bounds.
  for (const LayoutResult& r : results)
    for (const LayoutResultWindow& w : r.items) bounds[w.Handle] = w.Bounds;
  forEachItem(*tree, [&](LayoutItem& item) {
    auto it = bounds.find(item.Handle());
    // An item that no result places, such as the root, is skipped.
    if (it == bounds.end()) return;
    EXPECT_EQ(item.Geometry().Size, it->second.Size());
    if (item.AsContainer()) {
      // A container's client area is set to the whole of its new bounds.
      EXPECT_EQ(item.Geometry().ClientSize, it->second.Size());
    }
  });
  // The root's client size is the size the pass was asked for.
  EXPECT_EQ(tree->geometry.ClientSize, (Size{500, 400}));
}

// The gate stops the pass inside the root's layout, so the pass can be cancelled while work is
// still queued below the root.
TEST(LayoutPass, CancelledPassStopsAtTheNextContainerAndDeliversNothing) {
  auto gate = std::make_shared<testing::Gate>();
  auto root = testing::gatedFormTree(gate, 3, 4, {300, 200});
  auto* firstRow = root->children[0]->AsContainer();
  auto watch = std::make_shared<stopwatch>();
  std::atomic<bool> delivered{false};
  {
    WorkerPool pool(2);
    auto pass = layoutTree(root, {300, 200}, pool, watch, [&](std::vector<LayoutResult>) { delivered = true; });
    // Wait until the pass has reached the root before cancelling it.
    ASSERT_TRUE(gate->waitForArrivals(1));
    pass->Cancel();
    // The held root layout finishes after the cancel. No container below it may start.
    gate->openGate();
  }  // the pool runs what is left and joins
  EXPECT_FALSE(delivered);
  // The root was laid out exactly once and no row was reached, because the cancel is honoured at
  // the next container.
  EXPECT_EQ(root->calls, 1);
  EXPECT_EQ(firstRow->Geometry().ClientSize, (Size{})) << "no row was laid out";
  // The cache-filling phase finished before the cancel and is counted. The layout phase was
  // cancelled and is not.
  EXPECT_EQ(watch->Stats("layoutTree - populating min size cache")->count, 1);
  EXPECT_EQ(watch->Stats("layoutTree - computing layout")->count, 0) << "a cancelled pass is not counted";
}

// formTree(5, 4) gives the root and 5 rows. The root's result must come first, and it places its 5
// rows.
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

// A horizontal or vertical splitter item over shared records: widget,
// handle, then `inner` (another splitter) or a second widget.
std::unique_ptr<splitterContainerLayoutItem> splitterItem(std::shared_ptr<LayoutContext> ctx, Orientation o,
                                                          std::shared_ptr<splitterRecords> records, WindowHandle h,
                                                          std::unique_ptr<LayoutItem> inner) {
  // Both splitters get a 5 px handle and reserve 5 px from their regular items to match it.
  auto splitter = std::make_unique<splitterContainerLayoutItem>(ctx, o, std::move(records));
  splitter->handle = h;
  splitter->handleWidth96dpi = 5;
  splitter->spaceUnavailableToRegularItems = 5;
  // resetNeeded is set on each one.
  splitter->resetNeeded = true;
  // First widget h + 1, then the handle, then either the nested splitter or widget h + 2.
  testing::addWidget(*splitter, h + 1,
                     {.flags = HShrinkable | HGrowable | VShrinkable | VGrowable, .min = Size{10, 10}});
  splitter->AddChild(std::make_unique<splitterHandleLayoutItem>(ctx, o, 5));
  if (inner)
    splitter->AddChild(std::move(inner));
  else
    testing::addWidget(*splitter, h + 2,
                       {.flags = HShrinkable | HGrowable | VShrinkable | VGrowable, .min = Size{10, 10}});
  return splitter;
}

TEST(LayoutPass, SplittersNestedEitherWayInConcurrentPassesShareTheirRecordsSafely) {
  // The same two splitters, nested one way in one tree and the other way in
  // the next (a reparenting between two passes), laid out concurrently while
  // the UI thread drags and resizes.
  testing::Watchdog watchdog(std::chrono::seconds(120));
  // Each record set is shared by both trees, so two concurrent passes read and write the same
  // records.
  auto outerRecords = std::make_shared<splitterRecords>(), innerRecords = std::make_shared<splitterRecords>();
  // Splitter 20 is a child of splitter 10 in one tree, so it is listed as one of splitter 10's
  // widgets.
  for (WindowHandle widget : {11, 12, 20}) outerRecords->insert(widget);  // splitter 10's widgets in either tree
  for (WindowHandle widget : {21, 22, 10}) innerRecords->insert(widget);  // splitter 20's
  WorkerPool pool(3);
  // Each round builds new contexts and trees, so only the records carry state from one round to
  // the next.
  for (int round = 0; round < 200; ++round) {
    auto ctxA = testing::makeContext(), ctxB = testing::makeContext();
    std::shared_ptr<ContainerLayoutItem> a =
        splitterItem(ctxA, Orientation::Horizontal, outerRecords, 10,
                     splitterItem(ctxA, Orientation::Vertical, innerRecords, 20, nullptr));
    std::shared_ptr<ContainerLayoutItem> b =
        splitterItem(ctxB, Orientation::Vertical, innerRecords, 20,
                     splitterItem(ctxB, Orientation::Horizontal, outerRecords, 10, nullptr));
    std::promise<void> doneA, doneB;
    // Both passes run on the same pool at once; the size changes every round so each pass computes
    // something new.
    layoutTree(a, {400 + round, 300}, pool, nullptr, [&](std::vector<LayoutResult>) { doneA.set_value(); });
    layoutTree(b, {300, 400 + round}, pool, nullptr, [&](std::vector<LayoutResult>) { doneB.set_value(); });
    // The UI-thread changes run while both passes may still be using the records.
    outerRecords->setExplicitSize(11, 100 + round % 50);
    innerRecords->forgetExplicitSizes();
    EXPECT_TRUE(innerRecords->wasVisible(21));
    // Both callbacks capture this round's promises by reference, so the round must wait for them
    // before the promises go out of scope.
    doneA.get_future().wait();
    doneB.get_future().wait();
  }
  const auto widget = outerRecords->record(11);
  ASSERT_TRUE(widget);
  EXPECT_GT(widget->size, 0);
}

TEST(WorkerPool, RunsTasksSubmittedByTasksBeforeItStops) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    EXPECT_EQ(pool.Size(), 2u);
    for (int i = 0; i < 50; ++i)
      pool.Submit([&] {
        ++ran;
        // Each task submits a second task. The pool must run these too before its destructor
        // returns, giving 50 × 2 = 100.
        pool.Submit([&] { ++ran; });
      });
  }
  EXPECT_EQ(ran, 100);
  // By default one worker per hardware thread, and one when the machine does not say.
  const unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0; the pool then falls back to one worker.
  EXPECT_EQ(WorkerPool().Size(), hardware == 0 ? 1u : hardware);
}

// What the gauge asks for after a sequence of outcomes: 'p' a share paid,
// 'l' one did not, 'd' a container was declined (not shared).
TEST(ShareGauge, SharesThatPaidLowerTheSizeThoseThatDidNotRaiseItAndDeclinesEaseItBack) {
  // Each case starts a gauge at (floor, start, ceiling), applies its outcomes in order and checks
  // MinItems at the end.
  struct Case {
    const char* name;
    std::size_t floor, start, ceiling;
    std::string outcomes;
    std::size_t expected;
  };
  const std::string declines64(64, 'd'), declines128(128, 'd');
  // A paid share lowers the size by a quarter (2048 → 1536) and a loss doubles it (2048 → 4096),
  // within floor and ceiling. After one loss, 64 declines ease it by a quarter (4096 → 3072).
  // After two losses 128 are needed (8192 → 6144). A paid share resets the run of losses, so 64
  // are enough again (8192 → 6144 → 4608). Easing does not go below the start: 4096 → 3072 → 2304,
  // then 1728 is held at 2048.
  const Case cases[] = {
      {"untouched", 256, 2048, 1 << 22, "", 2048},
      {"one paid", 256, 2048, 1 << 22, "p", 1536},
      {"paid down to the floor", 256, 2048, 1 << 22, "pppppppppppp", 256},
      {"one loss", 256, 2048, 1 << 22, "l", 4096},
      {"losses up to the ceiling", 256, 2048, 8192, "llll", 8192},
      {"declines never go below the start", 256, 2048, 1 << 22, declines128, 2048},
      {"64 declines after one loss ease a quarter", 256, 2048, 1 << 22, "l" + declines64, 3072},
      {"63 declines are not enough", 256, 2048, 1 << 22, "l" + declines64.substr(1), 4096},
      {"two losses in a row need 128", 256, 2048, 1 << 22, "ll" + declines64 + declines64, 6144},
      {"a paid share forgets the losses", 256, 2048, 1 << 22, "llp" + declines64, 4608},
      {"easing stops at the start", 256, 2048, 1 << 22, "l" + declines64 + declines64 + declines64, 2048},
      {"a fixed gauge never moves", 128, 128, 128, "pllld" + declines128, 128},
  };
  for (const Case& c : cases) {
    // Every case starts from a new gauge, so no outcome carries over.
    ShareGauge gauge(c.floor, c.start, c.ceiling);
    for (char outcome : c.outcomes) {
      if (outcome == 'd')
        gauge.Declined();
      else
        gauge.Record(outcome == 'p');
    }
    EXPECT_EQ(gauge.MinItems(), c.expected) << c.name;
    // The floor stays the same whatever the outcomes.
    EXPECT_EQ(gauge.FloorItems(), c.floor) << c.name;
  }
}

TEST(Stopwatch, StatisticsOfStartStopAndCancel) {
  // The clock is injected and only moves when the test advances t, so every duration is exact.
  auto t = stopwatch::Clock::time_point(std::chrono::seconds(100));
  stopwatch watch([&] { return t; });
  // Stopping a name that was never started returns zero and records no statistics.
  EXPECT_EQ(watch.Stop("never started").count(), 0);
  EXPECT_FALSE(watch.Stats("never started"));

  const std::chrono::nanoseconds steps[] = {std::chrono::microseconds(30), std::chrono::microseconds(10),
                                            std::chrono::microseconds(50)};
  for (auto step : steps) {
    // Start returns the clock's current time.
    EXPECT_EQ(watch.Start("pass"), t);
    t += step;
    EXPECT_EQ(watch.Stop("pass"), step);
  }
  // After a Stop the name is no longer running, so a second Stop returns zero.
  EXPECT_EQ(watch.Stop("pass").count(), 0) << "not running any more";
  watch.Start("pass");
  t += std::chrono::seconds(1);
  // Cancel discards the running interval, so the 1 s here adds nothing to the statistics.
  watch.Cancel("pass");
  EXPECT_EQ(watch.Stop("pass").count(), 0);

  const stopwatchStats stats = *watch.Stats("pass");
  // The statistics are in nanoseconds: 10 µs is 10'000 and the total 30 + 10 + 50 = 90 µs. The
  // report shows the mean as 90 / 3 = 30 µs.
  EXPECT_EQ(stats.count, 3);
  EXPECT_EQ(stats.min, 10'000);
  EXPECT_EQ(stats.max, 50'000);
  EXPECT_EQ(stats.total, 90'000);
  EXPECT_EQ(watch.Report(), "pass: count 3, min 10.0 µs, max 50.0 µs, mean 30.0 µs, total 90.0 µs\n");
}

}  // namespace
}  // namespace tessel
