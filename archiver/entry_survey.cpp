#include "archiver/entry_survey.h"

#include <algorithm>
#include <limits>

#include "archiver/byte_reader.h"
#include "archiver/volume_cursor.h"

namespace archiver {

namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint64_t localHeaderSize = 30;
constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();

// Where an entry's bytes lie, counted across the volumes as if they were one file.
struct StoredRange {
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t index;
};

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return b > unbounded - a ? unbounded : a + b; }

// The offset at which each volume begins, with the volumes laid end to end; none when one is unreadable.
std::vector<std::uint64_t> volumeStarts(VolumeSource& volumes) {
  std::vector<std::uint64_t> starts;
  std::uint64_t start = 0;
  for (std::uint32_t disk = 0; disk < volumes.Count(); ++disk) {
    auto size = volumes.Size(disk);
    if (!size) return {};
    starts.push_back(start);
    start = saturatingAdd(start, *size);
  }
  return starts;
}

// The entry's range from its local header to the end of its data; none when the header cannot be read.
std::optional<StoredRange> storedRange(VolumeSource& volumes, const std::vector<std::uint64_t>& starts,
                                       const CentralEntry& entry, std::uint64_t index) {
  if (entry.diskStart >= starts.size()) return std::nullopt;
  VolumeCursor cursor(volumes, entry.diskStart, entry.localHeaderOffset);
  unsigned char header[localHeaderSize];
  if (!cursor.ReadExact(header)) return std::nullopt;
  ByteReader fields(header);
  if (fields.U32() != localSignature) return std::nullopt;
  fields.Skip(22);
  std::uint64_t nameLength = fields.U16();
  std::uint64_t extraLength = fields.U16();
  std::uint64_t begin = saturatingAdd(starts[entry.diskStart], entry.localHeaderOffset);
  std::uint64_t end = saturatingAdd(begin, localHeaderSize + nameLength + extraLength);
  return StoredRange{begin, saturatingAdd(end, entry.compressedSize), index};
}

// Marks every range that shares a byte with another, by one sweep in order of their starts.
std::vector<std::uint64_t> overlappingIndices(std::vector<StoredRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const StoredRange& a, const StoredRange& b) { return a.begin < b.begin; });
  std::vector<std::uint64_t> found;
  const StoredRange* reaching = nullptr;  // the range that reaches furthest so far
  bool reachingMarked = false;
  for (const StoredRange& range : ranges) {
    if (reaching && range.begin < reaching->end) {
      found.push_back(range.index);
      if (!reachingMarked) found.push_back(reaching->index);
      reachingMarked = true;
      if (range.end > reaching->end) reaching = &range;  // marked just now
    } else if (!reaching || range.end > reaching->end) {
      reaching = &range;
      reachingMarked = false;
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

bool EntrySurvey::Overlaps(std::uint64_t index) const {
  return std::binary_search(overlapping.begin(), overlapping.end(), index);
}

EntrySurvey SurveyEntries(VolumeSource& volumes, const CentralDirectoryLocation& location) {
  EntrySurvey survey;
  std::vector<std::uint64_t> starts = volumeStarts(volumes);
  std::vector<StoredRange> ranges;
  CentralDirectoryReader reader(volumes, location);
  for (std::uint64_t index = 0;; ++index) {
    auto entry = reader.Next();
    if (!entry || !*entry) break;
    survey.declaredBytes = saturatingAdd(survey.declaredBytes, (*entry)->uncompressedSize);
    if (auto range = storedRange(volumes, starts, **entry, index)) ranges.push_back(*range);
  }
  survey.overlapping = overlappingIndices(ranges);
  return survey;
}

}  // namespace archiver
