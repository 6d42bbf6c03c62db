/*
 * Reads ZIP extra-field blocks: one walker over the id, length and data records finds a field, and
 * the ZIP64, Unicode path and timestamp readers parse that field's data with a ByteReader.
 * ApplyZip64Extra widens saturated header values, UnicodePathName accepts a name only when its
 * checksum matches the raw name, and ExtraModificationTime prefers NTFS times.
 */
#include "archiver/extra_fields.h"

#include <zlib.h>

namespace archiver {

std::optional<Bytes> FindExtraField(Bytes extra, std::uint16_t id) {
  ByteReader reader(extra);
  // Each record starts with a 4-byte id and length; fewer trailing bytes are ignored.
  while (reader.Remaining() >= 4) {
    std::uint16_t fieldId = reader.U16();
    std::uint16_t length = reader.U16();
    Bytes data = reader.Take(length);
    // A length past the block's end fails Take, which stops the search.
    if (!reader.Ok()) return std::nullopt;
    if (fieldId == id) return data;
  }
  return std::nullopt;
}

tessel::Result<void> ApplyZip64Extra(Bytes extra, Zip64Values& values) {
  constexpr std::uint32_t saturated32 = 0xFFFFFFFF;
  constexpr std::uint16_t saturated16 = 0xFFFF;
  bool needUncompressed = values.uncompressedSize == saturated32;
  bool needCompressed = values.compressedSize == saturated32;
  bool needOffset = values.localHeaderOffset == saturated32;
  bool needDisk = values.diskStart == saturated16;
  // Nothing saturated means the field is never looked up, so its absence matters only when a value
  // needs it.
  if (!needUncompressed && !needCompressed && !needOffset && !needDisk) return tessel::Ok();

  std::optional<Bytes> field = FindExtraField(extra, zip64ExtraId);
  if (!field) return tessel::newError("ZIP64 extra field missing");
  ByteReader reader(*field);
  // Writing to a copy keeps values unchanged on failure; needing both sizes takes 16 bytes, so an
  // 8-byte field fails.
  Zip64Values widened = values;
  if (needUncompressed) widened.uncompressedSize = reader.U64();
  if (needCompressed) widened.compressedSize = reader.U64();
  if (needOffset) widened.localHeaderOffset = reader.U64();
  if (needDisk) widened.diskStart = reader.U32();
  if (!reader.Ok()) return tessel::newError("ZIP64 extra field too short");
  values = widened;
  return tessel::Ok();
}

std::optional<Bytes> UnicodePathName(Bytes extra, Bytes rawName) {
  std::optional<Bytes> field = FindExtraField(extra, unicodePathExtraId);
  if (!field) return std::nullopt;
  ByteReader reader(*field);
  std::uint8_t version = reader.U8();
  std::uint32_t nameCrc = reader.U32();
  if (!reader.Ok() || version != 1) return std::nullopt;
  // A checksum over the raw name tells whether the header name was changed by
  // a tool that did not update this field.
  uLong actual = crc32(0L, rawName.data(), static_cast<uInt>(rawName.size()));
  if (actual != nameCrc) return std::nullopt;
  return reader.Take(reader.Remaining());
}

namespace {

// NTFS field: 4 reserved bytes, then tagged attributes; tag 1 holds the
// modification, access and creation times as 64-bit file times.
std::optional<FileTime> ntfsModificationTime(Bytes data) {
  ByteReader reader(data);
  reader.Skip(4);
  while (reader.Ok() && reader.Remaining() >= 4) {
    std::uint16_t tag = reader.U16();
    std::uint16_t size = reader.U16();
    Bytes value = reader.Take(size);
    if (!reader.Ok()) break;
    // Only the first 8 bytes of tag 1 are read; a shorter tag 1 is passed over.
    if (tag == 1 && size >= 8) {
      std::uint64_t ticks = ByteReader(value).U64();
      // Zero, or ticks that would be negative as int64, give none.
      if (ticks == 0 || ticks > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return FileTime{static_cast<std::int64_t>(ticks)};
    }
  }
  return std::nullopt;
}

// Extended timestamp: a flags byte, then (flag bit 0) the modification time
// as signed 32-bit Unix seconds.
std::optional<FileTime> extendedModificationTime(Bytes data) {
  ByteReader reader(data);
  std::uint8_t flags = reader.U8();
  if (!(flags & 1)) return std::nullopt;
  // Read as signed so times before 1970 stay negative.
  auto seconds = static_cast<std::int32_t>(reader.U32());
  if (!reader.Ok()) return std::nullopt;
  return FileTimeFromUnix(seconds);
}

}  // namespace

std::optional<FileTime> ExtraModificationTime(Bytes extra) {
  // An NTFS field giving no time falls through to the extended timestamp.
  if (auto ntfs = FindExtraField(extra, ntfsExtraId))
    if (auto time = ntfsModificationTime(*ntfs)) return time;
  if (auto extended = FindExtraField(extra, extendedTimestampExtraId)) return extendedModificationTime(*extended);
  return std::nullopt;
}

}  // namespace archiver
