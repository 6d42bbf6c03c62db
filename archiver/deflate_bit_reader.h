// The bit order of Deflate and Deflate64: bits are taken from the least
// significant end of each byte. Reads through a CompressedInput's blocks
// (Take), eight bytes at a time where it can.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archiver/method_decoder.h"

namespace archiver {

static_assert(std::endian::native == std::endian::little, "the bit readers load little-endian words");

class DeflateBitReader {
 public:
  // The reader holds at least this many bits after Refill().
  static constexpr unsigned guaranteedBits = 56;

  explicit DeflateBitReader(CompressedInput& input) noexcept : input_(&input) {}

  // Tops the buffer up to at least guaranteedBits; past the end of the data it
  // adds zero bits, which Overrun() tells apart once they are consumed.
  void Refill() {
    if (end_ - next_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, next_, 8);
      buffer_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    refillSlowly();
  }
  // The next n bits (n <= 32) without consuming them.
  std::uint32_t Peek(unsigned n) const noexcept { return static_cast<std::uint32_t>(buffer_ & ((1ull << n) - 1)); }
  void Drop(unsigned n) noexcept {
    buffer_ >>= n;
    count_ -= n;
  }
  // The next n bits (n <= 32), consumed; the caller has refilled for them.
  std::uint32_t Bits(unsigned n) noexcept {
    std::uint32_t value = Peek(n);
    Drop(n);
    return value;
  }
  std::uint64_t Buffer() const noexcept { return buffer_; }
  unsigned Count() const noexcept { return count_; }
  // Drops the bits up to the next byte boundary.
  void AlignToByte() noexcept { Drop(count_ & 7); }
  // Copies up to `want` whole bytes after AlignToByte(): first those in the
  // buffer, then straight from the input. 0 at the end of the data.
  std::size_t TakeBytes(unsigned char* out, std::size_t want);
  // True when bits beyond the end of the data have been consumed.
  bool Overrun() const noexcept { return padding_ > count_; }

 private:
  void refillSlowly();

  CompressedInput* input_;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::uint64_t buffer_ = 0;  // bits above count_ are either zero or the bits that follow
  unsigned count_ = 0;
  unsigned padding_ = 0;  // zero bits added past the end of the data, at the top of the buffer
};

}  // namespace archiver
