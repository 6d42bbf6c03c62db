// The PPMd (method 98) decoder on small inputs: the header word, the seeds
// made by 7-Zip (each decoded to its recorded size and CRC-32, with one
// decoder reused across model sizes), and damaged or short data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archiver/entry_decoder.h"
#include "archiver/method_decoder.h"
#include "archiver/ppmd_decoder.h"

namespace archiver {
namespace {

class CollectingSink final : public EntrySink {
 public:
  tessel::Result<void> Write(Bytes bytes) override {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return tessel::Ok();
  }
  std::vector<unsigned char> data;
};

struct Decoded {
  tessel::Result<void> result;
  std::uint64_t produced = 0;
  std::uint32_t crc = 0;
  std::vector<unsigned char> data;
};

// Runs the decoder over `stream` (header word and symbols) for an entry of `declared` bytes.
Decoded DecodeStream(MethodDecoder& decoder, const std::vector<unsigned char>& stream, std::uint64_t declared) {
  std::vector<unsigned char> buffer(512);  // small, so that refills happen mid-symbol
  std::size_t position = 0;
  CompressedInput input(
      [&](std::span<unsigned char> into) -> tessel::Result<std::size_t> {
        std::size_t count = std::min(into.size(), stream.size() - position);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(position), count, into.begin());
        position += count;
        return count;
      },
      stream.size(), buffer);
  CollectingSink sink;
  DecodedOutput output(sink, declared);
  CentralEntry entry;
  entry.method = 98;
  entry.uncompressedSize = declared;
  entry.compressedSize = stream.size();
  Decoded decoded{decoder.Decode(entry, input, output), 0, 0, {}};
  decoded.produced = output.Produced();
  decoded.crc = output.Crc();
  decoded.data = std::move(sink.data);
  return decoded;
}

struct Seed {
  std::string name;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
  std::vector<unsigned char> stream;
};

// The fuzz corpus's seeds: declared size, CRC-32, then the entry's data.
std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  for (const auto& item : std::filesystem::directory_iterator(TESSEL_PPMD_CORPUS)) {
    std::ifstream file(item.path(), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (item.path().filename().string().rfind("seed-", 0) != 0 || bytes.size() < 8) continue;
    auto word = [&](std::size_t at) {
      return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    seeds.push_back({item.path().filename().string(), word(0), word(4), {bytes.begin() + 8, bytes.end()}});
  }
  std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

TEST(PpmdHeader, FieldsAndRefusals) {
  struct Case {
    std::uint16_t word;
    bool valid;
    unsigned order;
    std::uint32_t megabytes;
    unsigned restoration;
    const char* refusal;
  };
  const Case cases[] = {
      {0x00F7, true, 8, 16, 0, ""},           // 7-Zip's default: order 8, 16 MB, restart
      {0x13F5, true, 6, 64, 1, ""},           // cut-off
      {0x0001, true, 2, 1, 0, ""},            // the smallest model
      {0x1FFF, true, 16, 256, 1, ""},         // the largest: exactly the memory limit
      {0x00F0, false, 0, 0, 0, "below 2"},    // order 1
      {0x20F7, false, 0, 0, 0, "freezing"},   // not valid in ZIP
      {0x30F7, false, 0, 0, 0, "restoration method 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    auto header = ParsePpmdHeader(c.word);
    ASSERT_EQ(bool(header), c.valid);
    if (!c.valid) {
      EXPECT_NE(header.error().Message().find(c.refusal), std::string::npos) << header.error().Message();
      continue;
    }
    EXPECT_EQ(header->order, c.order);
    EXPECT_EQ(header->memoryBytes, c.megabytes << 20);
    EXPECT_EQ(header->restoration, c.restoration);
  }
}

TEST(PpmdDecoder, IsRegisteredForMethod98) {
  EXPECT_NE(MakeMethodDecoder(98), nullptr);
}

// One decoder for all seeds, as a worker keeps it: the model memory grows and
// shrinks between entries (1 MB, 16 MB, 1 MB ...) and must start clean each time.
TEST(PpmdDecoder, SeedsDecodeToTheirSizeAndCrc) {
  auto seeds = Seeds();
  ASSERT_GE(seeds.size(), 4u) << "seeds missing in " << TESSEL_PPMD_CORPUS;
  PpmdDecoder decoder;
  for (int round = 0; round < 2; round++) {
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.name);
      Decoded decoded = DecodeStream(decoder, seed.stream, seed.size);
      ASSERT_TRUE(decoded.result) << decoded.result.error().Message();
      EXPECT_EQ(decoded.produced, seed.size);
      EXPECT_EQ(decoded.crc, seed.crc);
    }
  }
}

TEST(PpmdDecoder, HelloSeedGivesItsText) {
  for (const Seed& seed : Seeds()) {
    if (seed.name != "seed-hello") continue;
    PpmdDecoder decoder;
    Decoded decoded = DecodeStream(decoder, seed.stream, seed.size);
    ASSERT_TRUE(decoded.result) << decoded.result.error().Message();
    EXPECT_EQ(std::string(decoded.data.begin(), decoded.data.end()), "hello hello hello");
    return;
  }
  FAIL() << "seed-hello missing";
}

// Short or damaged data is an error (or, where the coder cannot tell, a wrong
// CRC that the entry decoder reports), never a crash or a hang.
TEST(PpmdDecoder, DamagedAndShortData) {
  auto seeds = Seeds();
  ASSERT_FALSE(seeds.empty());
  PpmdDecoder decoder;
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    auto cut = seed.stream;
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodeStream(decoder, cut, seed.size).result) << "half the data";

    EXPECT_FALSE(DecodeStream(decoder, {seed.stream.begin(), seed.stream.begin() + 2}, seed.size).result)
        << "the header alone";

    Decoded longer = DecodeStream(decoder, seed.stream, seed.size + 4096);
    EXPECT_FALSE(longer.result) << "declared size past the data's end";

    for (std::size_t at : {std::size_t(4), seed.stream.size() / 3, seed.stream.size() * 2 / 3}) {
      auto flipped = seed.stream;
      flipped[at] ^= 0x5A;
      Decoded decoded = DecodeStream(decoder, flipped, seed.size);
      EXPECT_TRUE(!decoded.result || decoded.crc != seed.crc) << "byte " << at << " flipped";
    }
    // The decoder is still sound after all that.
    Decoded again = DecodeStream(decoder, seed.stream, seed.size);
    ASSERT_TRUE(again.result) << again.result.error().Message();
    EXPECT_EQ(again.crc, seed.crc);
  }
}

TEST(PpmdDecoder, EmptyEntries) {
  PpmdDecoder decoder;
  EXPECT_TRUE(DecodeStream(decoder, {}, 0).result) << "no data at all";
  Decoded refused = DecodeStream(decoder, {0xF7, 0x20, 0, 0, 0, 0}, 0);
  ASSERT_FALSE(refused.result) << "a freezing header is refused even for an empty entry";
  EXPECT_NE(refused.result.error().Message().find("freezing"), std::string::npos);
}

}  // namespace
}  // namespace archiver
