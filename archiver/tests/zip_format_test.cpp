// DOS times and the extra fields: ZIP64 values, NTFS and extended timestamps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/extra_fields.h"
#include "archiver/file_time.h"

namespace archiver {
namespace {

// Little-endian builder for extra fields.
class Builder {
 public:
  // Each writer appends the value's low bytes least significant first, so u16(0x0102) adds 0x02
  // then 0x01.
  Builder& u8(std::uint8_t v) { return put(v, 1); }
  Builder& u16(std::uint16_t v) { return put(v, 2); }
  Builder& u32(std::uint32_t v) { return put(v, 4); }
  Builder& u64(std::uint64_t v) { return put(v, 8); }
  // Wraps what was built so far as one field with the given id.
  Builder& field(std::uint16_t id) {
    // The size is that of everything built so far, so values must be added before field() and each
    // Builder wraps one field; concat joins several.
    auto size = static_cast<std::uint16_t>(bytes_.size());
    const unsigned char header[] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                    static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8)};
    bytes_.insert(bytes_.begin(), std::begin(header), std::end(header));
    return *this;
  }
  std::vector<unsigned char> bytes() const { return bytes_; }

 private:
  Builder& put(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  std::vector<unsigned char> bytes_;
};

std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DecodeDosDateTime, DecodesFieldsAndRefusesImpossibleDates) {
  struct Case {
    std::uint16_t date, time;
    std::optional<CivilTime> expected;
  };
  // DOS dates hold year-1980 from bit 9 up, the month in bits 5-8 and the day in the low five
  // bits; times hold hours from bit 11 up, minutes in bits 5-10 and halved seconds below.
  auto dosDate = [](int y, int m, int d) { return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d); };
  auto dosTime = [](int h, int mi, int s) { return static_cast<std::uint16_t>(h << 11 | mi << 5 | s / 2); };
  // The edges: 1980 and 2107 are the first and last years the seven year bits can hold, and a raw
  // time of 30 means 60 seconds because seconds are stored halved.
  const Case cases[] = {
      {dosDate(2021, 3, 14), dosTime(15, 9, 26), CivilTime{2021, 3, 14, 15, 9, 26}},
      {dosDate(1980, 1, 1), 0, CivilTime{1980, 1, 1, 0, 0, 0}},
      {dosDate(2107, 12, 31), dosTime(23, 59, 58), CivilTime{2107, 12, 31, 23, 59, 58}},
      {dosDate(2024, 2, 29), 0, CivilTime{2024, 2, 29, 0, 0, 0}},
      {dosDate(2023, 2, 29), 0, std::nullopt},  // not a leap year
      {dosDate(2100, 2, 29), 0, std::nullopt},  // century, not a leap year
      {0, 0, std::nullopt},                     // month 0, day 0: what some writers store
      {dosDate(2021, 13, 1), 0, std::nullopt},
      {dosDate(2021, 4, 31), 0, std::nullopt},
      {dosDate(2021, 1, 1), dosTime(24, 0, 0), std::nullopt},
      {dosDate(2021, 1, 1), dosTime(12, 60, 0), std::nullopt},
      {dosDate(2021, 1, 1), static_cast<std::uint16_t>(30), std::nullopt},  // 60 seconds
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDosDateTime(c.date, c.time), c.expected) << c.date << " " << c.time;
}

TEST(FileTime, ConvertsUnixTimesBothWays) {
  // File times count 100-nanosecond ticks, so this many ticks marks Unix time 0.
  EXPECT_EQ(FileTimeFromUnix(0).ticks, 116444736000000000);
  UnixTime before = UnixFromFileTime(FileTime{116444736000000000 - 5});  // half a microsecond before 1970
  // Five ticks before 1970 give seconds -1 and nanoseconds 1e9 - 500 = 999999500, so the remainder
  // stays nonnegative.
  EXPECT_EQ(before.seconds, -1);
  EXPECT_EQ(before.nanoseconds, 999999500);
  UnixTime after = UnixFromFileTime(FileTime{FileTimeFromUnix(1600000000).ticks + 1234567});
  EXPECT_EQ(after.seconds, 1600000000);
  EXPECT_EQ(after.nanoseconds, 123456700);
}

TEST(ApplyZip64Extra, ReplacesOnlySaturatedValuesInTheFormatsOrder) {
  // A value wider than 32 bits, so it can only come from the ZIP64 field.
  const std::uint64_t big = 0x1'2345'6789ull;
  struct Case {
    const char* label;
    Zip64Values header;
    std::vector<unsigned char> extra;
    Zip64Values expected;
  };
  // Only header values at their saturated maximum (0xFFFFFFFF for sizes and offset, 0xFFFF for the
  // disk) are replaced. The field's eight-byte values are taken in the order uncompressed,
  // compressed, offset, then a four-byte disk.
  const Case cases[] = {
      {"nothing saturated: field ignored", {10, 5, 100, 0}, Builder().u64(1).u64(2).field(1).bytes(), {10, 5, 100, 0}},
      {"all four", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF},
       Builder().u64(big).u64(big + 1).u64(big + 2).u32(7).field(1).bytes(), {big, big + 1, big + 2, 7}},
      {"offset only", {10, 5, 0xFFFFFFFF, 0}, Builder().u64(big).field(1).bytes(), {10, 5, big, 0}},
      {"compressed size and disk", {10, 0xFFFFFFFF, 3, 0xFFFF}, Builder().u64(big).u32(2).field(1).bytes(),
       {10, big, 3, 2}},
      {"after another field", {0xFFFFFFFF, 5, 9, 0},
       concat(Builder().u32(0).field(0x5455).bytes(), Builder().u64(big).field(1).bytes()), {big, 5, 9, 0}},
  };
  for (const Case& c : cases) {
    Zip64Values values = c.header;
    // ASSERT ends the test at the first case that fails to parse, since the compared values would
    // then mean nothing.
    ASSERT_TRUE(ApplyZip64Extra(c.extra, values)) << c.label;
    EXPECT_EQ(values.uncompressedSize, c.expected.uncompressedSize) << c.label;
    EXPECT_EQ(values.compressedSize, c.expected.compressedSize) << c.label;
    EXPECT_EQ(values.localHeaderOffset, c.expected.localHeaderOffset) << c.label;
    EXPECT_EQ(values.diskStart, c.expected.diskStart) << c.label;
  }
}

TEST(ApplyZip64Extra, MissingOrShortFieldIsAnError) {
  // Each case has two saturated sizes and so needs sixteen bytes of ZIP64 data.
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      Builder().u64(1).field(1).bytes(),     // two values needed, one there
      {0x01, 0x00, 0x10, 0x00, 0x01},        // claims 16 bytes, has 1
      Builder().u64(1).u64(2).field(7).bytes(),  // another field only
  };
  for (const auto& extra : cases) {
    Zip64Values values{0xFFFFFFFF, 0xFFFFFFFF, 0, 0};
    EXPECT_FALSE(ApplyZip64Extra(extra, values)) << testing::PrintToString(extra);
    // A failed call must leave the values as they were, not half-updated.
    EXPECT_EQ(values.uncompressedSize, 0xFFFFFFFFu) << "changed although it failed";
  }
}

TEST(ExtraModificationTime, PrefersNtfsThenExtendedTimestamp) {
  const std::int64_t ticks = FileTimeFromUnix(1600000000).ticks + 42;
  // The NTFS field: four leading bytes, then tag 1 with 24 bytes of three eight-byte times, the
  // first being the modification time.
  auto ntfs = Builder().u32(0).u16(1).u16(24).u64(ticks).u64(1).u64(2).field(0x000a).bytes();
  auto extended = Builder().u8(1).u32(1500000000).field(0x5455).bytes();
  // Flag bit 0 marks a modification time as present; with only bit 1 set, no time is taken.
  auto extendedWithoutTime = Builder().u8(2).u32(1500000000).field(0x5455).bytes();
  // An NTFS field with tag 2 carries no usable time, so the extended timestamp after it wins.
  auto ntfsOtherTag = Builder().u32(0).u16(2).u16(4).u32(0).field(0x000a).bytes();

  EXPECT_EQ(ExtraModificationTime(ntfs), FileTime{ticks});
  // NTFS wins even when the extended timestamp comes first.
  EXPECT_EQ(ExtraModificationTime(concat(extended, ntfs)), FileTime{ticks});
  EXPECT_EQ(ExtraModificationTime(extended), FileTimeFromUnix(1500000000));
  EXPECT_EQ(ExtraModificationTime(concat(ntfsOtherTag, extended)), FileTimeFromUnix(1500000000));
  EXPECT_EQ(ExtraModificationTime(extendedWithoutTime), std::nullopt);
  EXPECT_EQ(ExtraModificationTime({}), std::nullopt);
}

}  // namespace
}  // namespace archiver
