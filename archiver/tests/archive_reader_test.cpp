// The reader over volumes in memory: end records, the central directory, and
// entry data through Store and Deflate, also across volume boundaries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "archiver/central_directory.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/entry_decoder.h"
#include "archiver/memory_volumes.h"

namespace archiver {
namespace {

using Buffer = std::vector<unsigned char>;

// Writes a ZIP archive split into volumes of splitSize bytes (0: one volume),
// with disk numbers and offsets as split writers record them.
class ZipBuilder {
 public:
  explicit ZipBuilder(std::size_t splitSize = 0) : split_(splitSize) {}

  // Method 8 deflates the data and any other value stores it as given; the CRC is always of the
  // uncompressed data.
  ZipBuilder& Add(const std::string& name, const std::string& data, std::uint16_t method = 8) {
    std::string payload = method == 8 ? compress(data) : data;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    // The position of the entry's header, which its central record points back to below.
    auto [disk, offset] = position(bytes_.size());
    // Local header: signature, version, flags, method, a zero time and date, CRC, then both sizes
    // and the name length with no extra field; the name and data follow.
    put(0x04034b50, 4).put(20, 2).put(0, 2).put(method, 2).put(0, 4).put(crc, 4);
    put(payload.size(), 4).put(data.size(), 4).put(name.size(), 2).put(0, 2);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    // The matching central record builds up apart from the data, and only Finish appends it.
    Buffer& c = central_;
    auto putC = [&c](std::uint64_t v, int w) {
      for (int i = 0; i < w; ++i) c.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    putC(0x02014b50, 4), putC(20, 2), putC(20, 2), putC(0, 2), putC(method, 2), putC(0, 4), putC(crc, 4);
    putC(payload.size(), 4), putC(data.size(), 4), putC(name.size(), 2), putC(0, 2), putC(0, 2);
    // Start disk, zero attributes, and the header's offset within that disk.
    putC(disk, 2), putC(0, 2), putC(0, 4), putC(offset, 4);
    c.insert(c.end(), name.begin(), name.end());
    ++count_;
    return *this;
  }

  // The volumes, last one holding the end record (with the given comment).
  std::vector<Buffer> Finish(const std::string& comment = "") {
    // The central directory starts where the entries end; its disk and offset go into the end
    // record.
    auto [cdDisk, cdOffset] = position(bytes_.size());
    bytes_.insert(bytes_.end(), central_.begin(), central_.end());
    // The disk on which the end record begins.
    auto [lastDisk, unused] = position(bytes_.size());
    // End record: this disk, the directory's disk, the entry count on this disk and in total, the
    // directory's size and offset, and the comment length.
    put(0x06054b50, 4).put(lastDisk, 2).put(cdDisk, 2).put(count_, 2).put(count_, 2);
    put(central_.size(), 4).put(cdOffset, 4).put(comment.size(), 2);
    bytes_.insert(bytes_.end(), comment.begin(), comment.end());
    std::vector<Buffer> volumes;
    // Cuts the stream into equal volumes, the last holding whatever remains.
    std::size_t size = split_ ? split_ : bytes_.size();
    for (std::size_t at = 0; at < bytes_.size(); at += size)
      volumes.emplace_back(bytes_.begin() + at, bytes_.begin() + std::min(bytes_.size(), at + size));
    return volumes;
  }

 private:
  ZipBuilder& put(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  // Turns an archive-wide position into disk and offset: with split 1000, position 2500 is disk 2,
  // offset 500; unsplit, it is disk 0 at the position itself.
  std::pair<std::uint32_t, std::uint64_t> position(std::size_t at) const {
    if (!split_) return {0, at};
    return {static_cast<std::uint32_t>(at / split_), at % split_};
  }
  // Raw deflate (negative window bits, so no zlib header), as ZIP stores it; deflateBound sizes
  // the output so one Z_FINISH call completes, then it is trimmed to total_out.
  static std::string compress(const std::string& data) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    ::deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
  }

  std::size_t split_;
  Buffer bytes_;
  Buffer central_;
  std::uint16_t count_ = 0;
};

// Collects every chunk the decoder writes into one string.
class StringSink final : public EntrySink {
 public:
  tessel::Result<void> Write(Bytes bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return tessel::Ok();
  }
  std::string text;
};

struct Extracted {
  std::vector<std::pair<std::string, std::string>> entries;  // name, data or "error: ..."
  std::string error;                                          // archive-level error
};

// Reads every entry of the volumes the way the extractor does, into memory.
Extracted readAll(const std::vector<Buffer>& volumes) {
  std::vector<Bytes> spans(volumes.begin(), volumes.end());
  MemoryVolumes source(spans);
  Extracted result;
  // A missing or unreadable end record stops everything with an archive-level error.
  auto location = FindCentralDirectory(source);
  if (!location) {
    result.error = location.error().Message();
    return result;
  }
  CentralDirectoryReader reader(source, *location);
  EntryDecoder decoder;
  for (;;) {
    auto entry = reader.Next();
    // A damaged directory record ends the walk but keeps the entries read before it.
    if (!entry) {
      result.error = entry.error().Message();
      return result;
    }
    // An empty result means the directory is exhausted.
    if (!*entry) return result;
    std::string name(reinterpret_cast<const char*>((*entry)->rawName.data()), (*entry)->rawName.size());
    StringSink sink;
    auto decoded = decoder.Decode(source, **entry, sink);
    // A failed entry is recorded with its message, and the walk continues with the next one.
    result.entries.emplace_back(name, decoded ? sink.text : "error: " + decoded.error().Message());
  }
}

std::string sample(std::size_t size, unsigned seed) {
  std::string text;
  unsigned state = seed;
  while (text.size() < size) {
    // A linear congruential step; roughly two thirds of the output are lowercase letters and the
    // rest raw bytes, so the data compresses only in part.
    state = state * 1103515245u + 12345u;
    text += (state >> 16) % 3 ? static_cast<char>('a' + (state >> 8) % 26) : static_cast<char>(state >> 24);
  }
  return text;
}

TEST(ArchiveReader, ReadsStoredAndDeflatedEntriesAcrossVolumes) {
  const std::string big = sample(300000, 1), small = sample(1000, 2);
  // One volume, then 64 KiB and 1000-byte volumes, so entries and the directory cross volume
  // boundaries.
  for (std::size_t split : {std::size_t{0}, std::size_t{65536}, std::size_t{1000}}) {
    // One deflated, one stored (method 0) and one empty entry.
    auto volumes = ZipBuilder(split).Add("big.bin", big).Add("stored.bin", small, 0).Add("empty", "").Finish();
    Extracted result = readAll(volumes);
    ASSERT_EQ(result.error, "") << "split " << split;
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(result.entries[0].second, big) << "split " << split;
    EXPECT_EQ(result.entries[1].second, small);
    EXPECT_EQ(result.entries[2].second, "");
  }
}

TEST(ArchiveReader, FindsTheEndRecordBeforeACommentHoldingItsSignature) {
  // A comment with the signature, whose would-be comment length runs past the end.
  std::string fake = std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\xFF\x01" + "tail";
  auto volumes = ZipBuilder().Add("a.txt", "contents").Finish("comment " + fake);
  Extracted result = readAll(volumes);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(result.entries[0].second, "contents");
}

TEST(ArchiveReader, DamageIsReportedPerEntryOrForTheArchive) {
  auto good = ZipBuilder(4096).Add("one", sample(20000, 3)).Add("two", sample(20000, 4), 0).Finish();
  // At least five 4096-byte volumes, so the entries run across volume boundaries.
  ASSERT_GE(good.size(), 5u);

  auto missingFirst = good;
  missingFirst.erase(missingFirst.begin());  // volume 1 gone
  Extracted missing = readAll(missingFirst);
  // The end record is on the last volume, so the archive still opens; only the first entry fails.
  ASSERT_EQ(missing.error, "");
  EXPECT_NE(missing.entries.at(0).second.find("missing volume 'volume 1'"), std::string::npos);

  auto cut = good;
  cut[1].resize(100);  // volume 2 cut short
  Extracted truncated = readAll(cut);
  EXPECT_NE(truncated.entries.at(0).second.find("volume 'volume 2' is truncated"), std::string::npos)
      << truncated.entries.at(0).second;
  EXPECT_EQ(truncated.entries.at(1).second, sample(20000, 4)) << "an entry on later volumes is still read";

  auto damagedDirectory = good;
  Buffer& last = damagedDirectory.back();
  // Finds the last central-record signature on the last volume and breaks it, so the walk yields
  // the first entry and then fails.
  std::size_t record = 0;
  for (std::size_t i = 0; i + 4 <= last.size(); ++i)
    if (last[i] == 'P' && last[i + 1] == 'K' && last[i + 2] == 1 && last[i + 3] == 2) record = i;
  last[record] = 'X';  // the second record's signature
  Extracted directory = readAll(damagedDirectory);
  EXPECT_NE(directory.error.find("central directory is damaged"), std::string::npos) << directory.error;
  EXPECT_EQ(directory.entries.size(), 1u);

  // There is no end record anywhere in 100 bytes of 'x'.
  Extracted notZip = readAll({Buffer(100, 'x')});
  EXPECT_NE(notZip.error.find("not a ZIP archive"), std::string::npos);
}

}  // namespace
}  // namespace archiver
