// The LZMA and XZ decoders on small inputs made by 7-Zip and liblzma's
// encoder: good streams, each kind of damage they must report, the refusals,
// and the checks against published test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/entry_decoder.h"
#include "archiver/lzma2_decoder.h"
#include "archiver/lzma_decoder.h"
#include "archiver/lzma_method.h"
#include "archiver/xz_check.h"
#include "archiver/xz_decoder.h"

namespace archiver {
namespace {

using namespace std::string_literals;

// The plaintext that every good stream below decodes to; its size is passed as the declared
// uncompressed size.
const std::string text = "hello hello hello hello, LZMA\n";

// liblzma's encoder, CRC-64 check.
const std::string xzCrc64 =
    "\xfd\x37\x7a\x58\x5a\x00\x00\x04\xe6\xd6\xb4\x46\x02\x00\x21\x01\x16\x00\x00\x00\x74\x2f\xe5\xa3"
    "\xe0\x00\x1d\x00\x13\x5d\x00\x34\x19\x49\xee\x8d\xe9\x56\x0a\xe7\x79\x91\x13\xd5\xe4\x02\x55\x83"
    "\x40\x00\x00\x00\x93\x7c\x0d\xa1\x7a\x1d\x59\x66\x00\x01\x2f\x1e\x25\xb0\x95\xc8\x1f\xb6\xf3\x7d"
    "\x01\x00\x00\x00\x00\x04\x59\x5a"s;
// The same with a SHA-256 check.
const std::string xzSha256 =
    "\xfd\x37\x7a\x58\x5a\x00\x00\x0a\xe1\xfb\x0c\xa1\x02\x00\x21\x01\x16\x00\x00\x00\x74\x2f\xe5\xa3"
    "\xe0\x00\x1d\x00\x13\x5d\x00\x34\x19\x49\xee\x8d\xe9\x56\x0a\xe7\x79\x91\x13\xd5\xe4\x02\x55\x83"
    "\x40\x00\x00\x00\xa0\x2e\xf0\x87\xad\x4e\x73\x19\xfe\xfc\xfd\xf7\x95\xb3\xf5\x1d\x4b\x04\x46\x69"
    "\xd9\xc4\x4f\x69\xc6\x76\x18\x5d\x74\x95\x5d\xfa\x00\x01\x47\x1e\x8a\x51\xb1\x65\x18\x9b\x4b\x9a"
    "\x01\x00\x00\x00\x00\x0a\x59\x5a"s;
// The x86 BCJ filter before LZMA2.
const std::string xzX86 =
    "\xfd\x37\x7a\x58\x5a\x00\x00\x04\xe6\xd6\xb4\x46\x02\x01\x04\x00\x21\x01\x16\x00\x0d\x86\x35\x1f"
    "\xe0\x00\x1d\x00\x13\x5d\x00\x34\x19\x49\xee\x8d\xe9\x56\x0a\xe7\x79\x91\x13\xd5\xe4\x02\x55\x83"
    "\x40\x00\x00\x00\x93\x7c\x0d\xa1\x7a\x1d\x59\x66\x00\x01\x2f\x1e\x25\xb0\x95\xc8\x1f\xb6\xf3\x7d"
    "\x01\x00\x00\x00\x00\x04\x59\x5a"s;
// ZIP's LZMA entry data with the end marker (liblzma's raw encoder), and without (7-Zip, eos=off).
const std::string lzmaWithMarker =
    "\x09\x14\x05\x00\x5d\x00\x00\x01\x00\x00\x34\x19\x49\xee\x8d\xe9\x56\x0a\xe7\x79\x91\x13\xd5\xe4"
    "\x02\x58\xb1\x61\x33\xff\xfe\xb6\xc8\x00"s;
const std::string lzmaWithoutMarker =
    "\x1a\x02\x05\x00\x5d\x00\x10\x00\x00\x00\x34\x19\x49\xee\x8d\xe9\x56\x0a\xe7\x79\x91\x13\xd5\xe4"
    "\x02\x55\x83\x40\x00"s;

// Gathers the decoded output into one string.
class StringSink final : public EntrySink {
 public:
  tessel::Result<void> Write(Bytes bytes) override {
    data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return tessel::Ok();
  }
  std::string data;
};

struct Decoded {
  std::string data;
  std::string error;  // empty on success
};

// Decodes `compressed` as an entry of the method, through the seam, fed 3 bytes at a time.
Decoded decode(std::uint16_t method, const std::string& compressed, std::uint64_t size, std::uint16_t flags = 0) {
  // The decoder is chosen by the method id alone; the entry carries the flags and both sizes the
  // decoder checks against.
  auto decoder = MakeMethodDecoder(method);
  CentralEntry entry;
  entry.method = method;
  entry.flags = flags;
  entry.uncompressedSize = size;
  // The compressed size is the whole input, so bytes left after a stream ends count as unused.
  entry.compressedSize = compressed.size();
  std::size_t offset = 0;
  // A three-byte buffer forces many short reads, so the decoders must resume in the middle of
  // headers and streams.
  std::vector<unsigned char> buffer(3);
  CompressedInput input(
      [&](std::span<unsigned char> into) -> tessel::Result<std::size_t> {
        // Hands out the next bytes, up to the buffer's size; once the input is used up it returns
        // 0.
        std::size_t count = std::min(into.size(), compressed.size() - offset);
        std::copy_n(compressed.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
        offset += count;
        return count;
      },
      compressed.size(), buffer);
  StringSink sink;
  // The output is given the declared size, which the 'larger than declared' and 'goes on past'
  // cases exceed by one byte.
  DecodedOutput output(sink, size);
  auto result = decoder->Decode(entry, input, output);
  // Returns whatever reached the sink even on failure, together with the error's message.
  return {sink.data, result ? "" : result.error().Message()};
}

// Takes a copy, so each case damages its own string.
std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Decodes each good stream through the same three-byte path: XZ with both kinds of check, and LZMA
// with and without the end marker.
TEST(LzmaXzDecoders, GoodStreamsDecodeToTheText) {
  struct Case {
    const char* name;
    std::uint16_t method;
    const std::string& data;
    std::uint16_t flags;
  } cases[] = {
      {"xz crc64", xzMethod, xzCrc64, 0},
      {"xz sha256", xzMethod, xzSha256, 0},
      {"lzma with marker", lzmaMethod, lzmaWithMarker, lzmaEndMarkerFlag},
      {"lzma without marker", lzmaMethod, lzmaWithoutMarker, 0},
  };
  // The LZMA stream with an end marker decodes only when the entry's flags announce it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded result = decode(c.method, c.data, text.size(), c.flags);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.data, text);
  }
  // Two streams with stream padding between them.
  Decoded twice = decode(xzMethod, xzCrc64 + std::string(4, '\0') + xzSha256, 2 * text.size());
  EXPECT_EQ(twice.error, "");
  EXPECT_EQ(twice.data, text + text);
}

TEST(LzmaXzDecoders, DamageIsReportedInPlainWords) {
  struct Case {
    const char* name;
    std::uint16_t method;
    std::string data;
    std::uint64_t size;
    std::uint16_t flags;
    const char* expected;
  } cases[] = {
      {"xz check byte", xzMethod, withByte(xzCrc64, 52, '\x94'), text.size(), 0, "check does not match"},
      {"xz sha256 byte", xzMethod, withByte(xzSha256, 60, '\x00'), text.size(), 0, "check does not match"},
      {"xz header crc", xzMethod, withByte(xzCrc64, 8, 0), text.size(), 0, "stream header's CRC"},
      {"xz lzma data", xzMethod, withByte(xzCrc64, 35, '\x00'), text.size(), 0, "damaged"},
      {"xz cut short", xzMethod, xzCrc64.substr(0, 70), text.size(), 0, "ends early"},
      {"xz footer magic", xzMethod, withByte(xzCrc64, 78, 'Z'), text.size(), 0, "no XZ stream footer"},
      {"xz bad padding", xzMethod, xzCrc64 + std::string(3, '\0'), text.size(), 0, "multiple of four"},
      {"xz trailing garbage", xzMethod, xzCrc64 + "\0\0\0\0junk"s, text.size(), 0, "ends early"},
      {"xz larger than declared", xzMethod, xzCrc64, text.size() - 1, 0, "larger than its header says"},
      {"lzma marker not announced", lzmaMethod, lzmaWithMarker, text.size(), 0, "end marker although"},
      {"lzma marker missing", lzmaMethod, lzmaWithoutMarker, text.size(), lzmaEndMarkerFlag, "lacks the end marker"},
      {"lzma longer than declared", lzmaMethod, lzmaWithMarker, text.size() - 1, lzmaEndMarkerFlag, "goes on past"},
      {"lzma trailing byte", lzmaMethod, lzmaWithoutMarker + "x", text.size(), 0, "1 unused bytes"},
      {"lzma cut short", lzmaMethod, lzmaWithoutMarker.substr(0, 20), text.size(), 0, "ends early"},
      {"lzma properties size", lzmaMethod, withByte(lzmaWithoutMarker, 2, 6), text.size(), 0, "6 bytes instead of 5"},
      {"lzma properties", lzmaMethod, withByte(lzmaWithoutMarker, 4, '\xe1'), text.size(), 0, "properties are invalid"},
  };
  // Each case damages one byte, or cuts, pads or mis-declares the stream; only a phrase of the
  // message is checked, so the wording around it may change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded result = decode(c.method, c.data, c.size, c.flags);
    // For example, three padding bytes after a stream break the multiple-of-four rule, and one
    // byte after an LZMA stream without a marker is reported as 1 unused byte.
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
  }
}

TEST(LzmaXzDecoders, RefusalsNameWhatIsMissingOrTooLarge) {
  // An exact message: a filter the decoder cannot run is refused by name, not reported as damage.
  EXPECT_EQ(decode(xzMethod, xzX86, text.size()).error,
            "its XZ data uses the x86 BCJ filter, which this program cannot decode");
  // A 4 GB dictionary for an entry of 1 GB needs 1 GB: refused before anything is allocated.
  std::string huge = withByte(withByte(withByte(withByte(lzmaWithoutMarker, 5, '\xff'), 6, '\xff'), 7, '\xff'), 8, '\xff');
  EXPECT_EQ(decode(lzmaMethod, huge, 1ull << 30).error, "its LZMA dictionary of 1 GB is larger than the 256 MB limit");
  // The same dictionary for a small entry is only as large as the entry.
  EXPECT_EQ(decode(lzmaMethod, huge, text.size()).data, text);
}

TEST(LzmaXzDecoders, SizesOfDictionariesAndWindows) {
  // The expected sizes follow 2 << (n/2 + 11) for even n and 3 << (n/2 + 11) for odd n: 0 gives
  // 4096, 1 gives 6144 and 19 gives 3 MiB; 40 gives 0xFFFFFFFF, and 41 is refused.
  EXPECT_EQ(Lzma2DictionarySize(0), 4096u);
  EXPECT_EQ(Lzma2DictionarySize(1), 6144u);
  EXPECT_EQ(Lzma2DictionarySize(19), 3u << 20);
  EXPECT_EQ(Lzma2DictionarySize(40), 0xFFFFFFFFu);
  EXPECT_FALSE(Lzma2DictionarySize(41));
  // A dictionary below 4096 is raised to 4096, and one above it is rounded up to a multiple of 16
  // (4097 gives 4112 = 257 × 16). The entry's size caps the window (100), and an empty entry still
  // gets 1.
  EXPECT_EQ(WindowSizeFor(1 << 20, 100), 100u);
  EXPECT_EQ(WindowSizeFor(100, 1 << 20), 4096u);
  EXPECT_EQ(WindowSizeFor(4097, 1 << 20), 4112u);
  EXPECT_EQ(WindowSizeFor(1 << 20, 0), 1u);
  // 0x5D is 93: lc = 93 % 9 = 3, leaving 10, which gives lp = 10 % 5 = 0 and pb = 10 / 5 = 2; 225
  // is refused.
  auto bits = ParseLiteralBits(0x5D);
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->lc, 3u);
  EXPECT_EQ(bits->lp, 0u);
  EXPECT_EQ(bits->pb, 2u);
  EXPECT_FALSE(ParseLiteralBits(225));
}

TEST(XzChecks, PublishedTestVectors) {
  std::string digits = "123456789";
  Bytes digitBytes(reinterpret_cast<const unsigned char*>(digits.data()), digits.size());
  // Starts from 0; the result also serves as the seed for continuing over further bytes.
  EXPECT_EQ(UpdateCrc64(0, digitBytes), 0x995DC9BBDF1939FAull);
  // Fed in two pieces, as the window flushes it.
  EXPECT_EQ(UpdateCrc64(UpdateCrc64(0, digitBytes.first(4)), digitBytes.subspan(4)), 0x995DC9BBDF1939FAull);

  // Two lowercase hex digits per byte, high nibble first.
  auto hex = [](const std::array<unsigned char, 32>& digest) {
    std::string out;
    for (unsigned char byte : digest) out += "0123456789abcdef"[byte >> 4], out += "0123456789abcdef"[byte & 15];
    return out;
  };
  // Feeds the message in pieces of at most piece bytes, the last one shorter; an empty message
  // makes no Update call at all.
  auto sha = [&](const std::string& message, std::size_t piece) {
    Sha256 hash;
    for (std::size_t i = 0; i < message.size(); i += piece)
      hash.Update(Bytes(reinterpret_cast<const unsigned char*>(message.data()) + i,
                        std::min(piece, message.size() - i)));
    return hex(hash.Finish());
  };
  EXPECT_EQ(sha("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes, fed 7 at a time: too long to share a block with the padding and length, so the
  // digest takes two blocks.
  std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(sha(twoBlocks, 7), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // The digest must not depend on how the input is split.
  EXPECT_EQ(sha(std::string(1000, 'a'), 100), sha(std::string(1000, 'a'), 1000));

  // The expected sizes are none for id 0, then 4 << ((id - 1) / 3) bytes, so 1 gives 4, 4 gives 8,
  // 9 gives 16, 10 gives 32 and 15 gives 64.
  EXPECT_EQ(XzCheck::StoredSize(0), 0u);
  EXPECT_EQ(XzCheck::StoredSize(1), 4u);
  EXPECT_EQ(XzCheck::StoredSize(4), 8u);
  EXPECT_EQ(XzCheck::StoredSize(9), 16u);
  EXPECT_EQ(XzCheck::StoredSize(10), 32u);
  EXPECT_EQ(XzCheck::StoredSize(15), 64u);
}

}  // namespace
}  // namespace archiver
