#include "tessel/listmodel.h"

namespace tessel {

void VectorListModel::SetItems(std::vector<ListValue> items) {
  items_ = std::move(items);
  resetPublisher_.Publish();
}

void VectorListModel::Insert(int index, ListValue value) {
  items_.insert(items_.begin() + index, std::move(value));
  insertedPublisher_.Publish(index, index);
}

void VectorListModel::Remove(int index) {
  // Observers hear of the removal while the item is still there.
  removedPublisher_.Publish(index, index);
  items_.erase(items_.begin() + index);
}

void VectorListModel::Set(int index, ListValue value) {
  items_.at(static_cast<std::size_t>(index)) = std::move(value);
  changedPublisher_.Publish(index);
}

}  // namespace tessel
