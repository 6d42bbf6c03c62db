// The volumes of an archive as numbered byte ranges. A split ZIP's volumes
// are disks 0 .. count-1; the last holds the end of the central directory
// and is the one the user names (the ".zip").
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tessel/result.h"

namespace archiver {

class VolumeSource {
 public:
  virtual ~VolumeSource() = default;

  // The number of volumes; 1 until SetCount is told the archive's count.
  virtual std::uint32_t Count() const = 0;
  // Sets the number of volumes, as the end of the central directory gives it.
  virtual void SetCount(std::uint32_t count) = 0;
  // The volume's name for messages (its file name).
  virtual std::string Name(std::uint32_t disk) const = 0;
  // The volume's size; an error naming the volume when it is missing or unreadable.
  virtual tessel::Result<std::uint64_t> Size(std::uint32_t disk) = 0;
  // Reads up to buffer.size() bytes at offset; fewer only at the volume's end.
  virtual tessel::Result<std::size_t> ReadAt(std::uint32_t disk, std::uint64_t offset,
                                             std::span<unsigned char> buffer) = 0;
};

}  // namespace archiver
