/*
 * Turns a FILETIME into calendar fields and answers the formula functions for time and date. Both
 * shift the UTC time into the zone first and split the result into fields, then pick one by the
 * selector. Day numbers are the exception, as they come from the unshifted UTC time.
 */
#include "server/vchannels/formula/formula_calendar.h"

#include <ctime>
#include <limits>

#include "platform/civil_date.h"

namespace mv {

namespace {

// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134'774;
// Days from 1970-01-01 to 1980-01-01.
constexpr int64_t kDays1970To1980 = 3'652;

// The selector's integer part when it lies in 0-100, else -1.
int SelectorOf(double selector) {
  // Written as a negation so that NaN also gives -1; 0.9 gives 0 and 100.5 gives -1.
  if (!(selector >= 0.0 && selector <= 100.0)) return -1;
  return static_cast<int>(selector);
}

}  // namespace

CalendarFields CalendarFieldsOf(FileTime t) {
  CalendarFields f{};
  const auto days_since_1601 = static_cast<int64_t>(t / kTicksPerDay);
  const FileTime ticks_of_day = t % kTicksPerDay;
  f.millis_of_day = static_cast<int64_t>(ticks_of_day / kTicksPerMillisecond);
  f.hour = static_cast<int>(f.millis_of_day / 3'600'000);
  f.minute = static_cast<int>(f.millis_of_day / 60'000 % 60);
  f.second = static_cast<int>(f.millis_of_day / 1000 % 60);
  f.millisecond = static_cast<int>(f.millis_of_day % 1000);
  const int64_t days_since_1970 = days_since_1601 - kDays1601To1970;
  const CivilDate date = CivilFromDays(days_since_1970);
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.day_of_year = static_cast<int>(days_since_1970 - DaysFromCivil(f.year, 1, 1) + 1);
  // Day 0 gives 1, Monday, and day 6 gives 0, Sunday.
  f.day_of_week = static_cast<int>((days_since_1601 + 1) % 7);  // 1601-01-01 was a Monday
  return f;
}

int64_t DayNumberOf(FileTime utc) {
  const auto days_since_1601 = static_cast<int64_t>(utc / kTicksPerDay);
  // Subtracting after the division rounds towards the past: any time on 1979-12-31 gives -1.
  return days_since_1601 - kDays1601To1970 - kDays1970To1980;
}

FileTime ShiftFileTime(FileTime utc, int64_t offset_seconds) {
  constexpr FileTime kMax = std::numeric_limits<FileTime>::max();
  // Offsets are a day or so; anything wilder saturates as well.
  const FileTime magnitude =
      (offset_seconds < 0 ? 0 - static_cast<FileTime>(offset_seconds) : static_cast<FileTime>(offset_seconds));
  // Tested before the multiplication, which could otherwise wrap around.
  if (magnitude > kMax / kTicksPerSecond) return offset_seconds < 0 ? 0 : kMax;
  const FileTime ticks = magnitude * kTicksPerSecond;
  if (offset_seconds < 0) return utc < ticks ? 0 : utc - ticks;
  return utc > kMax - ticks ? kMax : utc + ticks;
}

double FormulaTime(double selector, FileTime utc, const TimeZone& zone) {
  const CalendarFields f = CalendarFieldsOf(ShiftFileTime(utc, zone.UtcOffsetSeconds(utc)));
  switch (SelectorOf(selector)) {
    case 1: return f.millisecond;
    case 2: return f.second;
    case 3: return f.minute;
    case 4: return f.hour;
    case -1:
    case 0: return static_cast<double>(f.millis_of_day);
    // In a zone one hour ahead, 00:30 local time on 2 January 1980 is still day 0, because UTC has
    // not reached midnight.
    default: return static_cast<double>(DayNumberOf(utc));
  }
}

double FormulaDate(double selector, FileTime utc, const TimeZone& zone) {
  const CalendarFields f = CalendarFieldsOf(ShiftFileTime(utc, zone.UtcOffsetSeconds(utc)));
  switch (SelectorOf(selector)) {
    case 1: return f.day;
    case 2: return f.month;
    case 3: return static_cast<double>(f.year);
    case 4: return f.day_of_year;
    case 5: return f.day_of_week;
    // Selector 0 and the out-of-range -1 both end here, whereas FormulaTime answers them with
    // milliseconds.
    default: return static_cast<double>(DayNumberOf(utc));
  }
}

}  // namespace mv
