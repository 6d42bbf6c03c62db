/*
 * Unpacks the two 16-bit DOS fields into a CivilTime and refuses any value that names no real
 * moment, bounding the day by the month and the Gregorian leap-year rule.
 */
#include "archiver/file_time.h"

namespace archiver {

namespace {
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}
}  // namespace

std::optional<CivilTime> DecodeDosDateTime(std::uint16_t date, std::uint16_t time) {
  CivilTime civil;
  civil.year = 1980 + (date >> 9);
  civil.month = (date >> 5) & 0x0F;
  civil.day = date & 0x1F;
  civil.hour = time >> 11;
  civil.minute = (time >> 5) & 0x3F;
  // Seconds are stored halved, so 29 gives 58 and no stored value reaches 60.
  civil.second = (time & 0x1F) * 2;
  if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.day > daysInMonth(civil.year, civil.month) ||
      civil.hour > 23 || civil.minute > 59 || civil.second > 59)
    return std::nullopt;
  return civil;
}

}  // namespace archiver
