// Fuzzes the Deflate64 decoder. Any input is a stream that must decode or fail
// cleanly; where zlib accepts it as plain Deflate, the decoder's Deflate
// flavour gives zlib's bytes. zlib's own stream of the input decodes to the
// input under both flavours, except under Deflate64 where zlib may have used
// length code 285 (a match of 258 bytes, which means something else there).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "archiver/deflate64_decoder.h"
#include "archiver/fuzz/decode_in_memory.h"
#include "archiver/fuzz/method_fuzz_support.h"

namespace {

using Buffer = std::vector<unsigned char>;
constexpr std::size_t outputLimit = 16u << 20;

// zlib's reading of a raw Deflate stream; none when it refuses it or it decodes to more than the limit.
std::optional<Buffer> zlibInflate(archiver::Bytes input) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<unsigned char*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  Buffer out(64 * 1024);  // grown as needed: a large buffer per input slows the fuzzer down
  std::size_t produced = 0;
  int status;
  for (;;) {
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    if (status != Z_OK || stream.avail_out != 0 || out.size() >= outputLimit) break;
    out.resize(std::min(outputLimit, 2 * out.size()));
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(produced);
  return out;
}

Buffer zlibDeflate(archiver::Bytes input, int level) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Buffer out(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<unsigned char*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Whether some 258 bytes occur twice in the input (a rolling hash; a
// collision only makes the check more cautious).
bool mayHold258ByteMatch(archiver::Bytes input) {
  constexpr std::size_t length = 258;
  if (input.size() < 2 * length) return false;
  constexpr std::uint64_t base = 1099511628211ull;
  std::uint64_t power = 1;
  for (std::size_t i = 1; i < length; ++i) power *= base;
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < length; ++i) hash = hash * base + input[i];
  std::unordered_set<std::uint64_t> seen{hash};
  for (std::size_t i = length; i < input.size(); ++i) {
    hash = (hash - input[i - length] * power) * base + input[i];
    if (!seen.insert(hash).second) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using archiver::DeflateFlavor;
  static archiver::Deflate64Decoder deflate64;  // kept across inputs, as across a worker's entries
  static archiver::Deflate64Decoder deflate(DeflateFlavor::deflate);
  archiver::Bytes input(data, size);
  std::size_t bufferSize = 1 + size % 61;

  // Pass 1: the input as a stream.
  (void)archiver::DecodeInMemory(deflate64, input, outputLimit, bufferSize);
  if (auto reference = zlibInflate(input)) {
    auto ours = archiver::DecodeInMemory(deflate, input, reference->size(), bufferSize);
    if (!ours) archiver::FuzzFault(("zlib accepts a stream that the Deflate flavour refuses: " + ours.error().Message()).c_str());
    if (*ours != *reference) archiver::FuzzFault("the Deflate flavour decodes a stream differently from zlib");
  }

  // Pass 2: zlib's stream of the input.
  Buffer packed = zlibDeflate(input, static_cast<int>(size % 10));
  auto plain = archiver::DecodeInMemory(deflate, packed, size, bufferSize);
  if (!plain || !std::equal(plain->begin(), plain->end(), input.begin(), input.end()))
    archiver::FuzzFault("zlib's stream does not decode to its input under the Deflate flavour");
  if (!mayHold258ByteMatch(input)) {
    auto wide = archiver::DecodeInMemory(deflate64, packed, size, bufferSize);
    if (!wide || !std::equal(wide->begin(), wide->end(), input.begin(), input.end()))
      archiver::FuzzFault("zlib's stream without length 258 does not decode to its input under Deflate64");
  }
  return 0;
}
