// Little-endian fields of ZIP records read from a byte span with bounds checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace archiver {

using Bytes = std::span<const unsigned char>;

// Reads fields in sequence. Reading past the end yields zeros and clears Ok(),
// so a caller checks once after a group of reads.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) noexcept : bytes_(bytes) {}

  std::uint8_t U8() noexcept { return static_cast<std::uint8_t>(read(1)); }
  std::uint16_t U16() noexcept { return static_cast<std::uint16_t>(read(2)); }
  std::uint32_t U32() noexcept { return static_cast<std::uint32_t>(read(4)); }
  std::uint64_t U64() noexcept { return read(8); }

  // The next count bytes; empty (and not Ok) when fewer remain.
  Bytes Take(std::size_t count) noexcept {
    if (!ok_ || Remaining() < count) {
      ok_ = false;
      return {};
    }
    Bytes taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  void Skip(std::size_t count) noexcept { (void)Take(count); }

  std::size_t Remaining() const noexcept { return bytes_.size() - position_; }
  bool Ok() const noexcept { return ok_; }

 private:
  std::uint64_t read(std::size_t width) noexcept {
    Bytes field = Take(width);
    std::uint64_t value = 0;
    for (std::size_t i = field.size(); i-- > 0;) value = (value << 8) | field[i];
    return value;
  }

  Bytes bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// A little-endian 32-bit value at the start of bytes (which holds at least 4).
inline std::uint32_t LoadU32(const unsigned char* bytes) noexcept {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace archiver
