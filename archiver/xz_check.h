// The integrity checks an XZ stream may carry over each block's
// uncompressed data: none, CRC-32, CRC-64 or SHA-256.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "archiver/byte_reader.h"

namespace archiver {

// CRC-64 with the ECMA-182 polynomial, bit-reversed, as XZ uses it.
std::uint64_t UpdateCrc64(std::uint64_t crc, Bytes bytes) noexcept;

// SHA-256, fed in pieces.
class Sha256 {
 public:
  Sha256() noexcept { Reset(); }
  void Reset() noexcept;
  void Update(Bytes bytes) noexcept;
  std::array<unsigned char, 32> Finish() noexcept;

 private:
  void compress(const unsigned char* block) noexcept;

  std::uint32_t state_[8];
  unsigned char block_[64];
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
};

// The check of one block: started per block, fed its output, compared with the stored value.
class XzCheck {
 public:
  enum Kind : unsigned { None = 0, Crc32 = 1, Crc64 = 4, Sha256Digest = 10 };

  // The size of the stored check of any check id (0..15); the ones we can verify are known().
  static std::size_t StoredSize(unsigned id) noexcept;
  static bool Known(unsigned id) noexcept { return id == None || id == Crc32 || id == Crc64 || id == Sha256Digest; }

  void Start(unsigned id) noexcept;
  void Update(Bytes bytes) noexcept;
  // Whether the stored bytes (StoredSize of them) match what was fed.
  bool Matches(Bytes stored) noexcept;

 private:
  unsigned id_ = None;
  std::uint32_t crc32_ = 0;
  std::uint64_t crc64_ = 0;
  Sha256 sha_;
};

}  // namespace archiver
