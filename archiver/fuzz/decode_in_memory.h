// Runs one method decoder over compressed bytes in memory, through the same
// seam the entry decoder uses: for the fuzz targets and the decoders' tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archiver/central_directory.h"
#include "archiver/entry_decoder.h"
#include "archiver/method_decoder.h"

namespace archiver {

// Collects the decoded bytes.
class MemorySink final : public EntrySink {
 public:
  tessel::Result<void> Write(Bytes bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return tessel::Ok();
  }
  std::vector<unsigned char>& Data() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// Decodes `compressed` as an entry declaring `declaredSize` bytes, refilling
// the input through a buffer of `bufferSize` bytes (small sizes cross many
// buffer boundaries). The bytes, or the decoder's error.
inline tessel::Result<std::vector<unsigned char>> DecodeInMemory(MethodDecoder& decoder, Bytes compressed,
                                                                 std::uint64_t declaredSize,
                                                                 std::size_t bufferSize = 4096) {
  std::size_t offset = 0;
  auto refill = [&](std::span<unsigned char> buffer) -> tessel::Result<std::size_t> {
    std::size_t count = std::min(buffer.size(), compressed.size() - offset);
    std::memcpy(buffer.data(), compressed.data() + offset, count);
    offset += count;
    return count;
  };
  std::vector<unsigned char> buffer(bufferSize);
  CompressedInput input(refill, compressed.size(), buffer);
  MemorySink sink;
  DecodedOutput output(sink, declaredSize);
  CentralEntry entry;
  entry.compressedSize = compressed.size();
  entry.uncompressedSize = declaredSize;
  if (auto decoded = decoder.Decode(entry, input, output); !decoded)
    return input.Failure() ? input.Failure() : decoded.error();
  return std::move(sink.Data());
}

}  // namespace archiver
