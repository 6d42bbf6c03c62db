// The range decoder of LZMA: its state lives in a small value (RangeCoder)
// that the decoding loop keeps in registers, and its bytes come from a
// RangeInput that takes them in blocks from the entry's compressed data.
#pragma once

#include <cstdint>

#include "archiver/method_decoder.h"

namespace archiver {

// Hands the range decoder blocks of compressed bytes, never more than a
// limit (an LZMA2 chunk's compressed size, or the entry's remaining bytes).
// When the bytes run out it hands zeros and remembers that it failed, so the
// decoding loop needs no test per byte and stops at its next symbol.
class RangeInput {
 public:
  RangeInput(CompressedInput& input, std::uint64_t limit) noexcept : input_(&input), limit_(limit) {}

  // The next block of bytes: real ones, or zeros once the data ran out.
  Bytes Refill();
  // Bytes the limit still allows to be taken from the input.
  std::uint64_t Untaken() const noexcept { return limit_; }
  bool Failed() const noexcept { return failed_; }

 private:
  CompressedInput* input_;
  std::uint64_t limit_;
  bool failed_ = false;
};

// The range decoder's state and its bit decoders (11-bit probabilities).
struct RangeCoder {
  static constexpr std::uint32_t topValue = 1u << 24;
  static constexpr unsigned probabilityBits = 11;
  static constexpr unsigned moveBits = 5;
  static constexpr std::uint16_t initialProbability = 1u << (probabilityBits - 1);

  std::uint32_t range = 0;
  std::uint32_t code = 0;
  const unsigned char* next = nullptr;
  const unsigned char* end = nullptr;

  // Reads the five initial bytes; false when the first is not zero.
  bool Start(RangeInput& in) {
    range = 0xFFFFFFFFu;
    code = 0;
    bool zeroFirst = Byte(in) == 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | Byte(in);
    return zeroFirst;
  }
  // The stream ended cleanly: after a last normalization the encoder's flush
  // leaves the code at zero.
  bool Finish(RangeInput& in) {
    Normalize(in);
    return code == 0;
  }
  // Bytes taken from the input but not yet consumed.
  std::size_t Unconsumed() const noexcept { return static_cast<std::size_t>(end - next); }

  [[gnu::always_inline]] unsigned char Byte(RangeInput& in) {
    if (next == end) [[unlikely]] {
      Bytes block = in.Refill();
      next = block.data();
      end = next + block.size();
    }
    return *next++;
  }
  [[gnu::always_inline]] void Normalize(RangeInput& in) {
    if (range < topValue) {
      range <<= 8;
      code = (code << 8) | Byte(in);
    }
  }
  // One bit with an adaptive probability.
  [[gnu::always_inline]] unsigned Bit(std::uint16_t& probability, RangeInput& in) {
    Normalize(in);
    std::uint32_t bound = (range >> probabilityBits) * probability;
    if (code < bound) {
      range = bound;
      probability = static_cast<std::uint16_t>(probability + (((1u << probabilityBits) - probability) >> moveBits));
      return 0;
    }
    range -= bound;
    code -= bound;
    probability = static_cast<std::uint16_t>(probability - (probability >> moveBits));
    return 1;
  }
  // A bit tree of `bits` levels, most significant bit first.
  [[gnu::always_inline]] unsigned Tree(std::uint16_t* probabilities, unsigned bits, RangeInput& in) {
    unsigned symbol = 1;
    for (unsigned i = 0; i < bits; ++i) symbol = (symbol << 1) | Bit(probabilities[symbol], in);
    return symbol - (1u << bits);
  }
  // A bit tree read least significant bit first.
  [[gnu::always_inline]] unsigned ReverseTree(std::uint16_t* probabilities, unsigned bits, RangeInput& in) {
    unsigned symbol = 1;
    unsigned result = 0;
    for (unsigned i = 0; i < bits; ++i) {
      unsigned bit = Bit(probabilities[symbol], in);
      symbol = (symbol << 1) | bit;
      result |= bit << i;
    }
    return result;
  }
  // Bits with a fixed probability of one half.
  [[gnu::always_inline]] std::uint32_t Direct(unsigned bits, RangeInput& in) {
    std::uint32_t result = 0;
    do {
      Normalize(in);
      range >>= 1;
      std::uint32_t mask = 0u - ((code - range) >> 31 ^ 1);  // all ones when code >= range
      code -= range & mask;
      result = (result << 1) | (mask & 1);
    } while (--bits);
    return result;
  }
};

}  // namespace archiver
