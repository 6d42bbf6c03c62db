// The layout performer against a double of the form's side: bursts of roots,
// quitting during a pass, the sizing-loop path and a long randomized run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "tessel/fault.h"
#include "tessel/layoutperformer.h"
#include "tests/native/layout_fixtures.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;
using Results = std::vector<LayoutResult>;

constexpr WindowHandle formHandle = 77;

// The form's window group as the performer sees it: keeps the latest result
// per form, like the group's map of pending results.
class FakeWindowGroup {
 public:
  void synchronizeLayout(formLayoutResult result) {
    std::lock_guard lock(mutex);
    pending = std::move(result);
    ++deliveries;
    changed.notify_all();
  }
  // Waits up to `timeout` for a pending result and takes it.
  std::optional<formLayoutResult> takePending(std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, timeout, [this] { return pending.has_value(); })) return std::nullopt;
    std::optional<formLayoutResult> taken = std::move(pending);
    pending.reset();
    return taken;
  }
  int deliveryCount() {
    std::lock_guard lock(mutex);
    return deliveries;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<formLayoutResult> pending;
  int deliveries = 0;
};

// A performer wired to a window-group double.
struct PerformerFixture {
  FakeWindowGroup group;
  std::optional<LayoutPerformer> performer{
      std::in_place, formHandle, [this](formLayoutResult r) { group.synchronizeLayout(std::move(r)); }, 2};
  // Ends the performer, joining its thread and pool: every delivery it would
  // ever make has been made, so a count checked afterwards cannot grow.
  void finish() { performer.reset(); }
};

// The results a pass over the tree built by `make` gives, computed on a pool of its own.
template <typename Make>
auto expectedFor(Make&& make) {
  WorkerPool reference(1);
  return testing::byContainer(testing::runPass(make(), reference));
}

TEST(LayoutPerformer, DeliversAPassThroughTheWindowGroup) {
  PerformerFixture f;
  auto watch = std::make_shared<stopwatch>();
  ASSERT_TRUE(f.performer->UpdateStopwatch(watch));
  ASSERT_TRUE(f.performer->PerformLayout(testing::formTree(4, 3, {300, 200})));
  auto delivered = f.group.takePending();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->form, formHandle);
  EXPECT_EQ(delivered->stopwatch, watch);
  EXPECT_EQ(testing::byContainer(delivered->results), expectedFor([] { return testing::formTree(4, 3, {300, 200}); }));
  EXPECT_TRUE(testing::containersBeforeDescendants(delivered->results, 1));
  EXPECT_EQ(watch->Stats("layoutTree - computing layout")->count, 1);
}

TEST(LayoutPerformer, ABurstOfRootsDeliversOnlyTheLastPass) {
  PerformerFixture f;
  auto gate = std::make_shared<testing::Gate>();
  std::vector<std::shared_ptr<testing::GatedBox>> roots;
  for (int i = 0; i < 10; ++i) {
    roots.push_back(testing::gatedFormTree(gate, 3, 3, {200 + 10 * i, 100}));
    ASSERT_TRUE(f.performer->PerformLayout(roots.back()));
    if (i == 0) {
      ASSERT_TRUE(gate->waitForArrivals(1));  // the first pass is held inside its root
    }
  }
  gate->openGate();
  auto delivered = f.group.takePending();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(testing::byContainer(delivered->results), expectedFor([] { return testing::formTree(3, 3, {290, 100}); }));
  f.finish();
  EXPECT_EQ(f.group.deliveryCount(), 1) << "superseded passes deliver nothing";
  int laidOutRoots = 0;
  for (auto& root : roots) laidOutRoots += root->calls;
  EXPECT_LE(laidOutRoots, 3) << "superseded passes stop before their root unless already inside it";
}

TEST(LayoutPerformer, QuitDuringAPassAbandonsItAndClosesEveryHandOver) {
  FakeWindowGroup group;
  auto gate = std::make_shared<testing::Gate>();
  {
    LayoutPerformer performer(
        formHandle, [&](formLayoutResult r) { group.synchronizeLayout(std::move(r)); }, 2);
    ASSERT_TRUE(performer.PerformLayout(testing::gatedFormTree(gate, 2, 2, {100, 100})));
    ASSERT_TRUE(gate->waitForArrivals(1));
    performer.Quit();  // returns while the pass is still held
    EXPECT_FALSE(performer.PerformLayout(testing::formTree(1, 1, {10, 10})));
    EXPECT_FALSE(performer.SetInSizeLoop(true));
    EXPECT_FALSE(performer.UpdateStopwatch(nullptr));
    EXPECT_FALSE(performer.TakeLayoutResults());
    performer.Quit();  // a second quit is harmless
    gate->openGate();
  }
  EXPECT_EQ(group.deliveryCount(), 0);
}

TEST(LayoutPerformer, ANullRootIsAProgrammingError) {
  PerformerFixture f;
  EXPECT_THROW(f.performer->PerformLayout(nullptr), Fault);
}

TEST(LayoutPerformer, TakingResultsOutsideASizingLoopOrWithoutAPassReturnsAtOnce) {
  PerformerFixture f;
  EXPECT_FALSE(f.performer->TakeLayoutResults()) << "not in a sizing loop";
  ASSERT_TRUE(f.performer->SetInSizeLoop(true));
  EXPECT_FALSE(f.performer->TakeLayoutResults()) << "no pass running";
}

// Waits up to 10 s until the performer offers a finished pass's results in the sizing loop.
bool waitUntilOffered(LayoutPerformer& performer) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!performer.HasOfferedResults()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(LayoutPerformer, SizingLoopAnswersEachRootAndSupersedesAPassFromBeforeTheLoop) {
  // A pass starts before the loop and ends inside it: either its results were
  // offered before the first root of the loop (which withdraws them), or the
  // root comes while it still runs (which cancels it). Each order is made so.
  for (const bool offeredFirst : {true, false}) {
    SCOPED_TRACE(offeredFirst ? "results offered before the root" : "root during the pass");
    PerformerFixture f;
    auto gate = std::make_shared<testing::Gate>();
    ASSERT_TRUE(f.performer->PerformLayout(testing::gatedFormTree(gate, 3, 3, {100, 100})));
    ASSERT_TRUE(gate->waitForArrivals(1));
    ASSERT_TRUE(f.performer->SetInSizeLoop(true));

    const auto clientAt = [](int step) { return Size{100 + 20 * step, 100 + 10 * step}; };
    std::optional<Results> first;
    if (offeredFirst) {
      gate->openGate();
      ASSERT_TRUE(waitUntilOffered(*f.performer));
      // The root's own pass is held, so that only a withdrawal can empty the slot.
      auto nextGate = std::make_shared<testing::Gate>();
      ASSERT_TRUE(f.performer->PerformLayout(testing::gatedFormTree(nextGate, 3, 3, clientAt(1))));
      ASSERT_TRUE(nextGate->waitForArrivals(1));
      EXPECT_FALSE(f.performer->HasOfferedResults()) << "the new root withdraws the older pass's results";
      nextGate->openGate();
      first = f.performer->TakeLayoutResults();
    } else {
      ASSERT_TRUE(f.performer->PerformLayout(testing::formTree(3, 3, clientAt(1))));
      gate->openGate();
      first = f.performer->TakeLayoutResults();
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(testing::byContainer(*first), expectedFor([&] { return testing::formTree(3, 3, clientAt(1)); }));

    for (int step = 2; step <= 5; ++step) {
      auto results = f.performer->PerformLayoutInSizeLoop(testing::formTree(3, 3, clientAt(step)));
      ASSERT_TRUE(results) << "step " << step;
      EXPECT_EQ(testing::byContainer(*results), expectedFor([&] { return testing::formTree(3, 3, clientAt(step)); }))
          << "step " << step;
    }
    EXPECT_FALSE(f.performer->HasOfferedResults()) << "every offer was taken or withdrawn";
    EXPECT_EQ(f.group.deliveryCount(), 0) << "inside the loop nothing goes through the window group";

    ASSERT_TRUE(f.performer->SetInSizeLoop(false));
    ASSERT_TRUE(f.performer->PerformLayout(testing::formTree(3, 3, {500, 500})));
    auto delivered = f.group.takePending();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(testing::byContainer(delivered->results), expectedFor([] { return testing::formTree(3, 3, {500, 500}); }));
    f.finish();
    EXPECT_EQ(f.group.deliveryCount(), 1) << "only the pass after the loop went through the window group";
  }
}

TEST(LayoutPerformer, LeavingTheLoopSendsUnclaimedResultsThroughTheWindowGroup) {
  PerformerFixture f;
  auto gate = std::make_shared<testing::Gate>();
  ASSERT_TRUE(f.performer->PerformLayout(testing::gatedFormTree(gate, 2, 2, {150, 100})));
  ASSERT_TRUE(gate->waitForArrivals(1));
  ASSERT_TRUE(f.performer->SetInSizeLoop(true));
  gate->openGate();
  ASSERT_TRUE(waitUntilOffered(*f.performer));
  EXPECT_EQ(f.group.deliveryCount(), 0) << "offered in the loop, not delivered";
  ASSERT_TRUE(f.performer->SetInSizeLoop(false));
  EXPECT_FALSE(f.performer->HasOfferedResults());
  auto delivered = f.group.takePending();
  ASSERT_TRUE(delivered) << "the pass that finished in the loop is not lost";
  EXPECT_EQ(testing::byContainer(delivered->results), expectedFor([] { return testing::formTree(2, 2, {150, 100}); }));
}

TEST(LayoutPerformer, RandomizedRunNeverDeadlocksAndAnswersWithTheLatestTree) {
  testing::Watchdog watchdog(120s);
  PerformerFixture f;
  std::mt19937_64 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto makeTree = [](std::uint64_t seed) {
    return testing::randomTree(
        seed, 2 + static_cast<int>(seed % 9), 10 + static_cast<int>(seed % 50),
        {static_cast<std::int64_t>(100 + seed % 700), static_cast<std::int64_t>(80 + seed % 500)});
  };
  WorkerPool reference(1);
  bool inLoop = false;
  int loopAnswers = 0;
  for (std::uint64_t step = 1; step <= 400; ++step) {
    const int action = pick(0, 99);
    if (action < 10) {
      inLoop = !inLoop;
      ASSERT_TRUE(f.performer->SetInSizeLoop(inLoop));
    } else if (action < 14) {
      ASSERT_TRUE(f.performer->UpdateStopwatch(pick(0, 1) ? std::make_shared<stopwatch>() : nullptr));
    } else if (inLoop) {
      auto results = f.performer->PerformLayoutInSizeLoop(makeTree(step));
      ASSERT_TRUE(results) << "step " << step;
      ASSERT_EQ(testing::byContainer(*results), testing::byContainer(testing::runPass(makeTree(step), reference)))
          << "step " << step;
      ++loopAnswers;
    } else {
      ASSERT_TRUE(f.performer->PerformLayout(makeTree(step)));
    }
    if (pick(0, 3) == 0) std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 300)));
  }
  EXPECT_GT(loopAnswers, 50);

  ASSERT_TRUE(f.performer->SetInSizeLoop(false));
  ASSERT_TRUE(f.performer->PerformLayout(makeTree(1000)));
  // Results of older passes may still be pending; the last tree's must follow.
  const auto expected = testing::byContainer(testing::runPass(makeTree(1000), reference));
  for (;;) {
    auto pending = f.group.takePending();
    ASSERT_TRUE(pending) << "the last tree was never answered";
    if (testing::byContainer(pending->results) == expected) break;
  }
  f.performer->Quit();
}

}  // namespace
}  // namespace tessel
