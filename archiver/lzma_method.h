// ZIP's LZMA method (14): a 4-byte header (the encoder's version and the
// properties' size), the 5 properties bytes, then one LZMA stream that ends
// with an end marker when general-purpose bit 1 says so, else after exactly
// the declared size.
#pragma once

#include "archiver/lz_window.h"
#include "archiver/lzma_decoder.h"
#include "archiver/method_decoder.h"

namespace archiver {

constexpr std::uint16_t lzmaMethod = 14;
// General-purpose flag bit 1 of an LZMA entry: the stream ends with an end marker.
constexpr std::uint16_t lzmaEndMarkerFlag = 0x0002;

class ZipLzmaDecoder final : public MethodDecoder {
 public:
  tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) override;

 private:
  LzmaDecoder lzma_;
  LzWindow window_;
};

}  // namespace archiver
