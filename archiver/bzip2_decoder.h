// ZIP method 12, BZip2: a bzip2 stream of one or more blocks. Each block's
// CRC and the stream's combined CRC are checked; the block's memory is
// bounded by its declared block size and by the entry's declared size.
#pragma once

#include <cstdint>
#include <memory>

#include "archiver/method_decoder.h"

namespace archiver {

class Bzip2BitReader;

class Bzip2Decoder final : public MethodDecoder {
 public:
  Bzip2Decoder() noexcept;
  ~Bzip2Decoder() override;

  tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) override;

  // The most this decoder holds while decoding (a block of 900 KB).
  static std::size_t MaxMemoryBytes() noexcept;

 private:
  struct State;
  tessel::Result<void> decodeStream(Bzip2BitReader& bits, std::uint64_t declaredSize, DecodedOutput& output);
  tessel::Result<std::uint32_t> decodeBlock(Bzip2BitReader& bits, std::uint32_t blockLimit, DecodedOutput& output);

  std::unique_ptr<State> state_;  // made on the first Decode and kept
};

}  // namespace archiver
