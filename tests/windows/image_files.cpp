/*
 * Builds small image files byte by byte so tests can decode known pixels. Little-endian helpers
 * fill the BMP and ICO headers, and big-endian ones fill the PNG chunk lengths, dimensions and
 * checksums. Each writer assembles the whole file in memory before writeFile puts it on disk.
 * WriteBmp and WriteIco read a PixelImage top row first but emit its rows bottom first, as DIB
 * data is laid out, while WritePng keeps the top-first order. ScratchFolder gives each instance
 * its own emptied folder under the temporary folder and removes it, with its contents, when
 * destroyed.
 */
#include "image_files.h"

#include <cassert>
#include <atomic>
#include <fstream>

#include "sysbind/kernel32.h"
#include "sysbind/text.h"

namespace testing_support {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, as BMP and ICO fields are stored. Only the low 16 bits of v are used.
void put16(Bytes& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
// The low half goes out before the high half, so 0x12345678 becomes the bytes 78 56 34 12.
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// The most significant byte comes first, as PNG stores its numbers, so 0x12345678 becomes the
// bytes 12 34 56 78.
void put32BigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bitwise CRC-32 in the form PNG chunks use. The crc argument lets a running value continue, and
// it is inverted on entry and on return.
std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The expression 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise,
    // so the polynomial is XORed in only for 1 bits, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Adler-32 checksum of the uncompressed bytes, which ends a zlib stream. Because a starts at 1,
// empty data gives 1.
std::uint32_t adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : data) {
    // Reducing both sums modulo 65521 at every byte keeps them from ever overflowing 32 bits.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // The result packs b into the high 16 bits and a into the low 16 bits.
  return b << 16 | a;
}

// A chunk is its length, four type bytes, its data and a CRC. The CRC covers the type and the data
// but not the length, so typed gathers those two into one run before it is checked.
void pngChunk(Bytes& out, const char* type, const Bytes& data) {
  put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32BigEndian(out, crc32(typed.data(), typed.size()));
}

// BITMAPINFOHEADER followed by 32-bit rows from the bottom.
void putDib32(Bytes& out, const PixelImage& image, int headerHeight) {
  // These are BITMAPINFOHEADER fields: header size 40, width, the caller's height, 1 plane and 32
  // bits per pixel. The six zeros leave compression, image size, resolution and colour counts
  // unset.
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(image.width));
  // The height is passed in rather than taken from the image, because an icon entry declares twice
  // its pixel height to cover the mask that follows.
  put32(out, static_cast<std::uint32_t>(headerHeight));
  put16(out, 1);
  put16(out, 32);
  for (int i = 0; i < 6; ++i) put32(out, 0);
  // Positive heights mean bottom-up rows, so the image's last row is written first.
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) put32(out, image.At(x, y));
}

}  // namespace

PixelImage SolidImage(int width, int height, std::uint32_t argb) {
  // The pixel count is width times height. A zero width or height gives an empty pixel vector.
  return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb)};
}

void WriteBmp(const std::filesystem::path& path, const PixelImage& image) {
  // Each BMP row is padded to a multiple of four bytes. For example, width 3 gives 9 bytes of
  // colour and a stride of 12, and width 2 gives 6 bytes and a stride of 8.
  std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
  Bytes rows;
  for (int y = image.height - 1; y >= 0; --y) {
    std::size_t start = rows.size();
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.At(x, y);
      // Pixels are written blue, green, red from 0xAARRGGBB, and the alpha byte is dropped.
      rows.push_back(p & 0xFF);
      rows.push_back((p >> 8) & 0xFF);
      rows.push_back((p >> 16) & 0xFF);
    }
    // resize pads the row just written with zeros up to the stride.
    rows.resize(start + stride, 0);
  }
  Bytes out{'B', 'M'};
  // The file size is the 14-byte file header, the 40-byte info header and the padded rows.
  put32(out, static_cast<std::uint32_t>(14 + 40 + rows.size()));
  put32(out, 0);
  // The pixel data starts right after the two headers, at byte 54.
  put32(out, 14 + 40);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(image.width));
  // A positive height marks the rows as bottom-up, matching the loop above.
  put32(out, static_cast<std::uint32_t>(image.height));
  put16(out, 1);
  put16(out, 24);
  for (int i = 0; i < 6; ++i) put32(out, 0);
  out.insert(out.end(), rows.begin(), rows.end());
  writeFile(path, out);
}

void WritePng(const std::filesystem::path& path, const PixelImage& image) {
  // One stored deflate block holds at most 65535 bytes. The raw data is one filter byte per row
  // plus 4 bytes per pixel, so a 2 x 2 image needs 2 * (1 + 8) = 18 bytes.
  assert(image.width * image.height * 4 + image.height <= 65535);
  Bytes raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.At(x, y);
      // Pixels are written in PNG order red, green, blue, alpha, taken out of 0xAARRGGBB.
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
    }
  }
  // One final stored block: test images stay far below its 65535 bytes.
  Bytes zlib{0x78, 0x01, 0x01};
  // LEN is followed by NLEN, its one's complement, and both are little-endian. For 18 bytes that
  // gives 0x0012 and 0xFFED.
  put16(zlib, static_cast<std::uint32_t>(raw.size()));
  put16(zlib, static_cast<std::uint32_t>(~raw.size() & 0xFFFF));
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  // Unlike the block lengths, the Adler-32 trailer is big-endian.
  put32BigEndian(zlib, adler32(raw));

  Bytes header;
  put32BigEndian(header, static_cast<std::uint32_t>(image.width));
  put32BigEndian(header, static_cast<std::uint32_t>(image.height));
  // The three zeros after colour type 6 select the standard compression, the standard filtering
  // and no interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  pngChunk(out, "IHDR", header);
  pngChunk(out, "IDAT", zlib);
  // IEND has no data, but pngChunk still writes a CRC over its type bytes.
  pngChunk(out, "IEND", {});
  writeFile(path, out);
}

void WriteIco(const std::filesystem::path& path, const PixelImage& image) {
  Bytes dib;
  // The icon's DIB holds the colour rows and then the AND mask rows in one block, so its header
  // declares twice the height.
  putDib32(dib, image, image.height * 2);
  // The mask uses one bit per pixel, with rows padded to four bytes. Width 16 gives 4 bytes per
  // row, and width 33 gives 8.
  std::size_t maskStride = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
  dib.resize(dib.size() + maskStride * static_cast<std::size_t>(image.height), 0);  // all opaque
  Bytes out;
  // The icon directory starts with reserved 0, type 1 and a count of one image.
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  // The entry holds width and height as single bytes, followed by a zero colour count and a zero
  // reserved byte.
  out.push_back(static_cast<unsigned char>(image.width));
  out.push_back(static_cast<unsigned char>(image.height));
  out.push_back(0);
  out.push_back(0);
  put16(out, 1);
  put16(out, 32);
  // Next come the size of the image data and its offset. The offset 6 + 16 is the directory header
  // plus its single 16-byte entry.
  put32(out, static_cast<std::uint32_t>(dib.size()));
  put32(out, 6 + 16);
  out.insert(out.end(), dib.begin(), dib.end());
  writeFile(path, out);
}

ScratchFolder::ScratchFolder() {
  // The counter is shared by every instance in the process, so two folders made on the same thread
  // still get different names.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("tessel-drawing-" + std::to_string(sysbind::GetCurrentThreadId()) + "-" + std::to_string(counter++));
  // Removing first clears anything an earlier run left under the same name, so the folder starts
  // empty.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::File(const std::string& name) const {
  // The name goes through UTF-16 and the path is converted back to UTF-8, so non-ASCII names
  // survive the join.
  return sysbind::ToUtf8((path_ / sysbind::ToUtf16(name)).wstring());
}

}  // namespace testing_support
