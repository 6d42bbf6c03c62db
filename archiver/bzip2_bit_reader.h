// The bit order of BZip2: bits are taken from the most significant end of
// each byte. Reads through a CompressedInput's blocks (Take).
#pragma once

#include <cstddef>
#include <cstdint>

#include "archiver/method_decoder.h"

namespace archiver {

class Bzip2BitReader {
 public:
  // The reader holds at least this many bits after Refill().
  static constexpr unsigned guaranteedBits = 56;

  explicit Bzip2BitReader(CompressedInput& input) noexcept : input_(&input) {}

  // Tops the buffer up to at least guaranteedBits; past the end of the data it
  // adds zero bits, which Overrun() tells apart once they are consumed.
  void Refill() {
    while (count_ <= guaranteedBits) {
      if (next_ == end_ && !nextBlock()) {
        buffer_ <<= 8;
        padding_ += 8;
      } else {
        buffer_ = buffer_ << 8 | *next_++;
      }
      count_ += 8;
    }
  }
  // The next n bits (n <= 32) without consuming them; the caller has refilled for them.
  std::uint32_t Peek(unsigned n) const noexcept {
    return static_cast<std::uint32_t>((buffer_ >> (count_ - n)) & ((1ull << n) - 1));
  }
  void Drop(unsigned n) noexcept { count_ -= n; }
  // The next n bits (n <= 32), refilling as needed.
  std::uint32_t Bits(unsigned n) {
    if (count_ < n) Refill();
    std::uint32_t value = Peek(n);
    Drop(n);
    return value;
  }
  unsigned Count() const noexcept { return count_; }
  void AlignToByte() noexcept { count_ -= count_ & 7; }
  // True when bits beyond the end of the data have been consumed.
  bool Overrun() const noexcept { return padding_ > count_; }
  // True when every bit of the data has been consumed.
  bool AtEnd() {
    Refill();
    return count_ <= padding_;
  }

 private:
  bool nextBlock() {
    Bytes block = input_->Take(SIZE_MAX);
    if (block.empty()) return false;
    next_ = block.data();
    end_ = next_ + block.size();
    return true;
  }

  CompressedInput* input_;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::uint64_t buffer_ = 0;  // the low count_ bits are unread, the oldest highest
  unsigned count_ = 0;
  unsigned padding_ = 0;  // zero bits added past the end of the data, at the bottom of the buffer
};

}  // namespace archiver
