// ZIP's XZ method (95): one or more .xz streams (stream header, blocks,
// index, stream footer, stream padding between them), each block's data in
// LZMA2, each block verified by the stream's check (none, CRC-32, CRC-64,
// SHA-256). Filters other than LZMA2 are refused by name.
#pragma once

#include "archiver/lz_window.h"
#include "archiver/lzma2_decoder.h"
#include "archiver/method_decoder.h"
#include "archiver/xz_check.h"

namespace archiver {

constexpr std::uint16_t xzMethod = 95;

class XzDecoder final : public MethodDecoder {
 public:
  tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) override;

 private:
  // Decodes one stream whose first header byte was already read.
  tessel::Result<void> decodeStream(int firstByte, CompressedInput& input, std::uint64_t outputSize);
  // Decodes one block whose header-size byte was already read; adds its index record.
  tessel::Result<void> decodeBlock(int sizeByte, unsigned checkId, CompressedInput& input, std::uint64_t outputSize);

  Lzma2Decoder lzma2_;
  LzWindow window_;
  XzCheck check_;
  std::uint64_t blockOutput_ = 0;
  // The blocks seen in the current stream, as the index must list them.
  Sha256 records_;
  std::uint64_t blocks_ = 0;
};

}  // namespace archiver
