/*
 * Checks the conversion of file times to text in a locale's order and separators, and back. Stamps
 * are UTC while texts are local time, so expected values differ by one hour in winter and two in
 * summer. The fixture sets the zone through TZ before each test. The clock handed to
 * TextToFileTime supplies the date when a text has only a time.
 */
#include "common/time_format.h"
#include "tests/testing/scoped_env.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace mv {
namespace {

// The FILETIME of a UTC calendar time.
FileTime Utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
  using namespace std::chrono;
  // Days are counted from 1970-01-01 and are negative before it.
  const int64_t days = sys_days(year(y) / month(m) / day(d)).time_since_epoch().count();
  const int64_t seconds = days * 86400 + hh * 3600 + mm * 60 + ss;
  // The sum is signed because seconds can be negative: 2 January 1601 is day -134773, and adding
  // the epoch gives 864,000,000,000 ticks, one day after the start of file time.
  return static_cast<FileTime>(static_cast<int64_t>(kUnixEpochFileTime) +
                               seconds * static_cast<int64_t>(kTicksPerSecond) +
                               ms * static_cast<int64_t>(kTicksPerMillisecond));
}

LocaleInfo Locale(const char* date_sep, const char* time_sep, const char* decimal,
                  int16_t order) {
  LocaleInfo locale;
  locale.date_separator = date_sep;
  locale.time_separator = time_sep;
  locale.decimal_separator = decimal;
  locale.date_order = order;
  return locale;
}

// Runs each test in a fixed zone: central European time with its
// daylight-saving rule, written out so that no time-zone database is needed.
class TimeFormatTest : public ::testing::Test {
 protected:
  // In a POSIX zone the sign is reversed, so "-1" is one hour ahead of UTC. Summer time runs from
  // the last Sunday in March to the last Sunday in October.
  void SetUp() override { UseZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
  void UseZone(const char* zone) { tz_.Set(zone); }

  const LocaleInfo dmy_ = Locale("-", ":", ",", kDateOrderDayMonthYear);
  const LocaleInfo mdy_ = Locale("/", ":", ".", kDateOrderMonthDayYear);

 private:
  ScopedEnv tz_{"TZ"};  // put back after each test
};

TEST_F(TimeFormatTest, WritesLocalTimeInTheLocaleOrder) {
  const FileTime winter = Utc(2026, 12, 14, 21, 23, 8, 123);  // 22:23 local
  EXPECT_EQ(FileTimeToText(winter, dmy_), "14-12-2026 22:23:08,123");
  EXPECT_EQ(FileTimeToText(winter, mdy_), "12/14/2026 22:23:08.123");
  EXPECT_EQ(FileTimeToText(winter, Locale(".", ".", ",", kDateOrderYearMonthDay)),
            "2026.12.14 22.23.08,123");
  // Summer time at the stamp itself: two hours ahead of UTC.
  EXPECT_EQ(FileTimeToText(Utc(2026, 7, 1, 10, 0, 5, 7), dmy_), "01-07-2026 12:00:05,007");
}

TEST_F(TimeFormatTest, TextRoundTripsToTheSameStamp) {
  // Local time jumps from 01:59:59.999 to 03:00 between the third and fourth stamps. No stamp lies
  // in the repeated hour in autumn, where one text would stand for two stamps.
  const FileTime stamps[] = {
      Utc(2026, 12, 14, 21, 23, 8, 123), Utc(2026, 7, 1, 10, 0, 5, 7),
      Utc(2026, 3, 29, 0, 59, 59, 999),  Utc(2026, 3, 29, 1, 0, 0, 0),  // DST starts
      Utc(1965, 2, 28, 23, 0, 0, 0),     Utc(2069, 12, 31, 22, 59, 59, 1),
      Utc(1601, 1, 2, 0, 0, 0, 0),       Utc(9999, 6, 30, 12, 0, 0, 0),
  };
  // The last locale uses "." both between time fields and before the milliseconds, so the reader
  // has to tell them apart by position.
  const LocaleInfo locales[] = {dmy_, mdy_, Locale(".", ":", ",", kDateOrderDayMonthYear),
                                Locale("-", ".", ".", kDateOrderYearMonthDay)};
  const ManualClock clock;
  for (const LocaleInfo& locale : locales) {
    for (FileTime stamp : stamps) {
      const std::string text = FileTimeToText(stamp, locale);
      EXPECT_EQ(TextToFileTime(text, locale, clock), stamp) << text;
    }
  }
}

TEST_F(TimeFormatTest, NoTimeGivesOneBlank) {
  EXPECT_EQ(FileTimeToText(0, dmy_), " ");
  EXPECT_EQ(FileTimeToText(static_cast<FileTime>(-5), dmy_), " ");  // negative as signed
  UseZone("WST+2");  // two hours behind UTC: the first hours of 1601 lie before 1601 locally
  // 01:00 UTC on 1 January 1601 is still 23:00 on 31 December 1600 in this zone. Two hours later
  // the local date is in 1601 and text is written.
  EXPECT_EQ(FileTimeToText(kTicksPerSecond * 3600, dmy_), " ");
  EXPECT_NE(FileTimeToText(kTicksPerSecond * 3 * 3600, dmy_), " ");
}

TEST_F(TimeFormatTest, ReadsDatesWithShortYearsAndWithoutTime) {
  const ManualClock clock;
  // Local midnight on 2 January is 23:00 UTC on the day before.
  EXPECT_EQ(TextToFileTime("1/2/05", mdy_, clock), Utc(2005, 1, 1, 23));  // 00:00 local
  EXPECT_EQ(TextToFileTime("1/2/75", mdy_, clock), Utc(1975, 1, 1, 23));
  EXPECT_EQ(TextToFileTime("1/2/99 10:30", mdy_, clock), Utc(1999, 1, 2, 9, 30));
  // Short year 69 becomes 2069 while 75 above becomes 1975, so the change of century lies between
  // them.
  EXPECT_EQ(TextToFileTime("02-01-69 10:30:15", dmy_, clock), Utc(2069, 1, 2, 9, 30, 15));
}

TEST_F(TimeFormatTest, TimeAloneMeansToday) {
  ManualClock clock(Utc(2026, 7, 1, 23, 30));  // already 2 July locally
  // The "." before the milliseconds is accepted although this locale writes ",". The date is 2
  // July, the local day, not the UTC day of the clock.
  EXPECT_EQ(TextToFileTime("12:30:15.250", dmy_, clock), Utc(2026, 7, 2, 10, 30, 15, 250));
  EXPECT_EQ(TextToFileTime("8:05", dmy_, clock), Utc(2026, 7, 2, 6, 5));
}

TEST_F(TimeFormatTest, UnrecognisedOrImpossibleTextGivesZero) {
  const ManualClock clock;
  // The order is month first, so "13/2/2026" has no valid month. Even one trailing blank is
  // refused, and 1500 lies before the first file time.
  const char* texts[] = {
      "",        "abc",          ":30",        "1/2/05 ",   "1/2/05 x",  "1/2/05 noon",
      "1//05",   "a/2/05",       "13/2/2026",  "2/30/2026", "2/29/2026", "1/2/2026 25:00",
      "1/2/2026 10:60", "1/2/2026 10:30:61", "1/2/2026 10:30:00.1000", "12:x",
      "1/2/1500",  "2/29/2100", "2/29/1900",
  };
  for (const char* text : texts) EXPECT_EQ(TextToFileTime(text, mdy_, clock), 0u) << text;
  EXPECT_EQ(TextToFileTime("2/29/2028", mdy_, clock), Utc(2028, 2, 28, 23));  // a leap year
  EXPECT_EQ(TextToFileTime("2/29/2000", mdy_, clock), Utc(2000, 2, 28, 23));  // every 400 years
}

TEST_F(TimeFormatTest, UtcNowIsWholeMilliseconds) {
  // These are 123.4567 ms; the last four digits are the part below one millisecond, which is
  // 10,000 ticks.
  const ManualClock clock(Utc(2026, 1, 1) + 123'4567);
  EXPECT_EQ(GetUtcFileTime(clock), Utc(2026, 1, 1) + 123'0000);
}

}  // namespace
}  // namespace mv
