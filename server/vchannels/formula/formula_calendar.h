#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_CALENDAR_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_CALENDAR_H_

#include <cstdint>

#include "platform/filetime.h"
#include "platform/time_zone.h"

namespace mv {

// The fields of one point in time on the Gregorian calendar.
struct CalendarFields {
  int64_t year;
  int month;         // 1-12
  int day;           // 1-31
  int day_of_year;   // 1 January is 1
  int day_of_week;   // 0 Sunday
  int hour;
  int minute;
  int second;
  int millisecond;
  int64_t millis_of_day;
};

// Splits a FILETIME (taken as it is, no zone applied) into calendar fields.
// Covers every FILETIME value.
CalendarFields CalendarFieldsOf(FileTime t);

// Whole days from 1980-01-01 00:00 UTC to `utc` (negative before it,
// rounded towards the past).
int64_t DayNumberOf(FileTime utc);

// `utc` shifted by `offset_seconds`, saturated to the FILETIME range.
FileTime ShiftFileTime(FileTime utc, int64_t offset_seconds);

// The formula function "time"(selector) at `utc` in `zone`: with a selector
// outside 0-100 the milliseconds since local midnight, else by its integer
// part 1 the millisecond, 2 the second, 3 the minute, 4 the hour, 0 the
// milliseconds since midnight, 5-100 the day number.
double FormulaTime(double selector, FileTime utc, const TimeZone& zone);

// The formula function "date"(selector): with a selector outside 0-100 the
// day number, else 1 the day of the month, 2 the month, 3 the year, 4 the
// day of the year, 5 the day of the week (0 Sunday), 0 and 6-100 the day
// number.
double FormulaDate(double selector, FileTime utc, const TimeZone& zone);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_CALENDAR_H_
