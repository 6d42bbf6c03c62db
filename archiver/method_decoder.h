// The seam between the entry decoder and the decoders of the compression
// methods beyond Store and Deflate: a decoder pulls the entry's compressed
// bytes from a CompressedInput and pushes what it decodes into a
// DecodedOutput, which checks the size and computes the CRC-32 on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "archiver/byte_reader.h"
#include "archiver/central_directory.h"
#include "tessel/result.h"

namespace archiver {

class EntrySink;

// The largest dictionary or model a decoder allocates for one entry: more is
// refused with a clear error rather than allocated (each worker decodes one
// entry at a time, so this bounds a worker's memory).
constexpr std::uint64_t maxDecoderMemory = 256u << 20;

// Buffered pull reader over one entry's compressed bytes. Reads never throw:
// at the end of the data, or when the volumes fail, Next() answers -1 and
// Failure() tells which.
class CompressedInput {
 public:
  // Fills the buffer with up to its size; 0 at the end of the volumes.
  using Refill = std::function<tessel::Result<std::size_t>(std::span<unsigned char>)>;

  CompressedInput(Refill refill, std::uint64_t compressedSize, std::span<unsigned char> buffer) noexcept
      : refill_(std::move(refill)), unread_(compressedSize), buffer_(buffer) {}

  // The next byte, or -1 when the entry's compressed data is used up (or unreadable).
  int Next() {
    if (position_ == filled_ && !fill()) return -1;
    return buffer_[position_++];
  }
  // Up to want bytes straight from the buffer (refilling once when empty); empty at the end.
  Bytes Take(std::size_t want) {
    if (position_ == filled_ && !fill()) return {};
    std::size_t count = want < filled_ - position_ ? want : filled_ - position_;
    Bytes taken = Bytes(buffer_).subspan(position_, count);
    position_ += count;
    return taken;
  }
  // Bytes of the entry's compressed data not yet returned.
  std::uint64_t Remaining() const noexcept { return unread_ + (filled_ - position_); }
  // Why the data ended early: a read error of the volumes, or no error when the
  // declared compressed size was simply used up.
  const tessel::Error& Failure() const noexcept { return failure_; }

 private:
  bool fill();

  Refill refill_;
  std::uint64_t unread_;
  std::span<unsigned char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  tessel::Error failure_;
};

// Where a decoder puts the entry's bytes: counted against the declared size,
// added to the CRC-32 and handed to the sink.
class DecodedOutput {
 public:
  DecodedOutput(EntrySink& sink, std::uint64_t declaredSize) noexcept : sink_(&sink), declared_(declaredSize) {}

  // Fails when the bytes go past the declared size or the sink refuses them.
  tessel::Result<void> Write(Bytes bytes);
  std::uint64_t Produced() const noexcept { return produced_; }
  std::uint64_t Declared() const noexcept { return declared_; }
  std::uint32_t Crc() const noexcept { return crc_; }

 private:
  EntrySink* sink_;
  std::uint64_t declared_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
};

// Decodes one compression method. An object decodes one entry at a time and
// may keep its buffers from one entry to the next.
class MethodDecoder {
 public:
  virtual ~MethodDecoder() = default;
  // Decodes the entry's whole compressed stream. The entry gives the declared
  // sizes and the general-purpose flags. Errors name what is wrong in plain
  // words ("its LZMA data is damaged", "its dictionary of 3 GB is larger than
  // the 256 MB limit"); the entry decoder adds the entry's name.
  virtual tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) = 0;
};

// A decoder for the method, or null when the method is not one of these.
std::unique_ptr<MethodDecoder> MakeMethodDecoder(std::uint16_t method);

}  // namespace archiver
