// A map from layout item to a small value for per-pass bookkeeping (the
// minimum cache, the pass's container states): open addressing in one
// array, sized once for the pass. A node-based hash map allocated a node for
// each of a pass's thousand items and was a fifth of a cold pass. Not
// thread-safe: its owner locks around it, or only reads it once filled.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessel/geometry.h"

namespace tessel {

class LayoutItem;

template <typename Value>
class ItemMap {
 public:
  // The value stored for item, or null.
  const Value* find(const LayoutItem* item) const noexcept {
    if (slots.empty()) return nullptr;
    for (std::size_t i = home(item);; i = (i + 1) & mask()) {
      if (slots[i].item == item) return &slots[i].value;
      if (!slots[i].item) return nullptr;
    }
  }

  // Stores value for item, replacing an older one.
  void insert_or_assign(const LayoutItem* item, Value value) {
    if ((used + 1) * 4 > slots.size() * 3) grow((used + 1) * 2);
    for (std::size_t i = home(item);; i = (i + 1) & mask()) {
      if (!slots[i].item) {
        slots[i] = {item, value};
        ++used;
        return;
      }
      if (slots[i].item == item) {
        slots[i].value = value;
        return;
      }
    }
  }

  // Makes room for `items` entries without growing again.
  void reserve(std::size_t items) {
    if (items * 4 > slots.size() * 3) grow(items * 4 / 3 + 1);
  }

  std::size_t size() const noexcept { return used; }

 private:
  struct Slot {
    const LayoutItem* item = nullptr;  // null: empty
    Value value{};
  };

  std::size_t mask() const noexcept { return slots.size() - 1; }
  // Fibonacci hashing of the address: items are allocated apart by their size, so the low bits repeat.
  std::size_t home(const LayoutItem* item) const noexcept {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots.size())));
  }

  // Rehashes into at least `capacity` slots (a power of two).
  void grow(std::size_t capacity) {
    std::vector<Slot> old(std::bit_ceil(std::max<std::size_t>(capacity, 16)));
    old.swap(slots);
    used = 0;
    for (const Slot& slot : old)
      if (slot.item) insert_or_assign(slot.item, slot.value);
  }

  std::vector<Slot> slots;  // empty or a power of two in size
  std::size_t used = 0;
};

using ItemSizeMap = ItemMap<Size>;

}  // namespace tessel
