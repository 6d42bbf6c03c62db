// ListModel: the items a list widget (the combo box) shows — a count, a value
// per item and the events that tell the widget what changed. VectorListModel
// is the plain model over a vector of values.
//
// Platform-neutral. Threads: the user-interface thread only, like the widgets
// that observe a model.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tessel/event.h"
#include "tessel/rational.h"

namespace tessel {

// The kinds of item values a list shows: none, text, integers, floating-point
// numbers, exact rationals and points in time.
using ListValue =
    std::variant<std::monostate, std::string, std::int64_t, double, Rational, std::chrono::system_clock::time_point>;

class ListModel {
 public:
  virtual ~ListModel() = default;
  virtual int ItemCount() const = 0;
  // The value of the item at index (0 <= index < ItemCount()).
  virtual ListValue Value(int index) const = 0;

  // Every item may have changed.
  virtual Event& ItemsReset() = 0;
  // The item at the index has a new value.
  virtual IntEvent& ItemChanged() = 0;
  // Items from..to (inclusive) were inserted, or are about to be removed.
  virtual IntRangeEvent& ItemsInserted() = 0;
  virtual IntRangeEvent& ItemsRemoved() = 0;
};

// A list model over a vector; every change publishes its event.
class VectorListModel : public ListModel {
 public:
  VectorListModel() = default;
  explicit VectorListModel(std::vector<ListValue> items) : items_(std::move(items)) {}

  int ItemCount() const override { return static_cast<int>(items_.size()); }
  ListValue Value(int index) const override { return items_.at(static_cast<std::size_t>(index)); }

  // Replaces every item.
  void SetItems(std::vector<ListValue> items);
  // Inserts a value before index (ItemCount() appends).
  void Insert(int index, ListValue value);
  // Removes the item at index.
  void Remove(int index);
  // Gives the item at index a new value.
  void Set(int index, ListValue value);

  Event& ItemsReset() override { return resetPublisher_.Event(); }
  IntEvent& ItemChanged() override { return changedPublisher_.Event(); }
  IntRangeEvent& ItemsInserted() override { return insertedPublisher_.Event(); }
  IntRangeEvent& ItemsRemoved() override { return removedPublisher_.Event(); }

 private:
  std::vector<ListValue> items_;
  EventPublisher resetPublisher_;
  IntEventPublisher changedPublisher_;
  IntRangeEventPublisher insertedPublisher_;
  IntRangeEventPublisher removedPublisher_;
};

}  // namespace tessel
