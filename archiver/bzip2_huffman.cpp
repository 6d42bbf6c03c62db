#include "archiver/bzip2_huffman.h"

namespace archiver {

bool Bzip2Huffman::Build(std::span<const std::uint8_t> lengths) {
  // Pass 1: count the codes of each length; refuse an over-subscribed set.
  counts_.fill(0);
  for (std::uint8_t length : lengths) ++counts_[length];
  counts_[0] = 0;
  std::int64_t left = 1;
  for (unsigned length = 1; length <= maxBits; ++length) {
    left = (left << 1) - counts_[length];
    if (left < 0) return false;
  }

  // Pass 2: the canonical order: each length's first code and first symbol.
  std::uint32_t code = 0;
  std::uint16_t index = 0;
  for (unsigned length = 1; length <= maxBits; ++length) {
    first_[length] = code;
    offset_[length] = index;
    code = (code + counts_[length]) << 1;
    index = static_cast<std::uint16_t>(index + counts_[length]);
  }
  std::array<std::uint16_t, maxBits + 1> next = offset_;
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol]) sorted_[next[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);

  // Pass 3: the table of short codes, indexed by their bits followed by anything.
  fast_.fill(0);
  for (unsigned length = 1; length <= fastBits; ++length) {
    for (unsigned i = 0; i < counts_[length]; ++i) {
      unsigned start = (first_[length] + i) << (fastBits - length);
      auto entry = static_cast<std::uint16_t>(sorted_[offset_[length] + i] << lengthBits | length);
      for (unsigned fill = 0; fill < (1u << (fastBits - length)); ++fill) fast_[start + fill] = entry;
    }
  }
  return true;
}

int Bzip2Huffman::decodeSlowly(Bzip2BitReader& bits) const {
  for (unsigned length = 1; length <= maxBits; ++length) {
    std::uint32_t code = bits.Peek(length);
    if (code - first_[length] < counts_[length]) {
      bits.Drop(length);
      return sorted_[offset_[length] + (code - first_[length])];
    }
  }
  return -1;
}

}  // namespace archiver
