/*
 * Converts FileTime stamps to local date and time text in a locale's style, and such text back to
 * stamps. Going out, a stamp becomes Unix seconds, the C library splits these into local fields,
 * and the locale's order and separators shape the text. Coming in, the text is tried as a full
 * date first and as a time alone second; the fields are then checked against the calendar and the
 * zone offset is taken off to reach UTC. Both directions get the zone through LocalTimeOf, so they
 * agree on it. Failure shows as one blank going out and as 0 coming in.
 */
#include "common/time_format.h"

#include <time.h>

#include <cstdint>
#include <cstdio>

#include "common/number_text.h"
#include "platform/civil_date.h"
#include "platform/ascii.h"
#include "platform/time_zone.h"

namespace mv {

namespace {

constexpr int64_t kSecondsPerDay = 86'400;
// The calendar range of a FILETIME as the platform converts it.
constexpr int kFirstYear = 1601;
// A signed 64-bit tick count runs out during the year 30828, so stopping at the last full year
// keeps the tick arithmetic in TextToFileTime from overflowing.
constexpr int kLastYear = 30827;

struct LocalFields {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Rounds towards minus infinity, where plain C++ division rounds towards zero. One tick before
// 1970 gives -1 / 10,000,000: q is 0, a remainder is left and the signs differ, so the result is
// second -1. That keeps the part within the second from going negative. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Local time of the Unix second `seconds`; false when the C library cannot
// represent it.
bool LocalTimeOf(int64_t seconds, struct tm* fields) {
  // Takes up the present TZ setting on each call, so a zone changed while the process runs is
  // followed.
  tzset();
  return LocalCalendarTime(seconds, fields);
}

// Seconds that local time is ahead of UTC at this instant, negative west of Greenwich. An instant
// that LocalTimeOf refuses is treated as UTC.
int64_t UtcOffsetAt(int64_t seconds) {
  struct tm fields {};
  return LocalTimeOf(seconds, &fields) ? fields.tm_gmtoff : 0;
}

// A date or time field: optional blanks around 1 to 9 digits.
bool ReadField(std::string_view text, int* value) {
  const std::string_view digits = Trim(text, kSpaces);
  // Nine digits give at most 999,999,999, which fits an int, so the sum below cannot overflow. A
  // minus sign is refused as a non-digit, so no field read here is negative.
  if (digits.empty() || digits.size() > 9) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Reads "minute[T second[P millisecond]]" starting at `from`; the hour has
// been read already.
bool ReadMinuteSecond(std::string_view s, size_t from, std::string_view time_sep,
                      std::string_view fraction_sep, LocalFields* f) {
  const size_t t2 = s.find(time_sep, from);
  if (t2 == std::string_view::npos) return ReadField(s.substr(from), &f->minute);
  if (!ReadField(s.substr(from, t2 - from), &f->minute)) return false;
  const size_t second_at = t2 + time_sep.size();
  // An empty separator has to be skipped, since find would match it at once. The digits behind the
  // separator count milliseconds and are not decimal places: "08,5" is 8 seconds and 5
  // milliseconds.
  const size_t p = fraction_sep.empty() ? std::string_view::npos : s.find(fraction_sep, second_at);
  if (p == std::string_view::npos) return ReadField(s.substr(second_at), &f->second);
  return ReadField(s.substr(second_at, p - second_at), &f->second) &&
         ReadField(s.substr(p + fraction_sep.size()), &f->millisecond);
}

// Result of reading the date part: not there (fall back to a time alone),
// there and read, or there but no number (the whole text is refused).
enum class DatePart { kNotTaken, kTaken, kBroken };

DatePart ReadDateAndTime(std::string_view s, const LocaleInfo& locale, LocalFields* f) {
  const std::string_view date_sep = locale.date_separator;
  const std::string_view time_sep = locale.time_separator;
  if (date_sep.empty() || time_sep.empty() || s.empty()) return DatePart::kNotTaken;
  // Starting at 1 leaves at least one character for the first field. In "14-12-2026 22:23" with
  // "-" and ":", d1 is 2, d2 is 5, the blank is at 10 and t1 is 13. With "." as date separator,
  // "12:30:15.250" has only one of them and so goes on to be read as a time alone.
  const size_t d1 = s.find(date_sep, 1);
  if (d1 == std::string_view::npos) return DatePart::kNotTaken;
  const size_t b_at = d1 + date_sep.size();
  const size_t d2 = s.find(date_sep, b_at + 1);
  if (d2 == std::string_view::npos) return DatePart::kNotTaken;
  const size_t c_at = d2 + date_sep.size();
  const size_t blank = s.find(' ', c_at);
  const std::string_view c_text =
      s.substr(c_at, blank == std::string_view::npos ? std::string_view::npos : blank - c_at);
  size_t t1 = std::string_view::npos;
  if (blank != std::string_view::npos) {
    t1 = s.find(time_sep, blank + 2);
    if (t1 == std::string_view::npos) return DatePart::kNotTaken;
  }
  int a = 0, b = 0, c = 0;
  if (!ReadField(s.substr(0, d1), &a) || !ReadField(s.substr(b_at, d2 - b_at), &b) ||
      !ReadField(c_text, &c)) {
    return DatePart::kBroken;
  }
  // Without a time part the fields keep their zeros, which means midnight.
  if (t1 != std::string_view::npos) {
    if (!ReadField(s.substr(blank + 1, t1 - blank - 1), &f->hour) ||
        !ReadMinuteSecond(s, t1 + time_sep.size(), time_sep, locale.decimal_separator, f)) {
      return DatePart::kBroken;
    }
  }
  switch (locale.date_order) {
    case kDateOrderDayMonthYear: f->day = a; f->month = b; f->year = c; break;
    case kDateOrderYearMonthDay: f->year = a; f->month = b; f->day = c; break;
    default: f->month = a; f->day = b; f->year = c; break;
  }
  // The order of these two lines matters: 26 becomes 2026 and passes the second test untouched,
  // while 85 skips the first and becomes 1985. Swapped, 26 would end as 1926.
  if (f->year < 70) f->year += 2000;
  if (f->year < 100) f->year += 1900;
  return DatePart::kTaken;
}

bool ReadTimeAlone(std::string_view s, std::string_view time_sep, LocalFields* f) {
  if (time_sep.empty()) return false;
  const size_t t1 = s.find(time_sep);
  if (t1 == std::string_view::npos || t1 == 0) return false;
  return ReadField(s.substr(0, t1), &f->hour) &&
         ReadMinuteSecond(s, t1 + time_sep.size(), time_sep, ".", f);
}

// The month is tested before DaysInMonth is asked about it. The time fields need no lower bound
// because ReadField yields no negative number. A leap second (60) is refused.
bool FieldsExist(const LocalFields& f) {
  return f.year >= kFirstYear && f.year <= kLastYear && f.month >= 1 && f.month <= 12 &&
         f.day >= 1 && f.day <= DaysInMonth(f.year, f.month) && f.hour <= 23 &&
         f.minute <= 59 && f.second <= 59 && f.millisecond <= 999;
}

}  // namespace

FileTime GetUtcFileTime(const Clock& clock) {
  const FileTime now = clock.Now();
  // Rounds down: 19,999 ticks become 10,000.
  return now - now % kTicksPerMillisecond;
}

std::string FileTimeToText(FileTime t, const LocaleInfo& locale) {
  const int64_t ticks = static_cast<int64_t>(t);
  if (ticks <= 0) return " ";
  const int64_t unix_ticks = ticks - static_cast<int64_t>(kUnixEpochFileTime);
  const int64_t seconds = FloorDiv(unix_ticks, static_cast<int64_t>(kTicksPerSecond));
  const int64_t sub_second = unix_ticks - seconds * static_cast<int64_t>(kTicksPerSecond);
  struct tm fields {};
  if (!LocalTimeOf(seconds, &fields)) return " ";
  const int64_t offset_ticks = fields.tm_gmtoff * static_cast<int64_t>(kTicksPerSecond);
  // West of Greenwich the first hours of 1601 fall into 1600 local time. At UTC-5 the offset is
  // -180,000,000,000 ticks, so a stamp 3 hours into 1601 (108,000,000,000) gives the blank.
  if (offset_ticks < 0 && ticks <= -offset_ticks) return " ";
  const int year = fields.tm_year + 1900;
  const int month = fields.tm_mon + 1;
  char date[64];
  const char* sep = locale.date_separator.c_str();
  switch (locale.date_order) {
    case kDateOrderDayMonthYear:
      std::snprintf(date, sizeof(date), "%02d%s%02d%s%04d", fields.tm_mday, sep, month, sep, year);
      break;
    case kDateOrderYearMonthDay:
      std::snprintf(date, sizeof(date), "%04d%s%02d%s%02d", year, sep, month, sep, fields.tm_mday);
      break;
    default:
      std::snprintf(date, sizeof(date), "%02d%s%02d%s%04d", month, sep, fields.tm_mday, sep, year);
      break;
  }
  char time[64];
  const char* tsep = locale.time_separator.c_str();
  std::snprintf(time, sizeof(time), "%02d%s%02d%s%02d%s%03d", fields.tm_hour, tsep, fields.tm_min,
                tsep, fields.tm_sec, locale.decimal_separator.c_str(),
                static_cast<int>(sub_second / static_cast<int64_t>(kTicksPerMillisecond)));
  return std::string(date) + " " + time;
}

FileTime TextToFileTime(std::string_view text, const LocaleInfo& locale, const Clock& clock) {
  LocalFields f;
  switch (ReadDateAndTime(text, locale, &f)) {
    case DatePart::kBroken:
      return 0;
    case DatePart::kTaken:
      break;
    case DatePart::kNotTaken: {
      f = LocalFields{};
      if (!ReadTimeAlone(text, locale.time_separator, &f)) return 0;
      const int64_t now_seconds =
          FloorDiv(static_cast<int64_t>(clock.Now()) - static_cast<int64_t>(kUnixEpochFileTime),
                   static_cast<int64_t>(kTicksPerSecond));
      struct tm today {};
      if (!LocalTimeOf(now_seconds, &today)) return 0;
      f.year = today.tm_year + 1900;
      f.month = today.tm_mon + 1;
      f.day = today.tm_mday;
      break;
    }
  }
  if (!FieldsExist(f)) return 0;
  // The wall clock read as if it were UTC; the zone is taken off below.
  const int64_t local_seconds = DaysFromCivil(f.year, f.month, f.day) * kSecondsPerDay +
                                f.hour * 3600 + f.minute * 60 + f.second;
  // The offset depends on the instant itself; one refinement step settles
  // it everywhere except in the hour that daylight saving skips or repeats.
  const int64_t guess = local_seconds - UtcOffsetAt(local_seconds);
  // Take a zone that goes from +1 to +2 hours at 01:00 UTC, and local 01:30 that day. Read as UTC
  // it lies after the change, so the guess takes off 2 hours and lands at 23:30 the day before.
  // There the offset is still +1, which gives the right 00:30 UTC.
  const int64_t utc_seconds = local_seconds - UtcOffsetAt(guess);
  const int64_t ticks = utc_seconds * static_cast<int64_t>(kTicksPerSecond) +
                        f.millisecond * static_cast<int64_t>(kTicksPerMillisecond) +
                        static_cast<int64_t>(kUnixEpochFileTime);
  // East of Greenwich the first local hours of 1601 lie before the first stamp and give 0.
  return ticks > 0 ? static_cast<FileTime>(ticks) : 0;
}

}  // namespace mv
