/*
 * Tests UTF-8 validation, the choice of encoding for a ZIP entry's name, and OEM code page
 * conversion. DecodeEntryName takes the raw name bytes, the flags, the host byte, the extra field
 * and an OEM decoding callback. The cases expect this order: the UTF-8 flag first, then a Unicode
 * path field whose version and CRC-32 match the raw name, then plain ASCII as it stands, then the
 * OEM callback, with valid UTF-8 as the last resort. Names that none of these can decode, and
 * names holding a zero byte, are refused.
 */
#include "archiver/name_decoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "archiver/platform.h"

namespace archiver {
namespace {

// Reinterprets the characters as unsigned bytes, so the test strings can be passed where the
// decoder takes raw name bytes.
Bytes bytesOf(std::string_view text) { return {reinterpret_cast<const unsigned char*>(text.data()), text.size()}; }

// An Info-ZIP Unicode path field for rawName carrying utf8Name.
std::string unicodePathField(std::string_view rawName, std::string_view utf8Name, std::uint8_t version = 1) {
  // The field carries the CRC-32 of the raw name it was written for, so the "stale field checksum"
  // case builds the field for "raw.txt" and passes "other.txt", which must come back unchanged.
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bytesOf(rawName).data(), rawName.size()));
  std::string data;
  data += static_cast<char>(version);
  // The CRC is stored little-endian, lowest byte first.
  for (int i = 0; i < 4; ++i) data += static_cast<char>(crc >> (8 * i));
  data += utf8Name;
  // Two tag bytes, then the data size as a little-endian 16-bit value that does not count these
  // four bytes; for "유니코드.txt" (12 + 4 bytes) the data is 1 + 4 + 16 = 21 bytes.
  std::string field = {'\x75', '\x70', static_cast<char>(data.size()), static_cast<char>(data.size() >> 8)};
  return field + data;
}

// CP949 stand-in for the tests that must not depend on the system's OEM code page.
tessel::Result<std::string> fakeOem(Bytes bytes) {
  // Only this exact four-byte name decodes; every other input fails, which forces the UTF-8
  // fallback and the refusal cases.
  if (bytes.size() == 4 && bytes[0] == 0xC7 && bytes[1] == 0xD1 && bytes[2] == 0xB1 && bytes[3] == 0xDB)
    return std::string("한글");
  return tessel::newError("not decodable");
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"한글", true},
      {"\xF0\x9F\x98\x80", true},     // U+1F600
      {"\xC0\xAF", false},            // overlong '/'
      {"\xE0\x80\xAF", false},        // overlong '/'
      {"\xED\xA0\x80", false},        // surrogate
      {"\xF4\x90\x80\x80", false},    // above U+10FFFF
      {"\x80", false},                // lone continuation
      {"\xED\x95", false},            // cut short
      {"\xFF", false},
  };
  // Streaming the text names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(DecodeEntryName, ChoosesTheEncodingByFlagFieldHostAndFallback) {
  const std::string korean = "한글";
  const std::string cp949 = "\xC7\xD1\xB1\xDB";  // 한글 in CP949
  const std::string field = unicodePathField("raw.txt", "유니코드.txt");
  struct Case {
    const char* label;
    std::string raw;
    std::uint16_t flags;
    std::uint8_t host;
    std::string extra;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF-8 flag", korean, utf8NameFlag, 0, "", korean},
      {"CP949 through the OEM code page", cp949, 0, 0, "", korean},
      {"Unicode path field wins over the raw name", "raw.txt", 0, 0, field, "유니코드.txt"},
      {"flag wins over the field", "raw.txt", utf8NameFlag, 0, field, "raw.txt"},
      {"stale field checksum: raw name", "other.txt", 0, 0, field, "other.txt"},
      {"field of another version: raw name", "raw.txt", 0, 0, unicodePathField("raw.txt", "x", 2), "raw.txt"},
      {"ASCII needs no code page", "plain/name.txt", 0, 0, "", "plain/name.txt"},
      {"UTF-8 from a Unix host", korean, 0, unixHost, "", korean},
      {"UTF-8 the OEM code page cannot decode", korean, 0, 0, "", korean},
  };
  for (const Case& c : cases) {
    // Passing fakeOem keeps the outcome independent of the system's code page.
    auto name = DecodeEntryName(bytesOf(c.raw), c.flags, c.host, bytesOf(c.extra), &fakeOem);
    ASSERT_TRUE(name) << c.label << ": " << name.error().Message();
    EXPECT_EQ(*name, c.expected) << c.label;
  }
}

TEST(DecodeEntryName, RefusesUndecodableNames) {
  struct Case {
    const char* label;
    std::string raw;
    std::uint16_t flags;
  };
  const Case cases[] = {
      {"flagged but not UTF-8", "bad\xFF", utf8NameFlag},
      {"neither OEM nor UTF-8", "bad\xFF\xFF", 0},
      {"zero byte", std::string("a\0b", 3), 0},
  };
  // "neither OEM nor UTF-8" fails both routes; the zero-byte case builds its string with an
  // explicit length of 3, since a plain literal would stop at the zero byte.
  for (const Case& c : cases)
    EXPECT_FALSE(DecodeEntryName(bytesOf(c.raw), c.flags, 0, {}, &fakeOem)) << c.label;
}

// This calls OemToUtf8 directly, with no decoder callback.
TEST(OemToUtf8, DecodesCp949) {
  const std::string cp949 = "\xC1\xA9\xC6\xC4 \xBC\xB3\xC4\xA1.txt";  // 젤파 설치.txt
  auto name = OemToUtf8(bytesOf(cp949));
  ASSERT_TRUE(name) << name.error().Message();
  EXPECT_EQ(*name, "젤파 설치.txt");
}

}  // namespace
}  // namespace archiver
