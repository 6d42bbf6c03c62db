// Fuzzes the BZip2 decoder. Any input is a stream that must decode or fail
// cleanly; where libbz2 decodes it whole, the decoder gives libbz2's bytes.
// libbz2's own stream of the input decodes to the input.
#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archiver/bzip2_decoder.h"
#include "archiver/fuzz/decode_in_memory.h"
#include "archiver/fuzz/method_fuzz_support.h"

namespace {

using Buffer = std::vector<unsigned char>;
constexpr std::size_t outputLimit = 16u << 20;

// libbz2's reading of one whole stream that uses all of the input; none when
// it refuses it, leaves input over or decodes to more than the limit.
std::optional<Buffer> libbz2Decompress(archiver::Bytes input) {
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::nullopt;
  char none = 0;
  stream.next_in = input.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(input.data()));
  stream.avail_in = static_cast<unsigned int>(input.size());
  Buffer out(64 * 1024);  // grown as needed: a large buffer per input slows the fuzzer down
  std::size_t produced = 0;
  int status;
  for (;;) {
    stream.next_out = reinterpret_cast<char*>(out.data() + produced);
    stream.avail_out = static_cast<unsigned int>(out.size() - produced);
    status = BZ2_bzDecompress(&stream);
    produced = out.size() - stream.avail_out;
    if (status != BZ_OK || stream.avail_out != 0 || out.size() >= outputLimit) break;
    out.resize(std::min(outputLimit, 2 * out.size()));
  }
  bool whole = status == BZ_STREAM_END && stream.avail_in == 0;
  BZ2_bzDecompressEnd(&stream);
  if (!whole) return std::nullopt;
  out.resize(produced);
  return out;
}

Buffer libbz2Compress(archiver::Bytes input, int level) {
  Buffer out(input.size() + input.size() / 100 + 700);
  unsigned int size = static_cast<unsigned int>(out.size());
  char none = 0;
  char* source = input.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(input.data()));
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, source,
                               static_cast<unsigned int>(input.size()), level, 0, 0) != BZ_OK)
    archiver::FuzzFault("libbz2 could not compress the input");
  out.resize(size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static archiver::Bzip2Decoder decoder;  // kept across inputs, as across a worker's entries
  archiver::Bytes input(data, size);
  std::size_t bufferSize = 1 + size % 61;

  // Pass 1: the input as a stream.
  auto ours = archiver::DecodeInMemory(decoder, input, outputLimit, bufferSize);
  if (auto reference = libbz2Decompress(input)) {
    // The one form libbz2 reads and this decoder refuses by design: randomised blocks.
    bool refusedByDesign = !ours && ours.error().Message().find("randomised") != std::string::npos;
    if (!ours && !refusedByDesign)
      archiver::FuzzFault(("libbz2 accepts a stream that the decoder refuses: " + ours.error().Message()).c_str());
    if (ours && *ours != *reference) archiver::FuzzFault("the decoder decodes a stream differently from libbz2");
  }

  // Pass 2: libbz2's stream of the input, at a block size the input chooses.
  Buffer packed = libbz2Compress(input, 1 + static_cast<int>(size % 9));
  auto decoded = archiver::DecodeInMemory(decoder, packed, size, bufferSize);
  if (!decoded || !std::equal(decoded->begin(), decoded->end(), input.begin(), input.end()))
    archiver::FuzzFault("libbz2's stream does not decode to its input");
  return 0;
}
