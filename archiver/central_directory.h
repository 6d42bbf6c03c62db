// Reading the central directory one record at a time through a fixed buffer,
// so that memory does not grow with the number of entries.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archiver/byte_reader.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/volume_cursor.h"
#include "tessel/result.h"

namespace archiver {

// General-purpose flag bits and compression methods the reader cares about.
inline constexpr std::uint16_t encryptedFlag = 0x0001;
inline constexpr std::uint16_t strongEncryptionFlag = 0x0040;
inline constexpr std::uint16_t storeMethod = 0;
inline constexpr std::uint16_t deflateMethod = 8;

// One central directory record, with ZIP64 values applied. rawName and extra
// point into the reader's buffer and stay valid until its next call.
struct CentralEntry {
  std::uint16_t versionMadeBy = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
  std::uint32_t diskStart = 0;
  std::uint32_t externalAttributes = 0;
  Bytes rawName;
  Bytes extra;
  // Set when the record is whole but its values cannot be used (a saturated
  // size without its ZIP64 value); the entry cannot be extracted.
  tessel::Error damage;

  bool IsEncrypted() const noexcept { return flags & (encryptedFlag | strongEncryptionFlag); }
};

class CentralDirectoryReader {
 public:
  CentralDirectoryReader(VolumeSource& volumes, const CentralDirectoryLocation& location);

  // The next record; none after the last. A damaged record is an error, after
  // which the reader gives no more records.
  tessel::Result<std::optional<CentralEntry>> Next();
  // Records returned so far.
  std::uint64_t Count() const noexcept { return count_; }

 private:
  // Makes at least `size` bytes available in the buffer; false at the directory's end.
  tessel::Result<bool> fill(std::size_t size);

  VolumeCursor cursor_;
  std::uint64_t unread_;  // directory bytes not yet in the buffer
  std::vector<unsigned char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t count_ = 0;
  bool failed_ = false;
};

}  // namespace archiver
