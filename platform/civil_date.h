#ifndef MV_PLATFORM_CIVIL_DATE_H_
#define MV_PLATFORM_CIVIL_DATE_H_

#include <cstdint>

namespace mv {

// A date of the proleptic Gregorian calendar. Years run beyond what
// std::chrono::year holds (a FILETIME reaches year 60056; typed dates may
// name any year), so the year is 64-bit.
struct CivilDate {
  int64_t year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// Days since 1970-01-01 of `year`-`month`-`day`. `month` must be 1-12; a day
// past the month's end counts on into the next month, as the arithmetic of
// dates always has here. Pure arithmetic: safe in a signal handler.
int64_t DaysFromCivil(int64_t year, int month, int day);

// The date `days` after 1970-01-01 (before it when negative). Pure
// arithmetic: safe in a signal handler.
CivilDate CivilFromDays(int64_t days);

bool IsLeapYear(int64_t year);

// Days of `month` (1-12) in `year`.
int DaysInMonth(int64_t year, int month);

}  // namespace mv

#endif  // MV_PLATFORM_CIVIL_DATE_H_
