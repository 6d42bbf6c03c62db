#include "archiver/end_of_central_directory.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archiver/byte_reader.h"

namespace archiver {

namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::size_t endRecordSize = 22;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t maxCommentSize = 0xFFFF;

// 'name', built by appending (GCC 12 warns falsely about "'" + std::string).
std::string quoted(const std::string& name) {
  std::string text(1, '\'');
  text.append(name).push_back('\'');
  return text;
}

struct Tail {
  std::vector<unsigned char> bytes;  // the last bytes of the volume
  std::uint64_t start = 0;           // their offset in the volume
};

// The last bytes of the volume that can hold the end record and its comment,
// and the ZIP64 locator in front of it.
tessel::Result<Tail> readTail(VolumeSource& volumes, std::uint32_t disk) {
  auto size = volumes.Size(disk);
  if (!size) return size.error();
  Tail tail;
  std::uint64_t length = std::min<std::uint64_t>(*size, endRecordSize + maxCommentSize + zip64LocatorSize);
  tail.start = *size - length;
  tail.bytes.resize(length);
  std::size_t done = 0;
  while (done < length) {
    auto read = volumes.ReadAt(disk, tail.start + done, std::span(tail.bytes).subspan(done));
    if (!read) return read.error();
    if (*read == 0) return tessel::newError("volume '" + volumes.Name(disk) + "' changed while being read");
    done += *read;
  }
  return tail;
}

// The position of the end record in the tail: the last signature whose
// comment reaches exactly to the end of the volume (a comment may itself
// contain the signature), or failing that the last whose comment fits.
std::optional<std::size_t> findEndRecord(const std::vector<unsigned char>& tail) {
  if (tail.size() < endRecordSize) return std::nullopt;
  std::optional<std::size_t> fitting;
  for (std::size_t at = tail.size() - endRecordSize + 1; at-- > 0;) {
    if (LoadU32(&tail[at]) != endSignature) continue;
    std::size_t commentLength = tail[at + 20] | tail[at + 21] << 8;
    if (at + endRecordSize + commentLength == tail.size()) return at;
    if (!fitting && at + endRecordSize + commentLength <= tail.size()) fitting = at;
  }
  return fitting;
}

tessel::Result<void> readZip64End(VolumeSource& volumes, Bytes locator, std::uint32_t lastDisk,
                                  CentralDirectoryLocation& location) {
  ByteReader reader(locator);
  reader.U32();  // signature, checked by the caller
  std::uint32_t endDisk = reader.U32();
  std::uint64_t endOffset = reader.U64();
  std::uint32_t totalDisks = reader.U32();
  std::string volume = quoted(volumes.Name(lastDisk));
  if (totalDisks == 0 || totalDisks > maxVolumeCount)
    return tessel::newError("the ZIP64 end record in " + volume + " is damaged (bad volume count)");
  volumes.SetCount(totalDisks);
  if (endDisk >= totalDisks) return tessel::newError("the ZIP64 end record in " + volume + " is damaged (bad volume)");

  unsigned char record[zip64EndSize];
  std::size_t done = 0;
  while (done < sizeof record) {
    auto read = volumes.ReadAt(endDisk, endOffset + done, std::span(record).subspan(done));
    if (!read) return read.error();
    if (*read == 0) return tessel::newError("the ZIP64 end record in " + volume + " is missing or truncated");
    done += *read;
  }
  ByteReader fields(record);
  if (fields.U32() != zip64EndSignature) return tessel::newError("the ZIP64 end record in " + volume + " is missing");
  fields.U64();  // record size
  fields.U16();  // version made by
  fields.U16();  // version needed
  fields.U32();  // this disk: some writers leave it 0; the locator's count governs
  location.disk = fields.U32();
  fields.U64();  // entries on this disk
  location.entryCount = fields.U64();
  location.size = fields.U64();
  location.offset = fields.U64();
  location.volumeCount = totalDisks;
  return tessel::Ok();
}

}  // namespace

tessel::Result<CentralDirectoryLocation> FindCentralDirectory(VolumeSource& volumes) {
  std::uint32_t lastDisk = volumes.Count() - 1;
  std::string volume = quoted(volumes.Name(lastDisk));
  auto tail = readTail(volumes, lastDisk);
  if (!tail) return tail.error();
  auto at = findEndRecord(tail->bytes);
  if (!at)
    return tessel::newError(volume + " is not a ZIP archive, or it is truncated (no end of central directory record)");

  ByteReader reader(Bytes(tail->bytes).subspan(*at));
  reader.U32();  // signature
  std::uint32_t thisDisk = reader.U16();
  CentralDirectoryLocation location;
  location.disk = reader.U16();
  reader.U16();  // entries on this disk
  location.entryCount = reader.U16();
  location.size = reader.U32();
  location.offset = reader.U32();
  location.volumeCount = thisDisk + 1;

  bool hasLocator = *at >= zip64LocatorSize && LoadU32(&tail->bytes[*at - zip64LocatorSize]) == zip64LocatorSignature;
  if (hasLocator) {
    auto zip64 = readZip64End(volumes, Bytes(tail->bytes).subspan(*at - zip64LocatorSize, zip64LocatorSize),
                              lastDisk, location);
    if (!zip64) return zip64.error();
  } else {
    volumes.SetCount(location.volumeCount);
  }
  if (location.disk >= location.volumeCount)
    return tessel::newError("the end of central directory record in " + volume + " is damaged (bad volume number)");
  return location;
}

}  // namespace archiver
