/*
 * Converts FILETIME-style tick counts to local calendar fields under a TZ set by each test, so the
 * results do not depend on the machine.
 */
#include "platform/time_zone.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/testing/scoped_env.h"

namespace mv {
namespace {

constexpr FileTime kSecond = kTicksPerSecond;

TEST(TimeZoneTest, LocalFieldsFollowTheMachineZone) {
  ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  // 2024-07-01 10:20:30.456 UTC is 12:20:30.456 in summer time.
  const FileTime summer = kUnixEpochFileTime + 1'719'829'230ull * kSecond + 456 * kTicksPerMillisecond;
  const LocalTimeParts t = ToLocalTime(summer);
  EXPECT_EQ(2024, t.year);
  EXPECT_EQ(7, t.month);
  EXPECT_EQ(1, t.day);
  EXPECT_EQ(12, t.hour);
  EXPECT_EQ(20, t.minute);
  EXPECT_EQ(30, t.second);
  EXPECT_EQ(456, t.millisecond);
  EXPECT_EQ(7200, SystemTimeZone::Instance().UtcOffsetSeconds(summer));
  // 180 days earlier is 3 January 2024, when the zone is one hour ahead instead of two.
  EXPECT_EQ(3600, SystemTimeZone::Instance().UtcOffsetSeconds(summer - 180ull * 86'400 * kSecond));
}

TEST(TimeZoneTest, TimesBeforeTheUnixEpochRoundDown) {
  ScopedEnv tz("TZ", "UTC0");
  // One millisecond before the epoch must be 23:59:59.999 of the day before; rounding toward zero
  // would land in 1970.
  const LocalTimeParts t = ToLocalTime(kUnixEpochFileTime - kTicksPerMillisecond);
  EXPECT_EQ(1969, t.year);
  EXPECT_EQ(12, t.month);
  EXPECT_EQ(31, t.day);
  EXPECT_EQ(23, t.hour);
  EXPECT_EQ(59, t.second);
  EXPECT_EQ(999, t.millisecond);
}

TEST(TimeZoneTest, UnrepresentableTimesAreRefused) {
  struct tm fields {};
  // The year would not fit the int field of struct tm.
  EXPECT_FALSE(LocalCalendarTime(std::numeric_limits<int64_t>::max(), &fields));
  EXPECT_TRUE(LocalCalendarTime(0, &fields));
}

}  // namespace
}  // namespace mv
