/*
 * Serves volumes from memory: volume maps a disk number onto the stored vectors, and Size and
 * ReadAt answer through it, naming a disk without bytes as missing.
 */
#include "archiver/memory_volumes.h"

#include <algorithm>
#include <cstring>

namespace archiver {

const Bytes* MemoryVolumes::volume(std::uint32_t disk) const {
  if (disk >= count_ || volumes_.empty()) return nullptr;
  // Counting from the last disk lets fewer vectors than count_ stand for the trailing volumes:
  // with count_ 3 and two vectors, disk 0 is missing, disk 1 is volumes_[0] and disk 2 is
  // volumes_[1].
  std::uint64_t fromEnd = static_cast<std::uint64_t>(count_) - 1 - disk;
  if (fromEnd >= volumes_.size()) return nullptr;
  return &volumes_[volumes_.size() - 1 - fromEnd];
}

std::string MemoryVolumes::Name(std::uint32_t disk) const { return "volume " + std::to_string(disk + 1); }

tessel::Result<std::uint64_t> MemoryVolumes::Size(std::uint32_t disk) {
  const Bytes* bytes = volume(disk);
  if (!bytes) return tessel::newError("missing volume '" + Name(disk) + "'");
  return bytes->size();
}

tessel::Result<std::size_t> MemoryVolumes::ReadAt(std::uint32_t disk, std::uint64_t offset,
                                                  std::span<unsigned char> buffer) {
  const Bytes* bytes = volume(disk);
  if (!bytes) return tessel::newError("missing volume '" + Name(disk) + "'");
  if (offset >= bytes->size()) return std::size_t{0};
  std::size_t count = std::min<std::uint64_t>(buffer.size(), bytes->size() - offset);
  std::memcpy(buffer.data(), bytes->data() + offset, count);
  return count;
}

}  // namespace archiver
