// The extra fields of ZIP headers that the reader uses: ZIP64 sizes and
// offsets, the Info-ZIP Unicode path, and modification times (NTFS and the
// Info-ZIP extended timestamp).
#pragma once

#include <cstdint>
#include <optional>

#include "archiver/byte_reader.h"
#include "archiver/file_time.h"
#include "tessel/result.h"

namespace archiver {

inline constexpr std::uint16_t zip64ExtraId = 0x0001;
inline constexpr std::uint16_t ntfsExtraId = 0x000a;
inline constexpr std::uint16_t extendedTimestampExtraId = 0x5455;
inline constexpr std::uint16_t unicodePathExtraId = 0x7075;

// The data of the first extra field with the given id; none when absent. A
// field whose length runs past the end of the block ends the search.
std::optional<Bytes> FindExtraField(Bytes extra, std::uint16_t id);

// The header values that ZIP64 can widen. A value saturated in the header
// (0xFFFFFFFF, or 0xFFFF for the disk) stands for one in the ZIP64 field.
struct Zip64Values {
  std::uint64_t uncompressedSize = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
  std::uint32_t diskStart = 0;
};

// Replaces each saturated value with the next one of the ZIP64 extra field, in
// the format's order (uncompressed size, compressed size, offset, disk). An
// error, leaving values as they were, when a saturated value has no ZIP64
// value to replace it.
tessel::Result<void> ApplyZip64Extra(Bytes extra, Zip64Values& values);

// The UTF-8 name of a valid Info-ZIP Unicode path field (version 1, checksum
// of the header's raw name matching); none otherwise.
std::optional<Bytes> UnicodePathName(Bytes extra, Bytes rawName);

// The modification time of the NTFS extra field, or else of the extended
// timestamp field; none when neither gives one.
std::optional<FileTime> ExtraModificationTime(Bytes extra);

}  // namespace archiver
