// The fuzzing entry: an input is one archive, or several volumes separated by
// volumeSeparator. Every entry is read as the extractor reads it (end
// records, central directory, name decoding, path checks, data through Store
// or Deflate with its CRC), but into memory instead of files.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "archiver/central_directory.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/entry_decoder.h"
#include "archiver/memory_volumes.h"
#include "archiver/name_decoding.h"
#include "archiver/path_safety.h"

namespace {

constexpr std::string_view volumeSeparator = "--7za-volume--";
// Enough for any real entry in a small input; stops decompression bombs.
constexpr std::uint64_t outputLimit = 64ull << 20;

// Counts the decoded bytes and refuses more than outputLimit in one input.
class CountingSink final : public archiver::EntrySink {
 public:
  tessel::Result<void> Write(archiver::Bytes bytes) override {
    total_ += bytes.size();
    if (total_ > outputLimit) return tessel::newError("output limit");
    return tessel::Ok();
  }

 private:
  std::uint64_t total_ = 0;
};

// No OEM code page in the fuzzer: names that need one take the UTF-8 path or fail.
tessel::Result<std::string> noOemCodePage(archiver::Bytes) { return tessel::newError("no OEM code page"); }

std::vector<archiver::Bytes> splitVolumes(archiver::Bytes input) {
  std::vector<archiver::Bytes> volumes;
  std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(volumeSeparator, start);
    if (end == std::string_view::npos) break;
    volumes.push_back(input.subspan(start, end - start));
    start = end + volumeSeparator.size();
  }
  volumes.push_back(input.subspan(start));
  return volumes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  archiver::MemoryVolumes volumes(splitVolumes(archiver::Bytes(data, size)));
  auto location = archiver::FindCentralDirectory(volumes);
  if (!location) return 0;
  archiver::CentralDirectoryReader reader(volumes, *location);
  static archiver::EntryDecoder decoder;  // its buffers are reused, as across the entries of one archive
  CountingSink sink;
  for (;;) {
    auto entry = reader.Next();
    if (!entry || !*entry) return 0;
    const archiver::CentralEntry& record = **entry;
    auto name = archiver::DecodeEntryName(record.rawName, record.flags, static_cast<std::uint8_t>(record.versionMadeBy >> 8),
                                          record.extra, &noOemCodePage);
    if (name) (void)archiver::SafeRelativePath(*name);
    (void)decoder.Decode(volumes, record, sink);
  }
}
