/*
 * Reads the central directory record by record from a VolumeCursor, through one buffer sized for
 * the largest possible record or for the whole directory when that is smaller. fill moves unread
 * bytes to the front and reads until a requested size is present. Next calls it first for the
 * 46-byte fixed part, then again for the whole record once its name, extra and comment lengths are
 * known. Because fill moves the buffer's contents, an entry's name and extra spans last only until
 * the next call.
 */
#include "archiver/central_directory.h"

#include <algorithm>
#include <cstring>

#include "archiver/extra_fields.h"

namespace archiver {

namespace {
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::size_t fixedRecordSize = 46;
// The largest record: fixed part, then name, extra field and comment of up to 64 KiB each.
constexpr std::size_t bufferSize = fixedRecordSize + 3 * 0xFFFF + 1;
}  // namespace

// A directory of 0 bytes gets an empty buffer. The first Next then finds fill false with nothing
// buffered and reports the end.
CentralDirectoryReader::CentralDirectoryReader(VolumeSource& volumes, const CentralDirectoryLocation& location)
    : cursor_(volumes, location.disk, location.offset),
      unread_(location.size),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, location.size))) {}

tessel::Result<bool> CentralDirectoryReader::fill(std::size_t size) {
  if (end_ - begin_ >= size) return true;
  if (begin_ > 0 && end_ > begin_) std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  // ReadSome may return less than asked for. A return of 0 while directory bytes remain means the
  // volumes end before the directory's declared size.
  while (end_ < size && unread_ > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, unread_));
    auto read = cursor_.ReadSome(std::span(buffer_).subspan(end_, want));
    if (!read) return read.error();
    if (*read == 0) return tessel::newError("the central directory is truncated");
    end_ += *read;
    unread_ -= *read;
  }
  return end_ >= size;
}

tessel::Result<std::optional<CentralEntry>> CentralDirectoryReader::Next() {
  // After an error the reader reports an end rather than repeating the error.
  if (failed_) return std::optional<CentralEntry>();
  auto fail = [this](tessel::Error error) {
    failed_ = true;
    return error;
  };
  auto fixed = fill(fixedRecordSize);
  if (!fixed) return fail(fixed.error());
  if (!*fixed) {
    if (end_ != begin_) return fail(tessel::newError("the central directory ends in the middle of a record"));
    return std::optional<CentralEntry>();
  }

  ByteReader header(Bytes(buffer_).subspan(begin_, fixedRecordSize));
  if (header.U32() != centralSignature)
    return fail(tessel::newError("the central directory is damaged (record " + std::to_string(count_ + 1) +
                                 " has no signature)"));
  CentralEntry entry;
  entry.versionMadeBy = header.U16();
  header.U16();  // version needed
  entry.flags = header.U16();
  entry.method = header.U16();
  entry.dosTime = header.U16();
  entry.dosDate = header.U16();
  entry.crc = header.U32();
  Zip64Values values;
  values.compressedSize = header.U32();
  values.uncompressedSize = header.U32();
  std::uint16_t nameLength = header.U16();
  std::uint16_t extraLength = header.U16();
  std::uint16_t commentLength = header.U16();
  values.diskStart = header.U16();
  header.U16();  // internal attributes
  entry.externalAttributes = header.U32();
  values.localHeaderOffset = header.U32();

  // At most 46 + 3 × 65535 bytes, which the buffer always holds. For example, a 10-byte name, a
  // 20-byte extra field and no comment make 76 bytes.
  std::size_t recordSize = fixedRecordSize + nameLength + extraLength + commentLength;
  auto whole = fill(recordSize);
  if (!whole) return fail(whole.error());
  if (!*whole) return fail(tessel::newError("the central directory ends in the middle of a record"));
  Bytes record = Bytes(buffer_).subspan(begin_, recordSize);
  entry.rawName = record.subspan(fixedRecordSize, nameLength);
  entry.extra = record.subspan(fixedRecordSize + nameLength, extraLength);
  begin_ += recordSize;
  ++count_;

  // A bad ZIP64 extra field only marks this entry damaged and iteration goes on. A broken record,
  // by contrast, sets failed_ and ends it.
  if (auto zip64 = ApplyZip64Extra(entry.extra, values); !zip64) entry.damage = zip64.error();
  entry.compressedSize = values.compressedSize;
  entry.uncompressedSize = values.uncompressedSize;
  entry.localHeaderOffset = values.localHeaderOffset;
  entry.diskStart = values.diskStart;
  return std::optional<CentralEntry>(entry);
}

}  // namespace archiver
