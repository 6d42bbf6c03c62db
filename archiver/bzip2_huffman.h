// One of a BZip2 block's Huffman codes (up to 258 symbols, codes of 1 to 20
// bits), decoded through a table of the first bits with a canonical fallback
// for longer codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "archiver/bzip2_bit_reader.h"

namespace archiver {

class Bzip2Huffman {
 public:
  static constexpr unsigned maxBits = 20;
  static constexpr unsigned maxSymbols = 258;

  // Builds the code from each symbol's code length (1 to 20). False for an
  // over-subscribed set, which no compressor writes.
  bool Build(std::span<const std::uint8_t> lengths);

  // The next symbol, or -1 for a code that is not in the set. The reader holds
  // at least maxBits bits.
  int Decode(Bzip2BitReader& bits) const {
    std::uint16_t entry = fast_[bits.Peek(fastBits)];
    if (entry & lengthMask) {
      bits.Drop(entry & lengthMask);
      return entry >> lengthBits;
    }
    return decodeSlowly(bits);
  }

 private:
  static constexpr unsigned fastBits = 10;
  static constexpr unsigned lengthBits = 5;
  static constexpr std::uint16_t lengthMask = (1u << lengthBits) - 1;

  int decodeSlowly(Bzip2BitReader& bits) const;

  // Indexed by the next fastBits bits: symbol << lengthBits | code length, or 0 (a longer code).
  std::array<std::uint16_t, 1u << fastBits> fast_{};
  std::array<std::uint32_t, maxBits + 1> first_{};   // each length's first code
  std::array<std::uint16_t, maxBits + 1> counts_{};  // codes of each length
  std::array<std::uint16_t, maxBits + 1> offset_{};  // where each length's symbols start in sorted_
  std::array<std::uint16_t, maxSymbols> sorted_{};   // symbols by code length, then by value
};

}  // namespace archiver
