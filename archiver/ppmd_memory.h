// The PPMd (variant I) model's memory: one block holding the text area at the
// bottom and 12-byte units at the top, handed out in runs of 1..128 units from
// free lists kept per size index. Everything in it is addressed by 32-bit
// offsets from the block's start (0 means none), as the format's model does,
// so the allocation pattern, and with it the moment the memory runs out, is
// the same as the encoder's.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace archiver::ppmd {

constexpr std::uint32_t kUnitSize = 12;
constexpr unsigned kIndexCount = 38;

inline std::uint16_t Load16(const std::uint8_t* at) noexcept {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}
inline std::uint32_t Load32(const std::uint8_t* at) noexcept {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}
inline void Store16(std::uint8_t* at, std::uint32_t value) noexcept {
  std::uint16_t narrow = static_cast<std::uint16_t>(value);
  std::memcpy(at, &narrow, 2);
}
inline void Store32(std::uint8_t* at, std::uint32_t value) noexcept { std::memcpy(at, &value, 4); }

class Memory {
 public:
  Memory();

  // Makes room for a model of `size` bytes, keeping a larger block from an
  // earlier entry; false when the system has not that much memory.
  bool Prepare(std::uint32_t size);
  // Lays the text area and the units out afresh (the model's restart).
  void Restart();

  std::uint8_t* Base() const noexcept { return block_.get(); }
  std::uint32_t Size() const noexcept { return size_; }
  // Offset of the first text byte (text begins just past the alignment gap).
  std::uint32_t TextStart() const noexcept { return alignOffset_; }

  unsigned UnitsToIndex(unsigned units) const noexcept { return unitsToIndex_[units - 1]; }
  unsigned IndexToUnits(unsigned index) const noexcept { return indexToUnits_[index]; }

  // Units of the index's size: from its free list, the unused middle, or the rare paths.
  std::uint32_t AllocUnits(unsigned index) {
    if (freeList_[index] != 0) return RemoveNode(index);
    std::uint32_t bytes = IndexToUnits(index) * kUnitSize;
    if (bytes <= hiUnit - loUnit) {
      std::uint32_t at = loUnit;
      loUnit += bytes;
      return at;
    }
    return AllocUnitsRare(index);
  }
  // One unit for a context, taken from the top of the unused middle first.
  std::uint32_t AllocContext() {
    if (hiUnit != loUnit) return hiUnit -= kUnitSize;
    if (freeList_[0] != 0) return RemoveNode(0);
    return AllocUnitsRare(0);
  }
  // Puts a run of the index's size on its free list.
  void InsertNode(std::uint32_t node, unsigned index) noexcept {
    std::uint8_t* at = base(node);
    Store32(at, kEmptyStamp);
    Store32(at + 4, freeList_[index]);
    Store32(at + 8, IndexToUnits(index));
    freeList_[index] = node;
    stamps_[index]++;
  }
  void FreeUnits(std::uint32_t at, unsigned units) noexcept { InsertNode(at, UnitsToIndex(units)); }
  // Moves a run to a smaller size class (copying when a run of that size is free).
  std::uint32_t ShrinkUnits(std::uint32_t old, unsigned oldUnits, unsigned newUnits);
  // Frees one unit; the lowest unit goes back to the text area instead.
  void SpecialFreeUnit(std::uint32_t at) noexcept;
  // Moves a run near the bottom of the units to a free run higher up, so the text area can grow.
  std::uint32_t MoveUnitsUp(std::uint32_t old, unsigned units);
  // Gives the free runs at the bottom of the units back to the text area.
  void ExpandTextArea();
  // Bytes in use by text and units (what the cut-off compares with the size).
  std::uint32_t UsedMemory() const noexcept;

  // The cursors the model moves itself: the text's end, the lowest unit, and
  // the unused middle between loUnit and hiUnit.
  std::uint32_t text = 0;
  std::uint32_t unitsStart = 0;
  std::uint32_t loUnit = 0;
  std::uint32_t hiUnit = 0;
  std::uint32_t glueCount = 0;
  // Free runs per index (the cut-off adds one to the glue count when stamps_[1] is even).
  std::uint32_t Stamps(unsigned index) const noexcept { return stamps_[index]; }

 private:
  static constexpr std::uint32_t kEmptyStamp = 0xFFFFFFFFu;

  std::uint8_t* base(std::uint32_t offset) const noexcept { return block_.get() + offset; }
  std::uint32_t RemoveNode(unsigned index) noexcept {
    std::uint32_t node = freeList_[index];
    freeList_[index] = Load32(base(node) + 4);
    stamps_[index]--;
    return node;
  }
  void SplitBlock(std::uint32_t at, unsigned oldIndex, unsigned newIndex) noexcept;
  void GlueFreeBlocks() noexcept;
  std::uint32_t AllocUnitsRare(unsigned index);

  struct BlockDeleter {
    void operator()(std::uint8_t* block) const noexcept;
  };
  std::unique_ptr<std::uint8_t, BlockDeleter> block_;
  std::uint32_t capacity_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t alignOffset_ = 0;
  std::uint32_t freeList_[kIndexCount] = {};
  std::uint32_t stamps_[kIndexCount] = {};
  std::uint8_t indexToUnits_[kIndexCount];
  std::uint8_t unitsToIndex_[130];
};

}  // namespace archiver::ppmd
