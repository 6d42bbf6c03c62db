// The CRC of BZip2 blocks: CRC-32 with the polynomial 0x04C11DB7, taken from
// the most significant bit (not the reflected CRC-32 of ZIP entries).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace archiver {

class Bzip2Crc {
 public:
  void Add(const unsigned char* bytes, std::size_t count) noexcept {
    std::uint32_t crc = crc_;
    for (std::size_t i = 0; i < count; ++i) crc = crc << 8 ^ table[(crc >> 24) ^ bytes[i]];
    crc_ = crc;
  }
  std::uint32_t Value() const noexcept { return ~crc_; }

 private:
  static constexpr std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte << 24;
      for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
      entries[byte] = crc;
    }
    return entries;
  }();

  std::uint32_t crc_ = 0xFFFFFFFFu;
};

}  // namespace archiver
