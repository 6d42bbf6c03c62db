/*
 * Refills the compressed-input buffer, checks and checksums decoded output, and maps a method
 * number to its decoder.
 */
#include "archiver/method_decoder.h"

#include <zlib.h>

#include <string>

#include "archiver/bzip2_decoder.h"
#include "archiver/deflate64_decoder.h"
#include "archiver/entry_decoder.h"
#include "archiver/lzma_method.h"
#include "archiver/xz_decoder.h"
#include "archiver/ppmd_decoder.h"

namespace archiver {

bool CompressedInput::fill() {
  // A recorded failure stops all later refills; with unread_ at 0 and no failure, Failure stays
  // empty.
  if (unread_ == 0 || failure_) return false;
  std::size_t want = unread_ < buffer_.size() ? static_cast<std::size_t>(unread_) : buffer_.size();
  auto read = refill_(buffer_.first(want));
  if (!read) {
    failure_ = read.error();
    return false;
  }
  // 0 bytes while declared bytes remain means the volumes ended first.
  if (*read == 0) {
    failure_ = tessel::newError("its data ends early: the archive ends in the middle of it");
    return false;
  }
  position_ = 0;
  filled_ = *read;
  unread_ -= *read;
  return true;
}

tessel::Result<void> DecodedOutput::Write(Bytes bytes) {
  if (bytes.empty()) return tessel::Ok();
  // produced_ grows before the check, so every write after going past the declared size fails too;
  // the CRC and sink never see the excess bytes.
  produced_ += bytes.size();
  if (produced_ > declared_) return tessel::newError("its data is larger than its header says (damaged data)");
  crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size())));
  return sink_->Write(bytes);
}

std::unique_ptr<MethodDecoder> MakeMethodDecoder(std::uint16_t method) {
  switch (method) {
    // Each method's decoder registers here: case <method>: return std::make_unique<...>();
    case 9: return std::make_unique<Deflate64Decoder>();
    case 12: return std::make_unique<Bzip2Decoder>();
    case lzmaMethod: return std::make_unique<ZipLzmaDecoder>();
    case xzMethod: return std::make_unique<XzDecoder>();
    case 98: return std::make_unique<PpmdDecoder>();
    default: return nullptr;
  }
}

}  // namespace archiver
