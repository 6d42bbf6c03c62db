#include "archiver/lzma_method.h"

#include <string>

namespace archiver {

namespace {
constexpr std::size_t headerSize = 4;
constexpr std::size_t propertiesSize = 5;

tessel::Error endsEarly() { return tessel::newError("its LZMA data ends early (damaged data)"); }
}  // namespace

tessel::Result<void> ZipLzmaDecoder::Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) {
  // Pass 1: the header and the properties.
  unsigned char header[headerSize + propertiesSize];
  for (auto& byte : header) {
    int next = input.Next();
    if (next < 0) return endsEarly();
    byte = static_cast<unsigned char>(next);
  }
  unsigned declaredProperties = header[2] | header[3] << 8;
  if (declaredProperties != propertiesSize)
    return tessel::newError("its LZMA header is damaged (properties of " + std::to_string(declaredProperties) +
                            " bytes instead of 5)");
  auto bits = ParseLiteralBits(header[4]);
  if (!bits) return tessel::newError("its LZMA properties are invalid (damaged header)");
  std::uint32_t dictionary = header[5] | header[6] << 8 | header[7] << 16 | std::uint32_t{header[8]} << 24;

  // Pass 2: a window no larger than the entry needs, within the limit.
  std::uint64_t windowSize = WindowSizeFor(dictionary, entry.uncompressedSize);
  if (windowSize > maxDecoderMemory)
    return tessel::newError("its LZMA dictionary of " + DescribeSize(windowSize) + " is larger than the " +
                            DescribeSize(maxDecoderMemory) + " limit");
  window_.Allocate(static_cast<std::size_t>(windowSize));
  window_.SetTarget([&output](Bytes bytes) { return output.Write(bytes); });
  lzma_.SetLiteralBits(*bits);
  lzma_.ResetState();
  lzma_.ResetPosition();

  // Pass 3: the stream, up to the declared size.
  RangeInput in(input, input.Remaining());
  RangeCoder coder;
  bool startsWithZero = coder.Start(in);
  if (in.Failed()) return endsEarly();
  if (!startsWithZero) return tessel::newError("its LZMA data is damaged (bad first byte)");
  auto stop = lzma_.Decode(coder, in, window_, entry.uncompressedSize);
  if (!stop) return stop.error();
  if (in.Failed()) return endsEarly();

  // Pass 4: the end marker exactly where the flag announces it, and nothing after the end.
  bool markerExpected = entry.flags & lzmaEndMarkerFlag;
  if (*stop == LzmaDecoder::Stop::EndMarker && !markerExpected)
    return tessel::newError("its LZMA data has an end marker although its header announces none (damaged data)");
  if (*stop == LzmaDecoder::Stop::Limit && markerExpected) {
    auto marker = lzma_.DecodeEndMarker(coder, in, window_);
    // No marker where the data is used up: it was never written.
    bool usedUp = in.Failed() || (coder.Unconsumed() == 0 && in.Untaken() == 0);
    if (!marker && usedUp)
      return tessel::newError("its LZMA data lacks the end marker its header announces (damaged data)");
    if (!marker) return marker;
  }
  bool clean = coder.Finish(in);
  if (in.Failed()) return endsEarly();
  if (!clean) {
    // Say so when the unexpected rest is an end marker.
    if (!markerExpected && *stop == LzmaDecoder::Stop::Limit && lzma_.DecodeEndMarker(coder, in, window_))
      return tessel::newError("its LZMA data has an end marker although its header announces none (damaged data)");
    return tessel::newError("its LZMA data is damaged (it does not end cleanly)");
  }
  std::uint64_t unused = coder.Unconsumed() + in.Untaken();
  if (unused > 0)
    return tessel::newError("its LZMA data is followed by " + std::to_string(unused) + " unused bytes (damaged data)");
  return tessel::Ok();
}

}  // namespace archiver
