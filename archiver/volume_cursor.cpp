/*
 * Moves a read position (disk, offset) through a VolumeSource, so reads and skips cross from the
 * end of one volume to the start of the next. settle normalises the position before each step.
 * ShortVolumeNote explains errors by finding a non-final volume smaller than the others.
 */
#include "archiver/volume_cursor.h"

#include <algorithm>

namespace archiver {

tessel::Result<bool> VolumeCursor::settle() {
  for (;;) {
    auto size = volumes_->Size(disk_);
    if (!size) return size.error();
    // Being exactly at the end moves on to the next volume; being past the end means the volume
    // lost bytes the archive refers to.
    if (offset_ < *size) return true;
    if (offset_ > *size)
      return tessel::newError("volume '" + volumes_->Name(disk_) + "' is truncated: it has " + std::to_string(*size) +
                              " bytes, but the archive needs data at offset " + std::to_string(offset_));
    // At the end of the last volume the cursor stays put and reports no more data.
    if (disk_ + 1 >= volumes_->Count()) return false;
    ++disk_;
    offset_ = 0;
  }
}

tessel::Result<std::size_t> VolumeCursor::ReadSome(std::span<unsigned char> buffer) {
  if (buffer.empty()) return std::size_t{0};
  auto more = settle();
  if (!more) return more.error();
  if (!*more) return std::size_t{0};
  auto read = volumes_->ReadAt(disk_, offset_, buffer);
  if (!read) return read.error();
  offset_ += *read;
  return *read;
}

tessel::Result<void> VolumeCursor::ReadExact(std::span<unsigned char> buffer) {
  while (!buffer.empty()) {
    auto read = ReadSome(buffer);
    if (!read) return read.error();
    // Zero bytes from ReadSome means the last volume ended before the buffer filled.
    if (*read == 0) return tessel::newError("unexpected end of the archive in volume '" + volumes_->Name(disk_) + "'");
    buffer = buffer.subspan(*read);
  }
  return tessel::Ok();
}

tessel::Result<void> VolumeCursor::Skip(std::uint64_t count) {
  while (count > 0) {
    auto more = settle();
    if (!more) return more.error();
    if (!*more) return tessel::newError("unexpected end of the archive in volume '" + volumes_->Name(disk_) + "'");
    auto size = volumes_->Size(disk_);
    if (!size) return size.error();
    // settle guarantees offset_ < size, so each step is at least one byte and the loop ends.
    std::uint64_t step = std::min(count, *size - offset_);
    offset_ += step;
    count -= step;
  }
  return tessel::Ok();
}

std::string ShortVolumeNote(VolumeSource& volumes, std::uint32_t first, std::uint32_t last) {
  std::uint32_t count = volumes.Count();
  if (count < 2 || first >= last) return {};
  // Writers of split archives make every volume but the last the same size.
  // The first volumes suffice to learn that size.
  std::uint64_t splitSize = 0;
  // Takes the largest of at most 64 non-final volumes. For example, sizes 100, 100, 60 and a last
  // volume of 30 give splitSize 100, and volume 2 at 60 is named.
  for (std::uint32_t disk = 0; disk + 1 < count && disk < 64; ++disk)
    if (auto size = volumes.Size(disk)) splitSize = std::max(splitSize, *size);
  for (std::uint32_t disk = first; disk < last && disk + 1 < count; ++disk) {
    auto size = volumes.Size(disk);
    if (size && *size < splitSize)
      return "volume '" + volumes.Name(disk) + "' is truncated (" + std::to_string(*size) +
             " bytes, the other volumes have " + std::to_string(splitSize) + ")";
  }
  return {};
}

}  // namespace archiver
