// The look over all entries before writing: declared bytes, and entries whose
// stored ranges overlap, counted across split volumes.
#include "archiver/entry_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/memory_volumes.h"

namespace archiver {
namespace {

using Buffer = std::vector<unsigned char>;

void put(Buffer& to, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) to.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A stored entry's local header followed by its data.
std::string localEntry(const std::string& name, const std::string& data) {
  Buffer bytes;
  put(bytes, 0x04034b50, 4), put(bytes, 20, 2), put(bytes, 0, 2), put(bytes, 0, 2), put(bytes, 0, 4);
  put(bytes, 0, 4), put(bytes, data.size(), 4), put(bytes, data.size(), 4), put(bytes, name.size(), 2);
  put(bytes, 0, 2);
  return std::string(bytes.begin(), bytes.end()) + name + data;
}

// Stored entries one after another, and central records that may point anywhere
// (positions count across volumes of splitSize bytes; 0: one volume).
class Archive {
 public:
  explicit Archive(std::size_t splitSize = 0) : split_(splitSize) {}

  // Appends an entry's header and data; returns where its header begins.
  std::uint64_t AddLocal(const std::string& name, const std::string& data) {
    std::uint64_t at = bytes_.size();
    std::string entry = localEntry(name, data);
    bytes_.insert(bytes_.end(), entry.begin(), entry.end());
    return at;
  }
  // A central record of a stored entry of size bytes whose header is at position at.
  void AddRecord(const std::string& name, std::uint64_t size, std::uint64_t at) {
    put(central_, 0x02014b50, 4), put(central_, 20, 2), put(central_, 20, 2), put(central_, 0, 2);
    put(central_, 0, 2), put(central_, 0, 4), put(central_, 0, 4), put(central_, size, 4), put(central_, size, 4);
    put(central_, name.size(), 2), put(central_, 0, 2), put(central_, 0, 2), put(central_, disk(at), 2);
    put(central_, 0, 2), put(central_, 0, 4), put(central_, offset(at), 4);
    central_.insert(central_.end(), name.begin(), name.end());
    ++count_;
  }
  // The volumes, the last holding the end record.
  std::vector<Buffer> Finish() {
    std::uint64_t directory = bytes_.size();
    bytes_.insert(bytes_.end(), central_.begin(), central_.end());
    put(bytes_, 0x06054b50, 4), put(bytes_, disk(bytes_.size()), 2), put(bytes_, disk(directory), 2);
    put(bytes_, count_, 2), put(bytes_, count_, 2), put(bytes_, central_.size(), 4);
    put(bytes_, offset(directory), 4), put(bytes_, 0, 2);
    std::vector<Buffer> volumes;
    std::size_t size = split_ ? split_ : bytes_.size();
    for (std::size_t at = 0; at < bytes_.size(); at += size)
      volumes.emplace_back(bytes_.begin() + at, bytes_.begin() + std::min(bytes_.size(), at + size));
    return volumes;
  }

 private:
  std::uint32_t disk(std::uint64_t at) const { return split_ ? static_cast<std::uint32_t>(at / split_) : 0; }
  std::uint64_t offset(std::uint64_t at) const { return split_ ? at % split_ : at; }

  std::size_t split_;
  Buffer bytes_;
  Buffer central_;
  std::uint16_t count_ = 0;
};

EntrySurvey survey(const std::vector<Buffer>& volumes) {
  std::vector<Bytes> spans(volumes.begin(), volumes.end());
  MemoryVolumes source(spans);
  auto location = FindCentralDirectory(source);
  EXPECT_TRUE(location);
  if (!location) return {};
  return SurveyEntries(source, *location);
}

TEST(EntrySurvey, SumsTheDeclaredSizesOfEntriesThatDoNotOverlap) {
  Archive archive(64);  // split: offsets within volumes repeat, positions across them do not
  for (std::string name : {"a", "b", "c"}) {
    std::string data(50, name[0]);
    archive.AddRecord(name, data.size(), archive.AddLocal(name, data));
  }
  EntrySurvey found = survey(archive.Finish());
  EXPECT_EQ(found.declaredBytes, 150u);
  EXPECT_TRUE(found.overlapping.empty());
}

TEST(EntrySurvey, MarksEveryEntryWhoseRangeOverlapsAnother) {
  // Two records for one header; and two headers planted in a third entry's data, the
  // second after the first one's end but still inside the entry that holds both.
  Archive archive;
  std::uint64_t first = archive.AddLocal("first", "first data");
  archive.AddRecord("first", 10, first);
  archive.AddRecord("again", 10, first);
  std::string plantedB = localEntry("b", "bb"), plantedC = localEntry("c", "cc");
  std::string outer = std::string(20, 'x') + plantedB + std::string(100, 'y') + plantedC + std::string(20, 'z');
  std::uint64_t holder = archive.AddLocal("holder", outer);
  std::uint64_t data = holder + 30 + 6;
  archive.AddRecord("holder", outer.size(), holder);
  archive.AddRecord("b", 2, data + 20);
  archive.AddRecord("c", 2, data + 20 + plantedB.size() + 100);
  std::uint64_t last = archive.AddLocal("last", "z");
  archive.AddRecord("last", 1, last);
  EntrySurvey found = survey(archive.Finish());
  EXPECT_EQ(found.overlapping, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(found.Overlaps(5));
}

TEST(EntrySurvey, LeavesEntriesWithoutAReadableHeaderToTheExtraction) {
  Archive archive;
  std::uint64_t good = archive.AddLocal("good", "data");
  archive.AddRecord("good", 4, good);
  archive.AddRecord("nowhere", 7, good + 2);  // no header signature there
  EntrySurvey found = survey(archive.Finish());
  EXPECT_EQ(found.declaredBytes, 11u);
  EXPECT_TRUE(found.overlapping.empty());
}

}  // namespace
}  // namespace archiver
