#include "archiver/ppmd_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace archiver::ppmd {
namespace {

// The model's block. On Linux it asks for huge pages: the model is walked at
// random, and with 4 KB pages the TLB misses cost about a third of the time.
std::uint8_t* AllocateBlock(std::size_t bytes) {
#if defined(__linux__)
  void* block = nullptr;
  if (posix_memalign(&block, std::size_t(2) << 20, bytes) != 0) return nullptr;
  madvise(block, bytes, MADV_HUGEPAGE);
  return static_cast<std::uint8_t*>(block);
#else
  return static_cast<std::uint8_t*>(std::malloc(bytes));
#endif
}

}  // namespace

void Memory::BlockDeleter::operator()(std::uint8_t* block) const noexcept { std::free(block); }

Memory::Memory() {
  // Size classes: 1..4 units in steps of 1, then steps of 2, 3, and 4 up to 128.
  unsigned units = 0;
  for (unsigned index = 0; index < kIndexCount; index++) {
    unsigned step = index >= 12 ? 4 : (index >> 2) + 1;
    do unitsToIndex_[units++] = static_cast<std::uint8_t>(index);
    while (--step);
    indexToUnits_[index] = static_cast<std::uint8_t>(units);
  }
  unitsToIndex_[128] = unitsToIndex_[129] = kIndexCount - 1;
}

bool Memory::Prepare(std::uint32_t size) {
  if (capacity_ < size) {
    block_.reset();
    capacity_ = 0;
    // Room for the alignment gap (1..4 bytes) in front of the text.
    block_.reset(AllocateBlock(std::size_t(size) + 4));
    if (!block_) return false;
    capacity_ = size;
  }
  size_ = size;
  alignOffset_ = 4 - (size & 3);
  return true;
}

void Memory::Restart() {
  std::memset(freeList_, 0, sizeof freeList_);
  std::memset(stamps_, 0, sizeof stamps_);
  text = alignOffset_;
  hiUnit = text + size_;
  loUnit = unitsStart = hiUnit - size_ / 8 / kUnitSize * 7 * kUnitSize;
  glueCount = 0;
}

void Memory::SplitBlock(std::uint32_t at, unsigned oldIndex, unsigned newIndex) noexcept {
  unsigned rest = IndexToUnits(oldIndex) - IndexToUnits(newIndex);
  at += IndexToUnits(newIndex) * kUnitSize;
  unsigned index = UnitsToIndex(rest);
  if (IndexToUnits(index) != rest) {
    unsigned units = IndexToUnits(--index);
    InsertNode(at + units * kUnitSize, rest - units - 1);
  }
  InsertNode(at, index);
}

// Merges free runs that lie next to each other, then files them again by size.
void Memory::GlueFreeBlocks() noexcept {
  // The chain's head, and the node whose link comes next (0: the head itself).
  std::uint32_t head = 0;
  std::uint32_t linkNode = 0;
  auto link = [&](std::uint32_t value) {
    if (linkNode == 0)
      head = value;
    else
      Store32(base(linkNode) + 4, value);
  };
  glueCount = 1 << 13;
  std::memset(stamps_, 0, sizeof stamps_);
  // A guard that stops the merging at the unused middle.
  if (loUnit != hiUnit) Store32(base(loUnit), 0);

  // Pass 1: chain every free run into one list, absorbing the free runs that follow it.
  for (unsigned index = 0; index < kIndexCount; index++) {
    std::uint32_t next = freeList_[index];
    freeList_[index] = 0;
    while (next != 0) {
      std::uint8_t* node = base(next);
      std::uint32_t units = Load32(node + 8);
      if (units != 0) {
        link(next);
        linkNode = next;
        for (;;) {
          std::uint8_t* after = node + units * kUnitSize;
          if (Load32(after) != kEmptyStamp) break;
          units += Load32(after + 8);
          Store32(node + 8, units);
          Store32(after + 8, 0);
        }
      }
      next = Load32(node + 4);
    }
  }
  link(0);

  // Pass 2: cut the merged runs into size classes again.
  while (head != 0) {
    std::uint32_t node = head;
    head = Load32(base(node) + 4);
    unsigned units = Load32(base(node) + 8);
    if (units == 0) continue;
    for (; units > 128; units -= 128, node += 128 * kUnitSize) InsertNode(node, kIndexCount - 1);
    unsigned index = UnitsToIndex(units);
    if (IndexToUnits(index) != units) {
      unsigned first = IndexToUnits(--index);
      InsertNode(node + first * kUnitSize, units - first - 1);
    }
    InsertNode(node, index);
  }
}

std::uint32_t Memory::AllocUnitsRare(unsigned index) {
  if (glueCount == 0) {
    GlueFreeBlocks();
    if (freeList_[index] != 0) return RemoveNode(index);
  }
  unsigned larger = index;
  do {
    if (++larger == kIndexCount) {
      // No free run large enough: take the units from the top of the text area.
      std::uint32_t bytes = IndexToUnits(index) * kUnitSize;
      glueCount--;
      return unitsStart - text > bytes ? (unitsStart -= bytes) : 0;
    }
  } while (freeList_[larger] == 0);
  std::uint32_t at = RemoveNode(larger);
  SplitBlock(at, larger, index);
  return at;
}

std::uint32_t Memory::ShrinkUnits(std::uint32_t old, unsigned oldUnits, unsigned newUnits) {
  unsigned oldIndex = UnitsToIndex(oldUnits);
  unsigned newIndex = UnitsToIndex(newUnits);
  if (oldIndex == newIndex) return old;
  if (freeList_[newIndex] != 0) {
    std::uint32_t at = RemoveNode(newIndex);
    std::memmove(base(at), base(old), newUnits * kUnitSize);
    InsertNode(old, oldIndex);
    return at;
  }
  SplitBlock(old, oldIndex, newIndex);
  return old;
}

void Memory::SpecialFreeUnit(std::uint32_t at) noexcept {
  if (at != unitsStart)
    InsertNode(at, 0);
  else
    unitsStart += kUnitSize;
}

std::uint32_t Memory::MoveUnitsUp(std::uint32_t old, unsigned units) {
  unsigned index = UnitsToIndex(units);
  if (old > unitsStart + 16 * 1024 || old > freeList_[index]) return old;
  std::uint32_t at = RemoveNode(index);
  std::memmove(base(at), base(old), units * kUnitSize);
  if (old != unitsStart)
    InsertNode(old, index);
  else
    unitsStart += IndexToUnits(index) * kUnitSize;
  return at;
}

void Memory::ExpandTextArea() {
  std::uint32_t count[kIndexCount] = {};
  if (loUnit != hiUnit) Store32(base(loUnit), 0);

  // Pass 1: mark the free runs directly above the text and move the units' start past them.
  std::uint32_t node = unitsStart;
  while (Load32(base(node)) == kEmptyStamp) {
    std::uint32_t units = Load32(base(node) + 8);
    Store32(base(node), 0);
    count[UnitsToIndex(units)]++;
    node += units * kUnitSize;
  }
  unitsStart = node;

  // Pass 2: unlink the marked runs from their free lists.
  for (unsigned index = 0; index < kIndexCount; index++) {
    std::uint32_t linkNode = 0;  // 0: the list's head
    auto linked = [&] { return linkNode == 0 ? freeList_[index] : Load32(base(linkNode) + 4); };
    while (count[index] != 0) {
      std::uint32_t node = linked();
      while (Load32(base(node)) == 0) {
        std::uint32_t next = Load32(base(node) + 4);
        if (linkNode == 0)
          freeList_[index] = next;
        else
          Store32(base(linkNode) + 4, next);
        node = next;
        stamps_[index]--;
        if (--count[index] == 0) break;
      }
      linkNode = node;
    }
  }
}

std::uint32_t Memory::UsedMemory() const noexcept {
  std::uint32_t freeUnits = 0;
  for (unsigned index = 0; index < kIndexCount; index++) freeUnits += stamps_[index] * IndexToUnits(index);
  return size_ - (hiUnit - loUnit) - (unitsStart - text) - freeUnits * kUnitSize;
}

}  // namespace archiver::ppmd
