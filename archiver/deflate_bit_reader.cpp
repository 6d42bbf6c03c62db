#include "archiver/deflate_bit_reader.h"

#include <algorithm>
#include <cstdint>

namespace archiver {

void DeflateBitReader::refillSlowly() {
  while (count_ <= guaranteedBits) {
    if (next_ == end_) {
      Bytes block = input_->Take(SIZE_MAX);
      if (block.empty()) {
        padding_ += 8;  // zero bits; the buffer's bits above count_ are already zero here
        count_ += 8;
        continue;
      }
      next_ = block.data();
      end_ = next_ + block.size();
      if (end_ - next_ >= 8) {
        Refill();
        return;
      }
    }
    buffer_ |= std::uint64_t{*next_++} << count_;
    count_ += 8;
  }
}

std::size_t DeflateBitReader::TakeBytes(unsigned char* out, std::size_t want) {
  std::size_t taken = 0;
  while (taken < want && count_ >= padding_ + 8) {
    out[taken++] = static_cast<unsigned char>(Bits(8));
  }
  if (taken == want || padding_ > 0) return taken;
  // The buffer is empty: its bits above count_ are bytes from next_ on, read again below.
  buffer_ = 0;
  count_ = 0;
  while (taken < want) {
    if (next_ == end_) {
      Bytes block = input_->Take(SIZE_MAX);
      if (block.empty()) break;
      next_ = block.data();
      end_ = next_ + block.size();
    }
    std::size_t count = std::min<std::size_t>(want - taken, static_cast<std::size_t>(end_ - next_));
    std::memcpy(out + taken, next_, count);
    next_ += count;
    taken += count;
  }
  return taken;
}

}  // namespace archiver
