#include "archiver/range_decoder.h"

#include <algorithm>

namespace archiver {

namespace {
// What the decoder reads after the data ran out: harmless, and never used.
constexpr unsigned char zeros[64] = {};
// The most the range decoder takes at once: what CompressedInput buffers anyway.
constexpr std::uint64_t blockSize = 1u << 20;
}  // namespace

Bytes RangeInput::Refill() {
  if (!failed_ && limit_ > 0) {
    Bytes block = input_->Take(static_cast<std::size_t>(std::min(limit_, blockSize)));
    if (!block.empty()) {
      limit_ -= block.size();
      return block;
    }
  }
  failed_ = true;
  return Bytes(zeros, sizeof zeros);
}

}  // namespace archiver
