#include "archiver/deflate_huffman.h"

#include <algorithm>

namespace archiver {

bool DeflateHuffman::Build(std::span<const std::uint8_t> lengths, Kind kind) {
  // Pass 1: count the codes of each length and check that the set is a code.
  counts_.fill(0);
  for (std::uint8_t length : lengths) ++counts_[length];
  counts_[0] = 0;
  unsigned longest = 0;
  for (unsigned length = 1; length <= maxBits; ++length)
    if (counts_[length]) longest = length;
  int left = 1;
  for (unsigned length = 1; length <= maxBits; ++length) {
    left = (left << 1) - counts_[length];
    if (left < 0) return false;  // over-subscribed
  }
  if (longest != 0 && left > 0 && (kind == Kind::codeLengths || longest != 1)) return false;  // incomplete

  // Pass 2: the symbols in canonical order, and each length's first code.
  std::array<std::uint16_t, maxBits + 2> offsets{};
  for (unsigned length = 1; length <= maxBits; ++length) offsets[length + 1] = offsets[length] + counts_[length];
  std::array<std::uint16_t, maxBits + 2> firstIndex = offsets;
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol]) sorted_[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);

  // Pass 3: the table of short codes, indexed by their bits in stream order (reversed).
  fast_.fill(0);
  unsigned code = 0;
  for (unsigned length = 1; length <= fastBits; ++length) {
    for (unsigned i = 0; i < counts_[length]; ++i, ++code) {
      unsigned reversed = 0;
      for (unsigned bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
      auto entry = static_cast<std::uint16_t>(sorted_[firstIndex[length] + i] << lengthBits | length);
      for (unsigned fill = reversed; fill < (1u << fastBits); fill += 1u << length) fast_[fill] = entry;
    }
    code <<= 1;
  }
  return true;
}

int DeflateHuffman::decodeSlowly(DeflateBitReader& bits) const {
  // Canonical decoding one bit at a time: the first bit in the stream is the code's highest.
  std::uint64_t buffer = bits.Buffer();
  int code = 0;
  int first = 0;
  int index = 0;
  for (unsigned length = 1; length <= maxBits; ++length) {
    code |= static_cast<int>((buffer >> (length - 1)) & 1u);
    int count = counts_[length];
    if (code - first < count) {
      bits.Drop(length);
      return sorted_[index + (code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

}  // namespace archiver
