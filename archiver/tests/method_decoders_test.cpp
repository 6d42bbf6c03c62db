// The Deflate64 and BZip2 decoders on small inputs: streams written bit by bit
// for what only Deflate64 has, zlib and libbz2 as references for the rest,
// and damaged streams. The input is refilled through buffers as small as one
// byte, so that every read crosses buffer boundaries.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "archiver/bzip2_decoder.h"
#include "archiver/deflate64_decoder.h"
#include "archiver/fuzz/decode_in_memory.h"

namespace archiver {
namespace {

using Buffer = std::vector<unsigned char>;

Buffer textData(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 1000) + ": the quick brown fox\n";
  text.resize(size);
  return Buffer(text.begin(), text.end());
}

Buffer randomData(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Buffer data(size);
  for (auto& byte : data) byte = static_cast<unsigned char>(generator());
  return data;
}

// Writes Deflate's bit order: fields from the least significant bit, Huffman codes from their highest bit.
class BitWriter {
 public:
  BitWriter& Bits(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }
  BitWriter& Code(std::uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) put((code >> i) & 1);
    return *this;
  }
  // A symbol of the fixed literal/length code.
  BitWriter& Fixed(unsigned symbol) {
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    return Code(0xC0 + symbol - 280, 8);
  }
  BitWriter& Distance(unsigned code, std::uint32_t extra, unsigned extraBits) { return Code(code, 5).Bits(extra, extraBits); }
  // A stored block (not the last) holding the bytes.
  BitWriter& Stored(const Buffer& data) {
    Bits(0, 1).Bits(0, 2);
    while (used_ != 0) put(0);
    Bits(static_cast<std::uint32_t>(data.size()), 16).Bits(static_cast<std::uint32_t>(~data.size() & 0xFFFF), 16);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  Buffer Finish() { return bytes_; }

 private:
  void put(unsigned bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<unsigned char>(bit << used_);
    used_ = (used_ + 1) & 7;
  }
  Buffer bytes_;
  unsigned used_ = 0;
};

Buffer pattern(std::size_t size) {
  Buffer data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 7 % 251);
  return data;
}

// "ab", then length code 285 with 16 extra bits (a length of 3 + 1000) at distance 2.
Buffer longLengthStream() {
  return BitWriter().Bits(1, 1).Bits(1, 2).Fixed('a').Fixed('b').Fixed(285).Bits(1000, 16).Distance(1, 0, 0).Fixed(256).Finish();
}
Buffer alternating(std::size_t size) {
  Buffer data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = i % 2 ? 'b' : 'a';
  return data;
}
// A stored block of `size` bytes, then a match of 10 bytes reaching back to its first byte.
Buffer farMatchStream(std::size_t size, unsigned code, std::uint32_t base) {
  return BitWriter().Stored(pattern(size)).Bits(1, 1).Bits(1, 2).Fixed(264)
      .Distance(code, static_cast<std::uint32_t>(size - base), 14).Fixed(256).Finish();
}
Buffer farMatchResult(std::size_t size) {
  Buffer data = pattern(size);
  data.insert(data.end(), data.begin(), data.begin() + 10);
  return data;
}

struct StreamCase {
  const char* name;
  DeflateFlavor flavor;
  Buffer stream;
  Buffer expected;     // when error is empty
  std::string error;   // a part of the expected error message
};

TEST(Deflate64DecoderTest, StreamsWrittenBitByBit) {
  const StreamCase cases[] = {
      {"length code 285 has 16 extra bits", DeflateFlavor::deflate64, longLengthStream(), alternating(1005), ""},
      {"distance code 30 reaches past 32 KB", DeflateFlavor::deflate64, farMatchStream(40000, 30, 32769),
       farMatchResult(40000), ""},
      {"distance code 31 reaches to 64 KB", DeflateFlavor::deflate64, farMatchStream(65535, 31, 49153),
       farMatchResult(65535), ""},
      {"plain Deflate has no distance code 30", DeflateFlavor::deflate, farMatchStream(40000, 30, 32769), {},
       "invalid distance code"},
      {"a match before any byte", DeflateFlavor::deflate64,
       BitWriter().Bits(1, 1).Bits(1, 2).Fixed(257).Distance(0, 0, 0).Fixed(256).Finish(), {}, "beyond the start"},
      {"a match farther back than the bytes so far", DeflateFlavor::deflate64,
       BitWriter().Bits(1, 1).Bits(1, 2).Fixed('a').Fixed('b').Fixed(257).Distance(2, 0, 0).Fixed(256).Finish(), {},
       "beyond the start"},
      {"the reserved block type", DeflateFlavor::deflate64, BitWriter().Bits(1, 1).Bits(3, 2).Finish(), {}, "reserved"},
      {"a stored length without its complement", DeflateFlavor::deflate64,
       Buffer{0x01, 0x05, 0x00, 0x05, 0x00, 'h', 'e', 'l', 'l', 'o'}, {}, "complement"},
      {"a stored block cut short", DeflateFlavor::deflate64, Buffer{0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e'}, {},
       "ends in the middle"},
      {"a coded block cut short", DeflateFlavor::deflate64, BitWriter().Bits(1, 1).Bits(1, 2).Fixed('a').Finish(), {},
       "ends in the middle"},
      {"no data at all", DeflateFlavor::deflate64, Buffer{}, {}, "ends in the middle"},
  };
  for (const auto& test : cases) {
    for (std::size_t bufferSize : {1, 3, 4096}) {
      SCOPED_TRACE(std::string(test.name) + ", buffer " + std::to_string(bufferSize));
      Deflate64Decoder decoder(test.flavor);
      auto decoded = DecodeInMemory(decoder, test.stream, 1 << 20, bufferSize);
      if (test.error.empty()) {
        ASSERT_TRUE(decoded) << decoded.error().Message();
        EXPECT_EQ(*decoded, test.expected);
      } else {
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().Message().find(test.error), std::string::npos) << decoded.error().Message();
      }
    }
  }
}

TEST(Deflate64DecoderTest, OutputBeyondTheDeclaredSizeIsAnError) {
  Deflate64Decoder decoder;
  auto decoded = DecodeInMemory(decoder, longLengthStream(), 1004);
  ASSERT_FALSE(decoded);
  EXPECT_NE(decoded.error().Message().find("larger than its header"), std::string::npos) << decoded.error().Message();
}

Buffer zlibDeflate(const Buffer& data, int level, int strategy) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  Buffer out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Plain Deflate shares everything with Deflate64 but length code 285 and the
// window; zlib's streams, with their stored, fixed and dynamic blocks, decode
// to the bytes zlib packed. One decoder serves all, as across a worker's entries.
TEST(Deflate64DecoderTest, PlainDeflateAsZlibWritesIt) {
  Buffer runs(150000, 'x');
  runs.insert(runs.end(), 1000, 'y');
  const std::pair<const char*, Buffer> inputs[] = {{"empty", {}},
                                                   {"one byte", {'q'}},
                                                   {"text", textData(400000)},
                                                   {"random", randomData(200000, 1)},
                                                   {"runs", runs}};
  Deflate64Decoder decoder(DeflateFlavor::deflate);
  for (const auto& [name, data] : inputs) {
    for (int level : {0, 1, 6, 9}) {
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
        SCOPED_TRACE(std::string(name) + ", level " + std::to_string(level) + ", strategy " + std::to_string(strategy));
        auto decoded = DecodeInMemory(decoder, zlibDeflate(data, level, strategy), data.size(), level == 9 ? 1 : 4096);
        ASSERT_TRUE(decoded) << decoded.error().Message();
        EXPECT_TRUE(*decoded == data);
      }
    }
  }
}

Buffer bzip2Compress(const Buffer& data, int level) {
  Buffer out(data.size() + data.size() / 100 + 700);
  unsigned int size = static_cast<unsigned int>(out.size());
  char none = 0;  // libbz2 refuses a null source, even an empty one
  char* source = data.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, source,
                                     static_cast<unsigned int>(data.size()), level, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

// libbz2 is the reference: its streams decode to the bytes it packed, over the
// first run-length coding's edges (runs of 4, 5, 259 and more), several
// blocks, and every byte value.
TEST(Bzip2DecoderTest, StreamsAsLibbz2WritesThem) {
  Buffer allBytes(256 * 3);
  for (std::size_t i = 0; i < allBytes.size(); ++i) allBytes[i] = static_cast<unsigned char>(i);
  Buffer fourThenOther = {'a', 'a', 'a', 'a', 'b'};
  const std::pair<const char*, Buffer> inputs[] = {{"empty", {}},
                                                   {"one byte", {'q'}},
                                                   {"a run of 4", Buffer(4, 'z')},
                                                   {"a run of 4 and another byte", fourThenOther},
                                                   {"a run of 5", Buffer(5, 'z')},
                                                   {"a run of 259", Buffer(259, 'z')},
                                                   {"a run of 260", Buffer(260, 'z')},
                                                   {"a run of 100000", Buffer(100000, 0)},
                                                   {"every byte value", allBytes},
                                                   {"text", textData(500000)},
                                                   {"random, several blocks", randomData(250000, 2)}};
  Bzip2Decoder decoder;
  for (const auto& [name, data] : inputs) {
    for (int level : {1, 9}) {
      for (std::size_t bufferSize : {1, 4096}) {
        SCOPED_TRACE(std::string(name) + ", level " + std::to_string(level) + ", buffer " + std::to_string(bufferSize));
        auto decoded = DecodeInMemory(decoder, bzip2Compress(data, level), data.size(), bufferSize);
        ASSERT_TRUE(decoded) << decoded.error().Message();
        EXPECT_TRUE(*decoded == data);
      }
    }
  }
}

// ZIP entries hold one stream, but one stream directly after another is read
// as bzip2 reads concatenated files; bytes after the last stream are not data.
TEST(Bzip2DecoderTest, StreamsOneAfterAnother) {
  Buffer first = textData(3000), second = randomData(2000, 3);
  Buffer both = bzip2Compress(first, 1), joined = first;
  Buffer next = bzip2Compress(second, 9);
  both.insert(both.end(), next.begin(), next.end());
  joined.insert(joined.end(), second.begin(), second.end());
  Bzip2Decoder decoder;
  auto decoded = DecodeInMemory(decoder, both, joined.size(), 7);
  ASSERT_TRUE(decoded) << decoded.error().Message();
  EXPECT_TRUE(*decoded == joined);

  Buffer trailing = bzip2Compress(first, 1);
  trailing.insert(trailing.end(), {0, 0, 'x'});
  decoded = DecodeInMemory(decoder, trailing, first.size());
  ASSERT_TRUE(decoded) << decoded.error().Message();
  EXPECT_TRUE(*decoded == first);
}

// The bit offset of the stream's end marker (searched from the end).
std::size_t endMarkerBit(const Buffer& stream) {
  auto bit = [&](std::size_t at) { return (stream[at / 8] >> (7 - at % 8)) & 1; };
  for (std::size_t at = stream.size() * 8 - 79; at-- > 0;) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 48; ++i) value = value << 1 | bit(at + i);
    if (value == 0x177245385090) return at;
  }
  return 0;
}

Buffer flipBit(Buffer stream, std::size_t at) {
  stream[at / 8] ^= static_cast<unsigned char>(0x80 >> (at % 8));
  return stream;
}

TEST(Bzip2DecoderTest, DamagedStreamsAreErrors) {
  const Buffer data = textData(30000);
  const Buffer good = bzip2Compress(data, 9);
  Buffer cut(good.begin(), good.end() - 10);
  const std::pair<Buffer, std::string> cases[] = {
      {flipBit(good, 8 * 10), "the CRC of block 1 does not match"},          // the block's stored CRC
      {flipBit(good, endMarkerBit(good) + 48 + 5), "combined CRC"},          // the stream's stored CRC
      {flipBit(good, 8 * good.size() / 2), "damaged"},                       // somewhere in the coded symbols
      {flipBit(good, 8 * 14), "randomised block"},                           // the obsolete randomised flag
      {cut, "ends early"},
      {Buffer{'B', 'Z', 'h', '0'}, "invalid block size"},
      {Buffer{'h', 'e', 'l', 'l', 'o'}, "does not start as a BZip2 stream"},
      {Buffer{}, "does not start as a BZip2 stream"},
  };
  Bzip2Decoder decoder;
  for (const auto& [stream, error] : cases) {
    SCOPED_TRACE(error);
    auto decoded = DecodeInMemory(decoder, stream, data.size());
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().Message().find(error), std::string::npos) << decoded.error().Message();
  }
  // The same decoder still decodes a good stream after the damaged ones.
  auto decoded = DecodeInMemory(decoder, good, data.size());
  ASSERT_TRUE(decoded) << decoded.error().Message();
  EXPECT_TRUE(*decoded == data);
}

TEST(Bzip2DecoderTest, OutputBeyondTheDeclaredSizeIsAnError) {
  // A declared size of 100 bytes also bounds the block the decoder takes in.
  for (std::size_t size : {30000, 101}) {
    Bzip2Decoder decoder;
    auto decoded = DecodeInMemory(decoder, bzip2Compress(textData(size), 9), 100);
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().Message().find("larger than"), std::string::npos) << decoded.error().Message();
  }
}

}  // namespace
}  // namespace archiver
