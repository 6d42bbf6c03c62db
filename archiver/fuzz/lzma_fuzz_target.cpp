// Differential fuzzing of our LZMA and XZ decoders against liblzma: the same
// input decoded by both must give the same bytes, or fail in both.
//
// Input: one mode byte, three bytes of declared size (little-endian), then an
// entry's compressed data. Mode bit 0: XZ (method 95) or LZMA (method 14);
// bit 1: the LZMA entry announces an end marker (general-purpose bit 1).
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archiver/entry_decoder.h"
#include "archiver/lzma_method.h"
#include "archiver/method_decoder.h"
#include "archiver/xz_decoder.h"

namespace {

constexpr std::size_t xzOutputLimit = 1 << 20;
constexpr std::uint64_t libraryMemoryLimit = 128u << 20;

class CollectingSink final : public archiver::EntrySink {
 public:
  tessel::Result<void> Write(archiver::Bytes bytes) override {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return tessel::Ok();
  }
  std::vector<unsigned char> data;
};

struct Outcome {
  bool ok = false;
  bool skip = false;  // a case the two decoders are not meant to agree on
  std::vector<unsigned char> data;
  std::string why;
};

// Our decoder, fed in blocks of an odd size to cross refill boundaries.
Outcome decodeOurs(archiver::MethodDecoder& decoder, const archiver::CentralEntry& entry, archiver::Bytes data) {
  std::vector<unsigned char> buffer(777);
  std::size_t offset = 0;
  archiver::CompressedInput input(
      [&](std::span<unsigned char> into) -> tessel::Result<std::size_t> {
        std::size_t count = std::min(into.size(), data.size() - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
        offset += count;
        return count;
      },
      data.size(), buffer);
  CollectingSink sink;
  archiver::DecodedOutput output(sink, entry.uncompressedSize);
  auto decoded = decoder.Decode(entry, input, output);
  Outcome outcome;
  outcome.ok = decoded.has_value();
  if (!decoded) outcome.why = decoded.error().Message();
  outcome.skip = !decoded && outcome.why.find("cannot decode") != std::string::npos;
  outcome.data = std::move(sink.data);
  return outcome;
}

// liblzma over the whole input at once, with at most `limit` bytes of output.
Outcome runLibrary(lzma_stream& stream, archiver::Bytes data, std::size_t limit) {
  Outcome outcome;
  outcome.data.resize(limit + 1);
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = outcome.data.data();
  stream.avail_out = outcome.data.size();
  lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
  outcome.data.resize(outcome.data.size() - stream.avail_out);
  outcome.ok = ret == LZMA_STREAM_END && outcome.data.size() <= limit;
  outcome.skip = ret == LZMA_MEMLIMIT_ERROR || ret == LZMA_MEM_ERROR;
  outcome.why = "liblzma " + std::to_string(ret);
  if (ret == LZMA_STREAM_END && stream.avail_in != 0) {
    outcome.ok = false;  // bytes after the end: we count them as damage
    outcome.why = "liblzma left input";
  }
  lzma_end(&stream);
  return outcome;
}

Outcome decodeLzmaWithLibrary(archiver::Bytes data, std::uint64_t size, bool marker) {
  Outcome skip;
  skip.skip = true;
  if (data.size() < 9 || (data[2] | data[3] << 8) != 5) return skip;
  auto bits = archiver::ParseLiteralBits(data[4]);
  if (!bits || bits->lc + bits->lp > 4) return skip;  // liblzma refuses what 7-Zip allows
  lzma_options_lzma options{};
  options.lc = bits->lc;
  options.lp = bits->lp;
  options.pb = bits->pb;
  options.dict_size = data[5] | data[6] << 8 | data[7] << 16 | std::uint32_t{data[8]} << 24;
  if (options.dict_size > libraryMemoryLimit) options.dict_size = libraryMemoryLimit;  // beyond the output anyway
  if (marker) {
    lzma_set_ext_size(options, UINT64_MAX);  // the marker is required
  } else {
    lzma_set_ext_size(options, size);  // exactly this much, no marker
  }
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&stream, filters) != LZMA_OK) return skip;
  Outcome outcome = runLibrary(stream, data.subspan(9), static_cast<std::size_t>(size));
  if (marker && outcome.ok && outcome.data.size() != size) outcome.ok = false;
  return outcome;
}

Outcome decodeXzWithLibrary(archiver::Bytes data) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, libraryMemoryLimit, LZMA_CONCATENATED | LZMA_TELL_UNSUPPORTED_CHECK) != LZMA_OK)
    std::abort();
  Outcome outcome = runLibrary(stream, data, xzOutputLimit);
  if (outcome.data.size() > xzOutputLimit) outcome.skip = true;  // we were told less: not comparable
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool xz = data[0] & 1;
  const bool marker = data[0] & 2;
  archiver::Bytes payload(data + 4, size - 4);
  archiver::CentralEntry entry;
  Outcome ours, library;
  if (xz) {
    entry.method = archiver::xzMethod;
    entry.uncompressedSize = xzOutputLimit;
    archiver::XzDecoder decoder;
    ours = decodeOurs(decoder, entry, payload);
    library = decodeXzWithLibrary(payload);
  } else {
    entry.method = archiver::lzmaMethod;
    entry.flags = marker ? archiver::lzmaEndMarkerFlag : 0;
    entry.uncompressedSize = data[1] | data[2] << 8 | data[3] << 16;
    archiver::ZipLzmaDecoder decoder;
    ours = decodeOurs(decoder, entry, payload);
    // The entry decoder refuses a stream that ends before the declared size.
    if (ours.ok && ours.data.size() != entry.uncompressedSize) ours.ok = false;
    library = decodeLzmaWithLibrary(payload, entry.uncompressedSize, marker);
  }
  if (ours.skip || library.skip) return 0;
  if (ours.ok != library.ok || (ours.ok && ours.data != library.data)) {
    std::fprintf(stderr, "mismatch (%s): ours %s (%zu bytes: %s), liblzma %s (%zu bytes: %s)\n", xz ? "xz" : "lzma",
                 ours.ok ? "ok" : "failed", ours.data.size(), ours.why.c_str(), library.ok ? "ok" : "failed",
                 library.data.size(), library.why.c_str());
    std::abort();
  }
  return 0;
}
