// Test doubles and builders for layout tests and benchmarks: widget items
// with fixed hints, box containers, random trees and a way to run a pass to
// completion.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tessel/boxlayout.h"
#include "tessel/layoutitem.h"
#include "tessel/layoutpass.h"
#include "tessel/layoutresult.h"
#include "tessel/workerpool.h"

namespace tessel::testing {

// What a fake widget answers to size questions; absent capabilities stay absent.
struct Hints {
  LayoutFlags flags = 0;
  std::optional<Size> ideal;
  std::optional<Size> min;
  std::optional<std::int64_t> hfwArea;  // height-for-width: height = ceil(area / width)
  Size maxSize;                         // the geometry's maximum (0: none)
  Size geometryMin;                     // the geometry's minimum
  Alignment2D alignment = Alignment2D::AlignDefault;
  bool visible = true;
  bool consumeSpaceWhenInvisible = false;
};

// A widget's item with fixed hints.
class FakeItem : public LayoutItemBase, public IdealSizer, public MinSizer, public HeightForWidther {
 public:
  FakeItem(std::shared_ptr<LayoutContext> ctx, WindowHandle h, Hints hints)
      : LayoutItemBase(std::move(ctx)), hints(hints) {
    handle = h;
    visible = hints.visible;
    geometry.MaxSize = hints.maxSize;
    geometry.MinSize = hints.geometryMin;
    geometry.Alignment = hints.alignment;
    geometry.ConsumingSpaceWhenInvisible = hints.consumeSpaceWhenInvisible;
  }

  tessel::LayoutFlags LayoutFlags() const override { return hints.flags; }
  Size IdealSize() const override { return *hints.ideal; }
  Size MinSize() const override { return *hints.min; }
  bool HasHeightForWidth() const override { return hints.hfwArea.has_value(); }
  std::int64_t HeightForWidth(std::int64_t width) const override {
    const std::int64_t w = std::max<std::int64_t>(width, 1);
    return (*hints.hfwArea + w - 1) / w;
  }

  const IdealSizer* AsIdealSizer() const noexcept override { return hints.ideal ? this : nullptr; }
  const MinSizer* AsMinSizer() const noexcept override { return hints.min ? this : nullptr; }
  const HeightForWidther* AsHeightForWidther() const noexcept override { return hints.hfwArea ? this : nullptr; }

  const Hints hints;
};

// A barrier that layout tasks wait at until the test opens it.
class Gate {
 public:
  // Counts the arrival and waits until the gate is open.
  void pass() {
    std::unique_lock lock(mutex);
    ++arrivals;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void openGate() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Waits until `count` tasks have arrived; false after 10 s.
  bool waitForArrivals(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals >= count; });
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int arrivals = 0;
  bool open = false;
};

// A box item whose PerformLayout waits at a gate first and counts its calls.
class GatedBox : public boxLayoutItem {
 public:
  GatedBox(std::shared_ptr<LayoutContext> ctx, Orientation o, std::shared_ptr<Gate> gate)
      : boxLayoutItem(std::move(ctx), o, {}), gate(std::move(gate)) {}
  std::vector<LayoutResultItem> PerformLayout() override {
    calls.fetch_add(1);
    gate->pass();
    return boxLayoutItem::PerformLayout();
  }
  const std::shared_ptr<Gate> gate;
  std::atomic<int> calls{0};
};

inline std::shared_ptr<LayoutContext> makeContext(int dpi = 96) { return std::make_shared<LayoutContext>(dpi); }

// A box container item with the given layout values.
inline std::unique_ptr<boxLayoutItem> makeBox(std::shared_ptr<LayoutContext> ctx, Orientation o, WindowHandle h,
                                              Margins margins96dpi = {}, std::int64_t spacing96dpi = 0,
                                              Alignment2D alignment = Alignment2D::AlignDefault,
                                              StretchFactors stretch = {}) {
  auto box = std::make_unique<boxLayoutItem>(std::move(ctx), o, std::move(stretch));
  box->handle = h;
  box->margins96dpi = margins96dpi;
  box->spacing96dpi = spacing96dpi;
  box->alignment = alignment;
  return box;
}

// Adds a fake widget to a container and returns it.
inline FakeItem& addWidget(ContainerLayoutItemBase& container, WindowHandle h, const Hints& hints) {
  auto item = std::make_unique<FakeItem>(container.ctx, h, hints);
  FakeItem& added = *item;
  container.AddChild(std::move(item));
  return added;
}

// Random hints for a widget: any flags, sometimes ideal, minimum, maximum or height-for-width.
inline Hints randomHints(std::mt19937_64& rng) {
  auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  Hints h;
  h.flags = static_cast<LayoutFlags>(pick(0, 63));
  if (pick(0, 3)) h.ideal = Size{pick(0, 200), pick(0, 60)};
  if (pick(0, 2)) h.min = Size{pick(0, 120), pick(0, 40)};
  if (pick(0, 9) == 0) h.hfwArea = pick(100, 20000);
  if (pick(0, 5) == 0) h.maxSize = {pick(0, 300), pick(0, 80)};
  if (pick(0, 7) == 0) h.geometryMin = {pick(0, 80), pick(0, 30)};
  h.alignment = static_cast<Alignment2D>(pick(0, 9));
  h.visible = pick(0, 9) != 0;
  h.consumeSpaceWhenInvisible = pick(0, 3) == 0;
  return h;
}

// A random tree of box containers: `containers` containers holding
// `widgets` widgets in all, handles numbered from 1; the same seed gives the
// same tree. Containers nest to a random depth under a vertical root.
inline std::shared_ptr<boxLayoutItem> randomTree(std::uint64_t seed, int containers, int widgets, Size clientSize,
                                                 int dpi = 96) {
  std::mt19937_64 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto ctx = makeContext(dpi);
  WindowHandle next = 1;
  std::shared_ptr<boxLayoutItem> root = makeBox(ctx, Orientation::Vertical, next++, {9, 9, 9, 9}, 6);
  std::vector<boxLayoutItem*> all{root.get()};
  for (int i = 1; i < containers; ++i) {
    boxLayoutItem* parent = all[static_cast<std::size_t>(pick(0, static_cast<int>(all.size()) - 1))];
    auto o = pick(0, 1) ? Orientation::Horizontal : Orientation::Vertical;
    auto box = makeBox(ctx, o, next++, {pick(0, 9), pick(0, 9), pick(0, 9), pick(0, 9)}, pick(0, 6),
                       static_cast<Alignment2D>(pick(0, 9)));
    all.push_back(box.get());
    parent->AddChild(std::move(box));
  }
  for (int i = 0; i < widgets; ++i) {
    boxLayoutItem* parent = all[static_cast<std::size_t>(pick(0, static_cast<int>(all.size()) - 1))];
    addWidget(*parent, next++, randomHints(rng));
  }
  root->geometry.ClientSize = clientSize;
  return root;
}

// A regular tree: a vertical root (margins 9, spacing 6) of `rows` horizontal
// rows (spacing 6) with `perRow` widgets each; widget w of a row gets hintsFor(w).
template <typename HintsFor>
std::shared_ptr<boxLayoutItem> columnOfRows(int rows, int perRow, Size clientSize, Margins rowMargins96dpi,
                                            HintsFor hintsFor, int dpi = 96) {
  auto ctx = makeContext(dpi);
  WindowHandle next = 1;
  std::shared_ptr<boxLayoutItem> root = makeBox(ctx, Orientation::Vertical, next++, {9, 9, 9, 9}, 6);
  for (int r = 0; r < rows; ++r) {
    auto row = makeBox(ctx, Orientation::Horizontal, next++, rowMargins96dpi, 6);
    for (int w = 0; w < perRow; ++w) addWidget(*row, next++, hintsFor(w));
    root->AddChild(std::move(row));
  }
  root->geometry.ClientSize = clientSize;
  return root;
}

// columnOfRows with rows without margins of growable and fixed widgets of increasing sizes.
inline std::shared_ptr<boxLayoutItem> formTree(int rows, int perRow, Size clientSize, int dpi = 96) {
  return columnOfRows(
      rows, perRow, clientSize, {0, 0, 0, 0},
      [](int w) {
        Hints h;
        h.flags = (w % 3 == 0) ? LayoutFlags(HShrinkable | HGrowable) : LayoutFlags(0);
        h.ideal = Size{40 + 7 * w, 23};
        h.min = Size{20 + 3 * w, 23};
        return h;
      },
      dpi);
}

// Widget i of the label-and-line-edit workloads: a label (fixed, its ideal
// size that of its text) when i is even, else a line edit that may shrink
// and grow along the row. The sizes are those a label "Label 5" and an empty
// line edit report in QtWidgets, so both engines distribute the same space.
inline Hints labelEditHints(int i) {
  if (i % 2 == 0) return {.ideal = Size{63, 21}, .min = Size{63, 21}};
  return {.flags = HShrinkable | HGrowable, .ideal = Size{176, 29}, .min = Size{38, 29}};
}

// The label-and-line-edit form: 100 rows of 10 widgets, every box with margins 9 and spacing 6.
inline std::shared_ptr<boxLayoutItem> labelEditForm(Size clientSize) {
  return columnOfRows(100, 10, clientSize, {9, 9, 9, 9}, labelEditHints);
}

// formTree(rows, perRow) with a gated root.
inline std::shared_ptr<GatedBox> gatedFormTree(std::shared_ptr<Gate> gate, int rows, int perRow, Size clientSize) {
  std::shared_ptr<boxLayoutItem> plain = formTree(rows, perRow, clientSize);
  auto root = std::make_shared<GatedBox>(plain->ctx, Orientation::Vertical, std::move(gate));
  root->handle = plain->handle;
  root->margins96dpi = plain->margins96dpi;
  root->spacing96dpi = plain->spacing96dpi;
  root->geometry = plain->geometry;
  for (auto& child : plain->children) root->AddChild(std::move(child));
  return root;
}

// Runs a pass to completion and returns its results. Unless a gauge is
// given, every container with at least 128 items below it is shared with an
// idle helper, whatever earlier shares measured, so that passes over small
// trees on several workers do share.
inline std::vector<LayoutResult> runPass(std::shared_ptr<ContainerLayoutItem> root, WorkerPool& pool,
                                         std::shared_ptr<stopwatch> watch = nullptr, ShareGauge* gauge = nullptr) {
  ShareGauge sharing(128, 128, 128);
  std::promise<std::vector<LayoutResult>> finished;
  auto future = finished.get_future();
  const Size size = root->Geometry().ClientSize;
  layoutTree(
      std::move(root), size, pool, std::move(watch),
      [&finished](std::vector<LayoutResult> results) { finished.set_value(std::move(results)); },
      gauge ? gauge : &sharing);
  return future.get();
}

// Results keyed by container, for comparing passes whose sibling order is not fixed.
inline std::map<WindowHandle, std::vector<LayoutResultWindow>> byContainer(const std::vector<LayoutResult>& results) {
  std::map<WindowHandle, std::vector<LayoutResultWindow>> map;
  for (const LayoutResult& r : results) map[r.container] = r.items;
  return map;
}

// Whether every container's result comes after the result that placed it.
inline bool containersBeforeDescendants(const std::vector<LayoutResult>& results, WindowHandle root) {
  std::map<WindowHandle, std::size_t> placedAt;  // child handle -> index of the result that placed it
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].container != root) {
      auto it = placedAt.find(results[i].container);
      if (it == placedAt.end() || it->second >= i) return false;
    }
    for (const LayoutResultWindow& w : results[i].items) placedAt.emplace(w.Handle, i);
  }
  return true;
}

// Ends the process if the test does not finish in time: a deadlock must
// fail the run, not hang it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread([this, limit] {
          std::unique_lock lock(mutex);
          if (!done.wait_for(lock, limit, [this] { return finished; })) {
            std::fprintf(stderr, "watchdog: not finished after %lld s, something deadlocked\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    done.notify_all();
    thread.join();
  }

 private:
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread thread;
};

}  // namespace tessel::testing
