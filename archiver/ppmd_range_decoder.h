// The range decoder of PPMd variant I: a 32-bit Low/Range/Code coder without
// carries (the range is cut at a 2^24 boundary instead), fed one byte at a
// time from the entry's compressed data.
#pragma once

#include <cstdint>

#include "archiver/method_decoder.h"

namespace archiver::ppmd {

class RangeDecoder {
 public:
  explicit RangeDecoder(CompressedInput& input) noexcept : input_(input) {}

  // Reads the first four bytes; false when they cannot start a stream.
  bool Start() {
    code_ = 0;
    range_ = 0xFFFFFFFFu;
    low_ = 0;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | nextByte();
    return code_ < 0xFFFFFFFFu;
  }
  // Scales the range to `total` and answers where the code falls in it
  // (total or more when the data is damaged).
  std::uint32_t Threshold(std::uint32_t total) noexcept {
    range_ /= total;
    if (range_ == 0) {
      broken_ = true;
      range_ = 1;
      return total;
    }
    return code_ / range_;
  }
  // The same for a total of 2^14, as binary contexts use.
  std::uint32_t BinaryThreshold() noexcept {
    range_ >>= 14;
    return code_ / range_;
  }
  // Takes the symbol at [start, start + size) of the scaled range.
  void Decode(std::uint32_t start, std::uint32_t size) noexcept {
    low_ += start * range_;
    code_ -= start * range_;
    range_ *= size;
    normalize();
  }
  // True once the data proved inconsistent.
  bool Broken() const noexcept { return broken_; }
  // Bytes asked for beyond the end of the compressed data (read as zeros).
  unsigned Overrun() const noexcept { return overrun_; }

 private:
  static constexpr std::uint32_t kTop = 1u << 24;
  static constexpr std::uint32_t kBottom = 1u << 15;

  std::uint32_t nextByte() {
    int byte = input_.Next();
    if (byte >= 0) return static_cast<std::uint32_t>(byte);
    overrun_++;
    return 0;
  }
  void normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) break;
        range_ = (0u - low_) & (kBottom - 1);
      }
      if (range_ == 0) {  // only damaged data gets here; the loop would never end
        broken_ = true;
        range_ = kBottom;
        break;
      }
      code_ = (code_ << 8) | nextByte();
      range_ <<= 8;
      low_ <<= 8;
    }
  }

  CompressedInput& input_;
  std::uint32_t low_ = 0;
  std::uint32_t range_ = 0;
  std::uint32_t code_ = 0;
  unsigned overrun_ = 0;
  bool broken_ = false;
};

}  // namespace archiver::ppmd
