// The sliding dictionary of the LZMA decoders: a circular buffer the decoding
// loop writes into directly, handed to a target in large chunks (each time
// the buffer wraps, and when a decoding step ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "archiver/byte_reader.h"
#include "tessel/result.h"

namespace archiver {

class LzWindow {
 public:
  using Target = std::function<tessel::Result<void>(Bytes)>;

  // Uses `size` bytes (at least 1) of a buffer kept from earlier entries, grown when too small.
  void Allocate(std::size_t size);
  // Empties the dictionary (nothing before this point may be referenced).
  void Reset() noexcept {
    position_ = 0;
    flushed_ = 0;
    full_ = false;
  }
  void SetTarget(Target target) { target_ = std::move(target); }
  // Hands the bytes written since the last flush to the target; wraps a full buffer.
  tessel::Result<void> Flush();
  // Copies literal bytes in (an LZMA2 uncompressed chunk), flushing as the buffer fills.
  tessel::Result<void> Append(Bytes bytes);

  unsigned char* Data() noexcept { return buffer_.get(); }
  std::size_t Size() const noexcept { return size_; }
  std::size_t Capacity() const noexcept { return capacity_; }
  // The write position: bytes [flushed, position) are not yet handed on.
  std::size_t Position() const noexcept { return position_; }
  void SetPosition(std::size_t position) noexcept { position_ = position; }
  // The buffer wrapped at least once since the last reset: all of it is history.
  bool Full() const noexcept { return full_; }
  bool Empty() const noexcept { return position_ == 0 && !full_; }
  // The byte `distance + 1` places back (the distance must be valid).
  unsigned char Back(std::uint32_t distance) const noexcept {
    std::size_t from = position_ > distance ? position_ - distance - 1 : position_ + size_ - distance - 1;
    return buffer_[from];
  }

 private:
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t flushed_ = 0;
  bool full_ = false;
  Target target_;
};

}  // namespace archiver
