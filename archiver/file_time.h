// Timestamps of archive entries: DOS date and time (local wall-clock time),
// and file times (100-nanosecond ticks since 1601-01-01 UTC, as Windows and
// the NTFS extra field count them).
#pragma once

#include <cstdint>
#include <optional>

namespace archiver {

// A point in UTC: 100-nanosecond ticks since 1601-01-01 00:00:00 UTC.
struct FileTime {
  std::int64_t ticks = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// A wall-clock time without a time zone.
struct CivilTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t unixEpochInFileTimeSeconds = 11644473600;
inline constexpr std::int64_t ticksPerSecond = 10000000;

// The file time of a Unix time (seconds since 1970 UTC).
constexpr FileTime FileTimeFromUnix(std::int64_t seconds) {
  return FileTime{(seconds + unixEpochInFileTimeSeconds) * ticksPerSecond};
}
// The Unix time of a file time, rounded down to whole seconds, and the rest in nanoseconds.
struct UnixTime {
  std::int64_t seconds;
  std::int64_t nanoseconds;
};
constexpr UnixTime UnixFromFileTime(FileTime time) {
  std::int64_t seconds = time.ticks / ticksPerSecond - unixEpochInFileTimeSeconds;
  std::int64_t rest = time.ticks % ticksPerSecond;
  if (rest < 0) {
    rest += ticksPerSecond;
    seconds -= 1;
  }
  return UnixTime{seconds, rest * 100};
}

// Decodes a DOS date and time (two-second resolution, years 1980 to 2107).
// Fields out of range (month 0, hour 25, ...) give none.
std::optional<CivilTime> DecodeDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace archiver
