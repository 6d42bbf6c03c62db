// Sequential reading through an archive's volumes: a read that reaches the
// end of a volume goes on at the start of the next, as split archives store
// headers and data that straddle volumes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archiver/volume_source.h"
#include "tessel/result.h"

namespace archiver {

class VolumeCursor {
 public:
  VolumeCursor(VolumeSource& volumes, std::uint32_t disk, std::uint64_t offset) noexcept
      : volumes_(&volumes), disk_(disk), offset_(offset), firstDisk_(disk) {}

  // Reads up to buffer.size() bytes; 0 only at the end of the last volume. A
  // start position beyond the end of its volume means the volume is truncated.
  tessel::Result<std::size_t> ReadSome(std::span<unsigned char> buffer);
  // Reads exactly buffer.size() bytes or fails naming the volume that ended.
  tessel::Result<void> ReadExact(std::span<unsigned char> buffer);
  // Moves count bytes forward, across volumes as needed.
  tessel::Result<void> Skip(std::uint64_t count);

  std::uint32_t Disk() const noexcept { return disk_; }
  std::uint64_t Offset() const noexcept { return offset_; }
  // The volume where this cursor started, for messages about data that spans volumes.
  std::uint32_t FirstDisk() const noexcept { return firstDisk_; }

 private:
  // Steps to the next volume when at the end of this one; false at the end of the last.
  tessel::Result<bool> settle();

  VolumeSource* volumes_;
  std::uint32_t disk_;
  std::uint64_t offset_;
  std::uint32_t firstDisk_;
};

// A note for an error in data read from volumes first..last: names a volume
// among them (not the last) that is shorter than the archive's other split
// volumes, which means it was cut short. Empty when none is.
std::string ShortVolumeNote(VolumeSource& volumes, std::uint32_t first, std::uint32_t last);

}  // namespace archiver
