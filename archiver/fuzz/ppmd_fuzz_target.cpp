// The PPMd decoder's fuzzing entry: an input is a little-endian 32-bit
// declared size, a 32-bit CRC-32 (used only by the seed check), and the
// entry's PPMd data (header word, then range-coded symbols). The decoder must
// end every input with success or an error, within the declared model memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archiver/entry_decoder.h"
#include "archiver/ppmd_decoder.h"

namespace {

// Stops decompression bombs: a tiny input may declare gigabytes.
constexpr std::uint32_t kOutputLimit = 4u << 20;

class DiscardingSink final : public archiver::EntrySink {
 public:
  tessel::Result<void> Write(archiver::Bytes) override { return tessel::Ok(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint32_t declared = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24;
  if (declared > kOutputLimit) declared %= kOutputLimit;
  std::span<const std::uint8_t> stream(data + 8, size - 8);
  // One decoder for the whole run, as a worker keeps its decoder: reuse of the model memory is fuzzed too.
  static archiver::PpmdDecoder decoder;
  static unsigned char buffer[4096];
  std::size_t position = 0;
  archiver::CompressedInput input(
      [&](std::span<unsigned char> into) -> tessel::Result<std::size_t> {
        std::size_t count = std::min(into.size(), stream.size() - position);
        std::copy_n(stream.begin() + position, count, into.begin());
        position += count;
        return count;
      },
      stream.size(), buffer);
  DiscardingSink sink;
  archiver::DecodedOutput output(sink, declared);
  archiver::CentralEntry entry;
  entry.method = 98;
  entry.uncompressedSize = declared;
  entry.compressedSize = stream.size();
  (void)decoder.Decode(entry, input, output);
  return 0;
}
