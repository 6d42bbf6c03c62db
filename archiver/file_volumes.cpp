/*
 * Maps disk numbers to volume file names and serves sizes and reads through a cache of four open
 * files. Every Size and ReadAt goes through open, which returns a cached volume or opens the named
 * file into the least recently used slot; SetCount empties the cache because Name depends on the
 * count.
 */
#include "archiver/file_volumes.h"

#include <algorithm>
#include <cstdio>

namespace archiver {

std::string SplitVolumePath(const std::string& lastVolumePath, std::uint32_t disk, std::uint32_t count) {
  // Disk count - 1, and any higher disk, keeps the given path unchanged.
  if (disk + 1 >= count) return lastVolumePath;
  std::size_t dot = lastVolumePath.find_last_of('.');
  std::size_t separator = lastVolumePath.find_last_of("/\\");
  // A dot inside a folder name is no extension: only a dot after the last separator counts.
  bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  std::string base = hasExtension ? lastVolumePath.substr(0, dot) : lastVolumePath;
  // Only the extension's first letter decides the case: "A.ZIP" gives "A.Z01".
  bool upper = hasExtension && dot + 1 < lastVolumePath.size() && lastVolumePath[dot + 1] == 'Z';
  char number[16];
  // %02u pads but never truncates, so disk 99 gives ".z100".
  std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(disk + 1));
  return base + (upper ? ".Z" : ".z") + number;
}

void FileVolumes::SetCount(std::uint32_t count) {
  count_ = count;
  for (auto& volume : open_) volume.reset();  // disk numbers changed meaning
}

std::string FileVolumes::Name(std::uint32_t disk) const { return SplitVolumePath(lastVolumePath_, disk, count_); }

tessel::Result<FileVolumes::OpenVolume*> FileVolumes::open(std::uint32_t disk) {
  ++useCounter_;
  for (auto& volume : open_)
    if (volume && volume->disk == disk) {
      volume->lastUse = useCounter_;
      return &*volume;
    }
  if (disk >= count_) return tessel::newError("there is no volume " + std::to_string(disk + 1));
  std::string path = Name(disk);
  if (QueryPath(path) == PathKind::Missing) return tessel::newError("missing volume '" + path + "'");
  auto file = File::OpenRead(path);
  if (!file) return tessel::newError("cannot open volume '" + path + "': " + file.error().Message());
  auto size = file->Size();
  if (!size) return tessel::newError("cannot read volume '" + path + "': " + size.error().Message());

  // Empty slots count as last use 0, so they fill before any open volume is evicted.
  auto slot = std::min_element(open_.begin(), open_.end(), [](const auto& a, const auto& b) {
    return (a ? a->lastUse : 0) < (b ? b->lastUse : 0);
  });
  slot->emplace(OpenVolume{disk, std::move(*file), *size, useCounter_});
  return &**slot;
}

tessel::Result<std::uint64_t> FileVolumes::Size(std::uint32_t disk) {
  auto volume = open(disk);
  if (!volume) return volume.error();
  return (*volume)->size;
}

tessel::Result<std::size_t> FileVolumes::ReadAt(std::uint32_t disk, std::uint64_t offset,
                                                std::span<unsigned char> buffer) {
  auto volume = open(disk);
  if (!volume) return volume.error();
  auto read = (*volume)->file.ReadAt(offset, buffer);
  if (!read) return tessel::newError("cannot read volume '" + Name(disk) + "': " + read.error().Message());
  return *read;
}

}  // namespace archiver
