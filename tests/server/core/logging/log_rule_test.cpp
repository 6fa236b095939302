// Log rule definitions and the periodic schedule.

#include "server/core/logging/log_rule.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// Checks which rule definitions are accepted, how the one-value flag is split from the type, and
// when a periodic rule switches. The schedule functions get the rule's times and a moment, so no
// clock or activator is needed. One gives the next time to look, one tells what to do at a given
// time, and one tells whether a period is running.
constexpr int64_t kSecond = static_cast<int64_t>(kTicksPerSecond);

LogRuleSpec Spec(int32_t type, int64_t interval = 0, std::vector<LogRuleTrip> trips = {}) {
  LogRuleSpec spec;
  spec.type = type;
  spec.times.interval = interval;
  spec.trips = std::move(trips);
  return spec;
}

TEST(LogRuleTest, OnlyTypesOneToSixWithSoundSchedulesAndTripsAreValid) {
  struct Row {
    LogRuleSpec spec;
    bool valid;
  };
  // The type must match as a whole: 0x106 has the low byte of a manual rule, but its extra bit
  // makes it invalid. Trip numbers run from 0 to 3.
  const Row rows[] = {
      {Spec(dsrtDisabled), false},
      {Spec(7), false},
      {Spec(0x80), false},  // the one-value flag alone
      {Spec(0x87), false},
      {Spec(0x106), false},
      {Spec(dsrtNeverActive), true},
      {Spec(dsrtManual | kOneValueRuleFlag), true},
      {Spec(dsrtPeriodic, 0), false},  // no schedule without an interval
      {Spec(dsrtPeriodic, -kSecond), false},
      {Spec(dsrtPeriodic, kSecond), true},
      {Spec(dsrtAnyTrip, 0, {{1, 0}, {2, 3}}), true},
      {Spec(dsrtAnyTrip, 0, {{1, 4}}), false},
      {Spec(dsrtAllTrips, 0, {{1, -1}}), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsValidLogRuleSpec(row.spec), row.valid) << "type " << row.spec.type;
  }
}

TEST(LogRuleTest, OneValueFlagIsKeptApartAndReadBack) {
  // 0x86 is split into the manual type 6 and the flag 0x80, and Spec() joins them again to 134.
  const LogRule rule = MakeLogRule(Spec(0x86));
  EXPECT_EQ(rule.type, dsrtManual);
  EXPECT_TRUE(rule.one_value);
  EXPECT_EQ(rule.Spec().type, 134);
}

class PeriodicScheduleTest : public ::testing::Test {
 protected:
  // Start at a whole second, every 2 s for 1 s.
  static constexpr FileTime kStart = kUnixEpochFileTime + 1'700'000'010ull * kTicksPerSecond;
  LogRuleTimes times_{2 * kSecond, kSecond, static_cast<int64_t>(kStart), 0, 0, 0};
};

TEST_F(PeriodicScheduleTest, WakeUpsFollowStartsAndEndsFromTheFirstPeriodOn) {
  const FileTime s = kStart;
  const FileTime sec = kTicksPerSecond;
  struct Row {
    FileTime now;
    FileTime next;
  };
  const Row rows[] = {
      {s - 5 * sec, s},          // before the start: the start
      {s, s + sec},              // inside the first period: its own end
      {s + sec / 2, s + sec},
      {s + sec, s + 2 * sec},    // between periods: the next start
      {s + 2 * sec, s + 3 * sec},
      {s + 3 * sec + 1, s + 4 * sec},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NextPeriodicWakeUp(times_, row.now), row.next) << (row.now - s);
  }
}

TEST_F(PeriodicScheduleTest, StopTimeEndsTheScheduleAndIsNeverAStart) {
  const FileTime sec = kTicksPerSecond;
  // Starts fall on 0, 2 and 4 s after kStart, so the stop time coincides with the third one.
  times_.stop = static_cast<int64_t>(kStart + 4 * sec);  // a start time
  EXPECT_EQ(NextPeriodicWakeUp(times_, kStart + 3 * sec), kStart + 4 * sec);
  const PeriodicStep at_stop = PeriodicStepAt(times_, kStart + 4 * sec);
  EXPECT_TRUE(at_stop.deactivate);
  EXPECT_FALSE(at_stop.activate);
  // 0 means that nothing is planned any more.
  EXPECT_EQ(NextPeriodicWakeUp(times_, kStart + 4 * sec), 0u);
  // 6 s would be a start if the schedule had no end.
  EXPECT_FALSE(PeriodicStepAt(times_, kStart + 6 * sec).activate);
  // A stop before the start: never.
  times_.stop = static_cast<int64_t>(kStart - sec);
  EXPECT_EQ(NextPeriodicWakeUp(times_, kStart - 2 * sec), 0u);
}

TEST_F(PeriodicScheduleTest, StepsAndStateMatchThePeriods) {
  const FileTime sec = kTicksPerSecond;
  EXPECT_TRUE(PeriodicStepAt(times_, kStart).activate);
  EXPECT_FALSE(PeriodicStepAt(times_, kStart).deactivate);
  EXPECT_TRUE(PeriodicStepAt(times_, kStart + sec).deactivate);
  // Two seconds before the start fits the 2 s interval, so only the check against the start time
  // rules it out.
  EXPECT_FALSE(PeriodicStepAt(times_, kStart - 2 * sec).activate);  // before the start
  // The period from 2 s to 3 s includes its start but not its end: 2.5 s is active, 3 s no longer.
  EXPECT_TRUE(PeriodicActiveAt(times_, kStart + 2 * sec + sec / 2));
  EXPECT_FALSE(PeriodicActiveAt(times_, kStart + 3 * sec));
  EXPECT_FALSE(PeriodicActiveAt(times_, kStart - sec));
}

}  // namespace
}  // namespace mv
