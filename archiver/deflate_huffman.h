// A canonical Huffman code of Deflate (and Deflate64), decoded through a table
// of the first bits with a bit-by-bit fallback for the rare longer codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "archiver/deflate_bit_reader.h"

namespace archiver {

class DeflateHuffman {
 public:
  static constexpr unsigned maxBits = 15;
  static constexpr unsigned maxSymbols = 288;

  // How strict the code must be: the code-length code must be complete; the
  // others may also be a single code of one bit (or empty), as zlib accepts.
  enum class Kind { codeLengths, symbols };

  // Builds the code from each symbol's code length (0: unused). False for an
  // over-subscribed or (outside the allowed cases) incomplete set.
  bool Build(std::span<const std::uint8_t> lengths, Kind kind);

  // The next symbol, or -1 for a code that is not in the set. The reader holds
  // at least maxBits bits.
  int Decode(DeflateBitReader& bits) const {
    std::uint16_t entry = fast_[bits.Peek(fastBits)];
    if (entry & lengthMask) {
      bits.Drop(entry & lengthMask);
      return entry >> lengthBits;
    }
    return decodeSlowly(bits);
  }

 private:
  static constexpr unsigned fastBits = 10;
  static constexpr unsigned lengthBits = 4;
  static constexpr std::uint16_t lengthMask = (1u << lengthBits) - 1;

  int decodeSlowly(DeflateBitReader& bits) const;

  // Indexed by the next fastBits bits: symbol << lengthBits | code length, or 0 (longer or no code).
  std::array<std::uint16_t, 1u << fastBits> fast_{};
  std::array<std::uint16_t, maxBits + 1> counts_{};
  std::array<std::uint16_t, maxSymbols> sorted_{};  // symbols by code length, then by value
};

}  // namespace archiver
