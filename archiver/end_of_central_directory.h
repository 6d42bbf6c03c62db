// Finding the central directory from the end records of the last volume:
// the end of central directory record and, when present, the ZIP64 locator
// and ZIP64 end record.
#pragma once

#include <cstdint>

#include "archiver/volume_source.h"
#include "tessel/result.h"

namespace archiver {

struct CentralDirectoryLocation {
  std::uint32_t volumeCount = 1;  // disks in the archive; the last holds the end records
  std::uint32_t disk = 0;         // disk where the central directory starts
  std::uint64_t offset = 0;       // its offset within that disk
  std::uint64_t size = 0;         // its size in bytes
  std::uint64_t entryCount = 0;   // entries it declares
};

// The most volumes an archive may have (".z01" to ".z65535" and the ".zip").
inline constexpr std::uint32_t maxVolumeCount = 65536;

// Reads the end records at the end of the last volume of `volumes` (whose
// count is still 1) and sets the volume count. Errors name the volume.
tessel::Result<CentralDirectoryLocation> FindCentralDirectory(VolumeSource& volumes);

}  // namespace archiver
