// LZMA2, the layer inside XZ: a sequence of chunks, each either stored bytes
// or an LZMA-coded run with its own range coder, which may reset the
// dictionary, the state or the literal/position bits; a zero byte ends it.
#pragma once

#include <cstdint>

#include "archiver/lz_window.h"
#include "archiver/lzma_decoder.h"
#include "archiver/method_decoder.h"

namespace archiver {

// The dictionary size of an LZMA2 properties byte (0..40); none when out of range.
std::optional<std::uint32_t> Lzma2DictionarySize(unsigned char byte);

class Lzma2Decoder {
 public:
  // Decodes one LZMA2 stream (an XZ block's data) into the window, which the
  // caller has allocated; the first chunk must reset the dictionary.
  tessel::Result<void> Decode(CompressedInput& input, LzWindow& window);

 private:
  tessel::Result<void> decodeLzmaChunk(unsigned control, CompressedInput& input, LzWindow& window);

  LzmaDecoder lzma_;
  bool needDictionaryReset_ = true;
  bool needProperties_ = true;
};

}  // namespace archiver
