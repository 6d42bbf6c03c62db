#include "archiver/lzma2_decoder.h"

namespace archiver {

namespace {

tessel::Error damaged(const char* what) { return tessel::newError(std::string("its XZ data is damaged (") + what + ")"); }
tessel::Error endsEarly() { return tessel::newError("its XZ data ends early (damaged data)"); }

// Reads `count` bytes of a chunk header as one big-endian number; false at the end of the data.
bool readBigEndian(CompressedInput& input, int count, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    int byte = input.Next();
    if (byte < 0) return false;
    value = value << 8 | static_cast<unsigned>(byte);
  }
  return true;
}

}  // namespace

std::optional<std::uint32_t> Lzma2DictionarySize(unsigned char byte) {
  if (byte > 40) return std::nullopt;
  if (byte == 40) return 0xFFFFFFFFu;
  return (2u | (byte & 1u)) << (byte / 2 + 11);
}

tessel::Result<void> Lzma2Decoder::Decode(CompressedInput& input, LzWindow& window) {
  needDictionaryReset_ = true;
  needProperties_ = true;
  for (;;) {
    int control = input.Next();
    if (control < 0) return endsEarly();
    if (control == 0x00) return tessel::Ok();
    // A dictionary reset: an uncompressed chunk 0x01 or an LZMA chunk 0xE0..0xFF.
    if (control >= 0xE0 || control == 0x01) {
      needProperties_ = true;
      needDictionaryReset_ = false;
      window.Reset();
      lzma_.ResetPosition();
    } else if (needDictionaryReset_) {
      return damaged("its first LZMA2 chunk does not reset the dictionary");
    }
    if (control >= 0x80) {
      if (auto decoded = decodeLzmaChunk(static_cast<unsigned>(control), input, window); !decoded) return decoded;
      continue;
    }
    if (control > 0x02) return damaged("an LZMA2 chunk of an unknown kind");
    // Pass: an uncompressed chunk goes into the dictionary as it stands.
    std::uint32_t size;
    if (!readBigEndian(input, 2, size)) return endsEarly();
    std::size_t remaining = size + 1;
    lzma_.Advance(remaining);
    while (remaining > 0) {
      Bytes block = input.Take(remaining);
      if (block.empty()) return endsEarly();
      if (auto appended = window.Append(block); !appended) return appended;
      remaining -= block.size();
    }
    if (auto flushed = window.Flush(); !flushed) return flushed;
  }
}

tessel::Result<void> Lzma2Decoder::decodeLzmaChunk(unsigned control, CompressedInput& input, LzWindow& window) {
  std::uint32_t unpacked, packed;
  if (!readBigEndian(input, 2, unpacked) || !readBigEndian(input, 2, packed)) return endsEarly();
  unpacked += ((control & 0x1Fu) << 16) + 1;
  packed += 1;
  // Pass: the resets the control byte asks for (new properties imply a state reset).
  if (control >= 0xC0) {
    int byte = input.Next();
    if (byte < 0) return endsEarly();
    auto bits = ParseLiteralBits(static_cast<unsigned char>(byte));
    if (!bits || bits->lc + bits->lp > 4) return damaged("invalid LZMA2 properties");
    needProperties_ = false;
    lzma_.SetLiteralBits(*bits);
    lzma_.ResetState();
  } else if (needProperties_) {
    return damaged("an LZMA2 chunk without the properties it needs");
  } else if (control >= 0xA0) {
    lzma_.ResetState();
  }
  // Pass: the chunk's own range coder over exactly its packed bytes.
  RangeInput in(input, packed);
  RangeCoder coder;
  if (!coder.Start(in) && !in.Failed()) return damaged("an LZMA2 chunk starts with a bad byte");
  auto stop = lzma_.Decode(coder, in, window, unpacked);
  if (!stop) return stop.error();
  if (in.Failed()) return input.Remaining() == 0 ? endsEarly() : damaged("an LZMA2 chunk is shorter than its data");
  if (*stop == LzmaDecoder::Stop::EndMarker) return damaged("an end marker inside an LZMA2 chunk");
  bool clean = coder.Finish(in);
  if (in.Failed() || !clean || coder.Unconsumed() > 0 || in.Untaken() > 0)
    return damaged("an LZMA2 chunk's size does not match its data");
  return tessel::Ok();
}

}  // namespace archiver
