// The PPMd variant I (revision 1) model as ZIP method 98 uses it: contexts of
// up to 16 preceding bytes, each with the symbols seen after it (States),
// binary contexts priced from the BinSumm table, escapes priced by SEE
// contexts, and, when the memory is used up, a restart or a cut-off of the
// model. The decoder and the encoder update it identically, so every step
// here must match the format's model exactly.
#pragma once

#include <cstdint>

#include "archiver/ppmd_memory.h"
#include "archiver/ppmd_range_decoder.h"

namespace archiver::ppmd {

constexpr unsigned kMinOrder = 2;
constexpr unsigned kMaxOrder = 16;

// What the model does when its memory is used up.
enum class Restoration : unsigned { Restart = 0, CutOff = 1 };

class Model {
 public:
  // The symbol value that ends the data (an escape from the root context).
  static constexpr int kEndMark = -1;
  // The symbol value of data that cannot be decoded.
  static constexpr int kDamaged = -2;

  // Makes room for `memorySize` bytes of model (kept across entries); false when it cannot be had.
  bool Prepare(std::uint32_t memorySize) { return memory_.Prepare(memorySize); }
  // Starts a fresh model of the order over the prepared memory.
  void Start(unsigned maxOrder, Restoration restoration);
  // Decodes one byte (0..255), or kEndMark, or kDamaged.
  int DecodeSymbol(RangeDecoder& coder);

 private:
  struct See {
    std::uint16_t summ;
    std::uint8_t shift;
    std::uint8_t count;
  };

  std::uint8_t* at(std::uint32_t offset) const noexcept { return base_ + offset; }
  std::uint32_t offsetOf(const std::uint8_t* pointer) const noexcept {
    return static_cast<std::uint32_t>(pointer - base_);
  }
  std::uint8_t* suffixOf(const std::uint8_t* context) const noexcept;
  std::uint8_t* statsOf(const std::uint8_t* context) const noexcept;
  std::uint8_t* findState(std::uint8_t* context, std::uint8_t symbol) noexcept;

  void restartModel();
  void restoreModel(std::uint8_t* stoppedAt);
  std::uint32_t cutOff(std::uint8_t* context, unsigned order);
  void refresh(std::uint8_t* context, unsigned oldUnits, unsigned scale);
  void rescale();
  void updateModel();
  std::uint8_t* createSuccessors(bool skip, std::uint8_t* suffixState, std::uint8_t* context);
  std::uint8_t* reduceOrder(std::uint8_t* suffixState, std::uint8_t* context);
  void nextContext();
  void updateFirst();
  void updateOther();
  void updateBinary();
  void updateAfterEscape();
  std::uint16_t* binaryProbability() noexcept;
  See* escapeFrequency(unsigned maskedStats, std::uint32_t& escapeFrequency) noexcept;

  Memory memory_;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* minContext_ = nullptr;
  std::uint8_t* maxContext_ = nullptr;
  std::uint8_t* foundState_ = nullptr;
  unsigned orderFall_ = 0;
  unsigned initEscape_ = 0;
  unsigned prevSuccess_ = 0;
  unsigned maxOrder_ = 0;
  Restoration restoration_ = Restoration::Restart;
  std::int32_t runLength_ = 0;
  std::int32_t initRunLength_ = 0;
  // Set when the model's invariants do not hold (only damaged data can do that).
  bool broken_ = false;

  std::uint8_t statsToIndex_[260];
  std::uint8_t statsToBinaryIndex_[256];
  See dummySee_;
  See see_[24][32];
  std::uint16_t binarySumm_[25][64];
};

}  // namespace archiver::ppmd
