// The downloader carries the archiver as a resource: the carried image must be
// a whole Windows console executable, byte for byte the file it was built from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/archiver_image.h"

namespace {

// Copies the bytes with memcpy instead of casting the pointer, so a field at any offset in the
// image can be read without an alignment requirement; the value comes out in host byte order.
std::uint32_t load32(const unsigned char* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::uint16_t load16(const unsigned char* bytes) {
  std::uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

TEST(ArchiverImage, IsAConsoleExecutable) {
  auto image = app::ArchiverImage();
  ASSERT_TRUE(image) << image.error().Message();
  // An image of 0x200 bytes or fewer stops here, before the header field at 0x3C is read.
  ASSERT_GT(image->size(), 0x200u);
  const unsigned char* bytes = image->data();
  ASSERT_EQ(bytes[0], 'M');
  ASSERT_EQ(bytes[1], 'Z');
  // In the PE format the DOS header's field at 0x3C holds the file offset of the PE signature,
  // which the 20-byte file header and then the optional header follow.
  std::uint32_t peOffset = load32(bytes + 0x3C);
  // Bounds every read below: the optional header starts 24 bytes past the signature and the
  // subsystem's two bytes end 70 bytes into it, so a peOffset of 0x80 needs an image longer than
  // 0x80 + 94 = 222 bytes.
  ASSERT_LT(peOffset + 24 + 70, image->size());
  EXPECT_EQ(std::memcmp(bytes + peOffset, "PE\0\0", 4), 0);
  std::uint16_t machine = load16(bytes + peOffset + 4);
  EXPECT_TRUE(machine == 0x8664 || machine == 0x014C) << "machine " << machine;  // x64, or a carried x86 one
  std::uint16_t characteristics = load16(bytes + peOffset + 22);
  EXPECT_TRUE(characteristics & 0x0002) << "not marked executable";
  EXPECT_FALSE(characteristics & 0x2000) << "a DLL, not a program";
  // The subsystem field lies 68 bytes into the optional header in both the 32-bit and 64-bit
  // layouts, so one offset serves either machine.
  std::uint16_t subsystem = load16(bytes + peOffset + 24 + 68);
  EXPECT_EQ(subsystem, 3) << "not a console program";
}

TEST(ArchiverImage, EqualsTheBuiltArchiver) {
  auto image = app::ArchiverImage();
  ASSERT_TRUE(image) << image.error().Message();
  std::ifstream file(TESSEL_ARCHIVER_FILE, std::ios::binary);
  ASSERT_TRUE(file) << "cannot open " << TESSEL_ARCHIVER_FILE;
  // Reads the file as raw bytes; the extra parentheses around the first iterator keep the line
  // from parsing as a function declaration.
  std::vector<unsigned char> built((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(image->size(), built.size());
  EXPECT_TRUE(std::equal(image->begin(), image->end(), built.begin(), built.end()));
}

}  // namespace
