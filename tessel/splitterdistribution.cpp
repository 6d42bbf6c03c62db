#include "tessel/splitterdistribution.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace tessel {

namespace {

__extension__ typedef __int128 Wide;  // products of growths and stretch factors never overflow in it

// The distribution of one pass: the widgets, the order the sorting leaves
// them in (kept from step to step, as the rule requires) and the direction.
class Distribution {
 public:
  Distribution(std::vector<DistributionWidget>& widgets, bool growing) : w_(widgets), growing_(growing) {
    for (std::size_t i = 0; i < w_.size(); ++i) order_.push_back(i);
  }

  // What a step starts from: the order before sorting, the growths and sizes.
  struct State {
    std::vector<std::size_t> order;
    std::vector<std::int64_t> growth, size;
  };
  State state() const {
    State s{order_, {}, {}};
    for (const DistributionWidget& widget : w_) {
      s.growth.push_back(widget.growth);
      s.size.push_back(widget.size);
    }
    return s;
  }

  // One step of the rule: sort, then move the first widget that may move by
  // one pixel. False when none may.
  bool step() {
    sortForStep();
    for (std::size_t i : order_)
      if (!w_[i].keepSize && canMove(i, w_[i].size)) {
        const std::int64_t one = growing_ ? 1 : -1;
        w_[i].size += one;
        w_[i].growth += one;
        return true;
      }
    return false;
  }

  // How many more repetitions of the run from `earlier` to now (the same
  // order, `period` steps) go exactly as that run did: every comparison of
  // relative growths and every limit keeps its outcome. `history` holds the
  // states at the start of each step of that run.
  std::int64_t repeatable(const std::deque<State>& history, std::size_t first, std::int64_t most) const {
    const State& earlier = history[first];
    std::vector<std::int64_t> dGrowth(w_.size()), dSize(w_.size());
    for (std::size_t i = 0; i < w_.size(); ++i) {
      dGrowth[i] = w_[i].growth - earlier.growth[i];
      dSize[i] = w_[i].size - earlier.size[i];
    }
    std::int64_t repeats = most;
    for (std::size_t at = first; at < history.size() && repeats > 0; ++at) {
      const State& s = history[at];
      for (std::size_t a = 0; a < w_.size(); ++a) {
        repeats = std::min(repeats, limitRepeats(s.size[a], dSize[a], a));
        for (std::size_t b = a + 1; b < w_.size(); ++b) {
          // The sign of r(a) − r(b), cross-multiplied, and its change per repetition.
          const Wide d = Wide(s.growth[a]) * stretch(b) - Wide(s.growth[b]) * stretch(a);
          const Wide delta = Wide(dGrowth[a]) * stretch(b) - Wide(dGrowth[b]) * stretch(a);
          if (delta == 0 || (d > 0) == (delta > 0)) {
            if (d == 0 && delta != 0) return 0;  // a tie that the next repetition breaks
            continue;
          }
          // Converging: the sign must survive `repeats` repetitions.
          const Wide room = ((d < 0 ? -d : d) - 1) / (delta < 0 ? -delta : delta);
          repeats = static_cast<std::int64_t>(std::min<Wide>(repeats, room));
        }
      }
    }
    return repeats;
  }

  // Applies `repeats` more repetitions of the run from `earlier` to now.
  void repeat(const State& earlier, std::int64_t repeats) {
    for (std::size_t i = 0; i < w_.size(); ++i) {
      w_[i].growth += (w_[i].growth - earlier.growth[i]) * repeats;
      w_[i].size += (w_[i].size - earlier.size[i]) * repeats;
    }
  }

  // A bound for inputs whose picks never repeat (none is known): the rest
  // goes to the widgets in their order, each as far as its limit allows.
  std::int64_t placeRest(std::int64_t remaining) {
    sortForStep();
    for (std::size_t i : order_) {
      if (remaining == 0) break;
      if (w_[i].keepSize || !canMove(i, w_[i].size)) continue;
      const std::int64_t room = growing_ ? (w_[i].max == 0 ? remaining : std::min(remaining, w_[i].max - w_[i].size))
                                         : -std::min(-remaining, w_[i].size - w_[i].min);
      w_[i].size += room;
      w_[i].growth += room;
      remaining -= room;
    }
    return remaining;
  }

 private:
  int stretch(std::size_t i) const { return w_[i].stretchFactor > 0 ? w_[i].stretchFactor : 1; }

  // Whether a widget of this size may still move in the pass's direction.
  bool canMove(std::size_t i, std::int64_t size) const {
    return growing_ ? (w_[i].max == 0 || size < w_[i].max) : w_[i].min < size;
  }

  // Repetitions after which the widget's may-move outcome is still that of `size`.
  std::int64_t limitRepeats(std::int64_t size, std::int64_t dSize, std::size_t i) const {
    constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();
    if (dSize == 0 || !canMove(i, size)) return unlimited;  // sizes only move away from the limit's side
    if (growing_) return w_[i].max == 0 ? unlimited : (w_[i].max - 1 - size) / dSize;
    return (size - w_[i].min - 1) / -dSize;
  }

  // The rule's comparison: a comes before b when it has grown less (giving)
  // or more (taking) for its stretch factor and may itself move. It is no
  // strict ordering, so the insertion sort is part of the rule.
  bool before(std::size_t a, std::size_t b) const {
    const Wide ra = Wide(w_[a].growth) * stretch(b);
    const Wide rb = Wide(w_[b].growth) * stretch(a);
    return (growing_ ? ra < rb : ra > rb) && canMove(a, w_[a].size);
  }

  void sortForStep() {
    for (std::size_t i = 1; i < order_.size(); ++i)
      for (std::size_t j = i; j > 0 && before(order_[j], order_[j - 1]); --j) std::swap(order_[j], order_[j - 1]);
  }

  std::vector<DistributionWidget>& w_;
  const bool growing_;
  std::vector<std::size_t> order_;
};

}  // namespace

std::int64_t distributeRemaining(std::vector<DistributionWidget>& widgets, std::int64_t remaining) {
  if (remaining == 0 || widgets.empty()) return remaining;
  const bool growing = remaining > 0;
  Distribution distribution(widgets, growing);
  // Longer than a repeating run: one round gives each widget its stretch
  // factor in pixels, and two rounds bring the order back.
  std::size_t window = 4;
  for (const DistributionWidget& widget : widgets) window += 4 * static_cast<std::size_t>(std::max(widget.stretchFactor, 1));
  window = std::min<std::size_t>(window, 4096);
  constexpr int stepsWithoutRepeat = 100000;
  std::deque<Distribution::State> history;
  int steps = 0;  // since the last repetition
  while (remaining != 0) {
    // Repeat: of the runs since a step that started from the same order, the
    // one that places the most pixels, as often as it goes the same way and
    // the pixels last.
    Distribution::State now = distribution.state();
    std::int64_t bestPixels = 0, bestRepeats = 0;
    std::size_t bestStart = 0;
    for (std::size_t at = 0; at < history.size(); ++at) {
      if (history[at].order != now.order) continue;
      const auto period = static_cast<std::int64_t>(history.size() - at);
      const std::int64_t repeats = distribution.repeatable(history, at, (growing ? remaining : -remaining) / period);
      if (repeats * period > bestPixels) {
        bestPixels = repeats * period;
        bestRepeats = repeats;
        bestStart = at;
      }
    }
    // A short repetition is no better than stepping, and stepping lets a longer run show.
    const bool repeated = bestPixels > static_cast<std::int64_t>(window);
    if (repeated) {
      distribution.repeat(history[bestStart], bestRepeats);
      remaining -= growing ? bestPixels : -bestPixels;
    }
    if (repeated) {
      history.clear();
      steps = 0;
      continue;
    }
    history.push_back(std::move(now));
    if (history.size() > window) history.pop_front();
    if (++steps > stepsWithoutRepeat) return distribution.placeRest(remaining);
    if (!distribution.step()) break;
    remaining += growing ? -1 : 1;
  }
  return remaining;
}

}  // namespace tessel
