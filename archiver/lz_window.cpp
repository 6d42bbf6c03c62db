/*
 * Manages the window's buffer and its hand-off to the target: Allocate reuses or grows the storage
 * and empties the dictionary, Flush passes the bytes not yet handed on to the target and wraps a
 * full buffer, and Append copies bytes in, flushing each time the buffer fills.
 */
#include "archiver/lz_window.h"

#include <algorithm>
#include <cstring>

namespace archiver {

void LzWindow::Allocate(std::size_t size) {
  size = std::max<std::size_t>(size, 1);
  if (size > capacity_) {
    buffer_.reset();  // the old buffer goes before the new one comes: the peak stays one window
    buffer_.reset(new unsigned char[size]);
    capacity_ = size;
  }
  size_ = size;
  Reset();
}

tessel::Result<void> LzWindow::Flush() {
  if (position_ > flushed_) {
    auto written = target_(Bytes(buffer_.get() + flushed_, position_ - flushed_));
    if (!written) return written;
  }
  // The wrap happens only after the target accepted the bytes, so on failure they remain
  // unflushed.
  if (position_ == size_) {
    position_ = 0;
    full_ = true;
  }
  flushed_ = position_;
  return tessel::Ok();
}

tessel::Result<void> LzWindow::Append(Bytes bytes) {
  while (!bytes.empty()) {
    std::size_t count = std::min(bytes.size(), size_ - position_);
    std::memcpy(buffer_.get() + position_, bytes.data(), count);
    position_ += count;
    bytes = bytes.subspan(count);
    if (position_ == size_)
      if (auto flushed = Flush(); !flushed) return flushed;
  }
  return tessel::Ok();
}

}  // namespace archiver
