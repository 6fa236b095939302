// The log activator against a recording host: rules, groups, the activity
// file and the times at which channels open and close.

#include "server/core/logging/log_activator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/mutex.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Checks how logging rules turn into channels being opened and closed. A test adds rules first,
// then groups that name those rules and their channels by number, and drives the activator with
// ticks, trip events, manual switching or single values. The activator answers through a recording
// host and an activity file, and the tests compare both with expected times and codes. Ticks and
// trip events carry their own times, so most tests leave the manual clock at kT0. The closing
// tests cover the evaluation thread and the functions that plan its next wake-up.
constexpr FileTime kSec = kTicksPerSecond;
constexpr FileTime kT0 = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;
constexpr ChannelID kA = 0x08000001, kB = 0x08000002, kC = 0x08000003;

// t is the time from which the switch counts, not the time of the call: a trip rule with a lead of
// 5 s opens its channel at the trip time minus 5 s.
struct ArchivingCall {
  ChannelID id;
  bool on;
  FileTime t;
  bool one_value;
  friend bool operator==(const ArchivingCall&, const ArchivingCall&) = default;
};
// from is the start time of the logging session. It stays at that start even when the call comes
// later, as for a channel that appears 5 s into a session.
struct ReductionCall {
  ChannelID id;
  FileTime from;
  int32_t kind;
  float parameter;
  friend bool operator==(const ReductionCall&, const ReductionCall&) = default;
};
// rule is -1 when the stop is not put down to a rule, as after the last awaited single value or
// the removal of the group.
struct Status {
  int32_t type;
  int16_t group;
  int16_t rule;
  friend bool operator==(const Status&, const Status&) = default;
};

// Records what the activator asks of the server; trip states are set by
// the test. Statuses can be awaited from another thread.
class RecordingHost : public LogActivatorHost {
 public:
  explicit RecordingHost(std::string directory) : directory_(std::move(directory)) {}
  bool SetChannelArchiving(ChannelID id, bool on, FileTime t, bool one_value) override {
    // A refused call leaves no record, so a test sees only the switches that the host accepted.
    if (missing.contains(id)) return false;
    archiving.push_back({id, on, t, one_value});
    return true;
  }
  void SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) override {
    reductions.push_back({id, from, kind, parameter});
  }
  uint8_t IsTripActive(ChannelID id, int n) const override {
    auto it = trips.find({id, n});
    // A trip the test never set counts as inactive, so only active ones need an entry.
    return it == trips.end() ? 0 : it->second;
  }
  void PostLogStatus(int32_t type, int16_t group, int16_t rule) override {
    // mu_ covers statuses only. The other records have no lock of their own, so a test that runs
    // the thread takes lock_ before it reads them.
    MutexLock lock(mu_);
    statuses.push_back({type, group, rule});
    cv_.NotifyAll();
  }
  std::string ArchiveDirectory() override { return directory_; }

  // Counts all statuses since the host was built, including those posted before the call. The
  // thread test therefore waits for 2: the start it caused itself and the stop that the thread
  // adds.
  bool WaitForStatusCount(size_t n) {
    MutexLock lock(mu_);
    return cv_.WaitFor(mu_, std::chrono::seconds(10), [&] { return statuses.size() >= n; });
  }

  std::vector<ArchivingCall> archiving;
  std::vector<ReductionCall> reductions;
  std::vector<Status> statuses;
  std::map<std::pair<ChannelID, int>, uint8_t> trips;
  // Channels the server does not have (yet): their windows do not switch.
  std::set<ChannelID> missing;

 private:
  std::string directory_;
  Mutex mu_;
  CondVar cv_;
};

// Expected text goes through the formatter, so the tests fix the fields and their order rather
// than the layout. In the tests that check both, m equals the type of the posted status, for
// example 34 for a group started by an always active rule.
std::string Line(FileTime t, bool start, int g, int r, int m, bool one_value = false) {
  return FormatActivityLine(ActivityLine{t, start, g, r, m, one_value});
}

class LogActivatorTest : public ::testing::Test {
 protected:
  // Returns the number of the new rule, or -1 if it is refused. The times are given by position,
  // and their meaning depends on the type. For a periodic rule the first four are interval,
  // duration, start and stop. For a trip rule the first is the lead before the trip and the second
  // the minimum duration, while the last two are the maximum duration and the minimum pause.
  int32_t AddRule(int32_t type, LogRuleTimes times = {}, std::vector<LogRuleTrip> trips = {},
                  int32_t reduction = dsarNoReduction, float parameter = 0.0f) {
    LogRuleSpec spec;
    spec.type = type;
    spec.times = times;
    spec.trips = std::move(trips);
    spec.reduction_kind = reduction;
    spec.reduction_parameter = parameter;
    return activator_.AddLogRule(spec);
  }
  // Evaluates like the thread does when it hits every planned time: from
  // `from`, then at each planned wake-up up to `until`.
  void RunPlanned(FileTime from, FileTime until) {
    // Tick returns the next planned time, or 0 when nothing is planned. The loop relies on that
    // time moving forward; if Tick kept returning its own argument, the loop would not end.
    FileTime w = activator_.Tick(from);
    while (w != 0 && w <= until) w = activator_.Tick(w);
  }
  // The lines of today's activity file (the clock does not move by itself).
  std::string Activity() const {
    // The path depends on the day of the clock, so a test that moves it past a day's end would
    // read another file. A missing file reads as empty text.
    std::ifstream in(ActivityFilePath(dir_.path(), clock_.Now()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ManualClock clock_{kT0};
  RecursiveMutex lock_;
  ScopedTempDir dir_;
  RecordingHost host_{dir_.path()};
  // Declared last because it is built on the clock, the lock and the host: they exist before it
  // and are destroyed after it.
  CLogActivator activator_{clock_, lock_, host_};
};

TEST_F(LogActivatorTest, BadRulesAreRefusedAndOneValueManualReadsBackAs134) {
  EXPECT_EQ(AddRule(dsrtDisabled), -1);
  EXPECT_EQ(AddRule(7), -1);
  EXPECT_EQ(AddRule(dsrtPeriodic, {}), -1);                   // interval 0
  EXPECT_EQ(AddRule(dsrtAnyTrip, {}, {{kA, 4}}), -1);         // trip 4
  EXPECT_EQ(activator_.LogRuleCount(), 0);
  // Gets number 0 because the four refused rules used up none. 0x86 is the flag 0x80 plus the
  // manual type 6, and 128 + 6 = 134 is what reading the rule back must give.
  ASSERT_EQ(AddRule(0x86), 0);
  const std::optional<LogRuleSpec> rule = activator_.GetLogRule(0);
  ASSERT_TRUE(rule.has_value());
  EXPECT_EQ(rule->type, 134);
  EXPECT_EQ(activator_.LogRuleCount(), 1);
  EXPECT_FALSE(activator_.GetLogRule(1).has_value());
  // A number that is unused and one that is out of range both give an empty optional, while the
  // trip count reports a bad number as -1.
  EXPECT_FALSE(activator_.GetLogRule(30).has_value());
  EXPECT_EQ(activator_.RuleTripCount(-1), -1);
  EXPECT_EQ(activator_.AddLogGroup("g", {kA}, {30}), -1);  // rule number out of range
  // A refused group must leave nothing behind, not even an empty entry.
  EXPECT_EQ(activator_.LogGroupCount(), 0);
}

TEST_F(LogActivatorTest, PeriodicRuleSwitchesAtExactlyThePlannedTimes) {
  // Interval 2 s, duration 1 s: starts fall on s, s + 2 s and s + 4 s, and each stop comes 1 s
  // after its start.
  const FileTime s = kT0 + 10 * kSec;  // a whole second
  ASSERT_EQ(AddRule(dsrtPeriodic, {2 * static_cast<int64_t>(kSec), static_cast<int64_t>(kSec),
                                   static_cast<int64_t>(s), 0, 0, 0}),
            0);
  ASSERT_EQ(activator_.AddLogGroup("p", {kA}, {0}), 0);
  EXPECT_EQ(activator_.Tick(kT0), s);
  EXPECT_EQ(activator_.Tick(s), s + kSec);  // the first stop, not one interval later
  // Continues at the first stop, since the start at s has been evaluated above. The ticks at s + 1
  // s to s + 5 s complete three periods, which makes six switches.
  RunPlanned(s + kSec, s + 5 * kSec);
  EXPECT_EQ(Activity(), Line(s, true, 0, 0, 32) + Line(s + kSec, false, 0, 0, 0) +
                            Line(s + 2 * kSec, true, 0, 0, 32) +
                            Line(s + 3 * kSec, false, 0, 0, 0) +
                            Line(s + 4 * kSec, true, 0, 0, 32) +
                            Line(s + 5 * kSec, false, 0, 0, 0));
  ASSERT_EQ(host_.archiving.size(), 6u);
  EXPECT_EQ(host_.archiving[0], (ArchivingCall{kA, true, s, false}));
  EXPECT_EQ(host_.archiving[1], (ArchivingCall{kA, false, s + kSec, false}));
}

TEST_F(LogActivatorTest, PeriodicRuleEndsForGoodAtItsStopTime) {
  // One period every hour, each 10 minutes long. A stop time of 0 in the rows means that the
  // schedule has no end.
  const FileTime h = 3600 * kSec;
  const FileTime s = kT0 + h;  // "10:00"
  const FileTime m10 = 600 * kSec;
  struct Row {
    FileTime stop;
    std::vector<FileTime> starts;
    std::vector<FileTime> stops;
  };
  const Row rows[] = {
      {0, {s, s + h, s + 2 * h, s + 3 * h, s + 4 * h},
       {s + m10, s + h + m10, s + 2 * h + m10, s + 3 * h + m10}},
      {s + 2 * h + 3 * m10, {s, s + h, s + 2 * h}, {s + m10, s + h + m10, s + 2 * h + m10}},
      // A stop time on a start time is no start.
      {s + 2 * h, {s, s + h}, {s + m10, s + h + m10}},
  };
  for (const Row& row : rows) {
    // Each row gets its own activator so that rule and group numbers begin at 0 again. The host is
    // shared, hence the clearing of its calls.
    CLogActivator activator(clock_, lock_, host_);
    host_.archiving.clear();
    LogRuleSpec spec;
    spec.type = dsrtPeriodic;
    spec.times = {static_cast<int64_t>(h), static_cast<int64_t>(m10), static_cast<int64_t>(s),
                  static_cast<int64_t>(row.stop), 0, 0};
    ASSERT_EQ(activator.AddLogRule(spec), 0);
    ASSERT_EQ(activator.AddLogGroup("p", {kA}, {0}), 0);
    // The first tick lies an hour before the first start. The last one allowed is s + 4 h, which
    // is a start, so the endless row has five starts but only four stops: the fifth stop would
    // come 10 minutes later.
    FileTime w = activator.Tick(s - h);
    while (w != 0 && w <= s + 4 * h) w = activator.Tick(w);
    std::vector<FileTime> starts, stops;
    for (const ArchivingCall& c : host_.archiving) (c.on ? starts : stops).push_back(c.t);
    EXPECT_EQ(starts, row.starts) << "stop " << row.stop;
    EXPECT_EQ(stops, row.stops) << "stop " << row.stop;
    // The endless row ends with its group still logging. Whatever the removal records comes after
    // the comparison, and the next row clears it.
    activator.RemoveAll();
  }
}

TEST_F(LogActivatorTest, AnyTripRuleOpensTheIntervalBeforeAndHoldsTheMinimumDuration) {
  const int64_t sec = static_cast<int64_t>(kSec);
  ASSERT_EQ(AddRule(dsrtAnyTrip, {5 * sec, 10 * sec, 0, 0, 0, 0}, {{kA, 0}, {kB, 1}}), 0);
  ASSERT_EQ(activator_.AddLogGroup("t", {kC}, {0}), 0);
  const FileTime t = kT0 + 100 * kSec;
  // An event holds channel, trip number, active state, time and value. The second trip comes while
  // the group already logs, so it must not open kC again.
  const TripEvent first[] = {{kA, 0, 1, t, 1.0}, {kB, 1, 1, t + kSec, 1.0}};
  activator_.OnTrips(first);
  ASSERT_EQ(host_.archiving.size(), 1u);
  EXPECT_EQ(host_.archiving[0], (ArchivingCall{kC, true, t - 5 * kSec, false}));
  // Both trips end before the minimum duration: the clock ends the rule.
  const TripEvent ends[] = {{kA, 0, 0, t + 2 * kSec, 1.0}, {kB, 1, 0, t + 3 * kSec, 1.0}};
  activator_.OnTrips(ends);
  EXPECT_EQ(host_.archiving.size(), 1u);
  // The minimum duration counts from the trip at t, not from the earlier opening at t - 5 s. With
  // 10 s the close is therefore due at t + 10 s, although the last trip ended at t + 3 s.
  EXPECT_EQ(activator_.Tick(t + 3 * kSec), t + 10 * kSec);
  activator_.Tick(t + 10 * kSec);
  ASSERT_EQ(host_.archiving.size(), 2u);
  EXPECT_EQ(host_.archiving[1], (ArchivingCall{kC, false, t + 10 * kSec, false}));
  // Later than the minimum duration: the last trip's end ends the rule.
  const FileTime u = t + 100 * kSec;
  // This trip lasts 30 s, longer than the minimum of 10 s, so OnTrips closes the channel itself at
  // u + 30 s and no tick is needed.
  const TripEvent again[] = {{kA, 0, 1, u, 1.0}, {kA, 0, 0, u + 30 * kSec, 1.0}};
  activator_.OnTrips(again);
  ASSERT_EQ(host_.archiving.size(), 4u);
  EXPECT_EQ(host_.archiving[2].t, u - 5 * kSec);
  EXPECT_EQ(host_.archiving[3], (ArchivingCall{kC, false, u + 30 * kSec, false}));
}

TEST_F(LogActivatorTest, AllTripsRuleIsActiveOnlyWhileEveryTripIs) {
  // Must be set before the group is defined: no event announces this trip, so the activator can
  // learn of it only by asking the host.
  host_.trips[{kA, 2}] = 1;  // already active when the group is defined
  ASSERT_EQ(AddRule(dsrtAllTrips, {}, {{kA, 2}, {kB, 0}}), 0);
  ASSERT_EQ(activator_.AddLogGroup("t", {kC}, {0}), 0);
  EXPECT_FALSE(activator_.IsLogging(0));
  const TripEvent b_on[] = {{kB, 0, 1, kT0 + kSec, 0.0}};
  activator_.OnTrips(b_on);
  EXPECT_TRUE(activator_.IsLogging(0));
  // The first event ends one of the two trips, which is enough to stop the group. The second names
  // trip 7, which the rule does not watch, and must change nothing.
  const TripEvent a_off[] = {{kA, 2, 0, kT0 + 2 * kSec, 0.0}, {kA, 7, 1, kT0, 0.0}};
  activator_.OnTrips(a_off);
  EXPECT_FALSE(activator_.IsLogging(0));
  EXPECT_EQ(Activity(), Line(kT0 + kSec, true, 0, 0, 32) + Line(kT0 + 2 * kSec, false, 0, 0, 0));
}

TEST_F(LogActivatorTest, MaxDurationAndMinPauseCycleALongTrip) {
  const int64_t sec = static_cast<int64_t>(kSec);
  // At most 60 s of logging at a time, then at least 30 s of pause, with neither lead nor minimum
  // duration.
  ASSERT_EQ(AddRule(dsrtAnyTrip, {0, 0, 0, 0, 60 * sec, 30 * sec}, {{kA, 0}}), 0);
  ASSERT_EQ(activator_.AddLogGroup("t", {kC}, {0}), 0);
  const FileTime t = kT0 + 50 * kSec;
  const TripEvent on[] = {{kA, 0, 1, t, 0.0}};
  activator_.OnTrips(on);
  // Stops just short of the trip's end at t + 200 s, which arrives as an event below. Until then
  // only planned times switch the group: it closes at 60, reopens at 60 + 30 = 90, closes at 150
  // and reopens at 180.
  RunPlanned(t, t + 199 * kSec);
  const TripEvent off[] = {{kA, 0, 0, t + 200 * kSec, 0.0}};
  activator_.OnTrips(off);
  std::vector<std::pair<bool, FileTime>> switches;
  // Times become whole seconds since the trip. The last session is cut short by the end of the
  // trip at 200, well before its own limit at 240.
  for (const ArchivingCall& c : host_.archiving) switches.emplace_back(c.on, (c.t - t) / kSec);
  const std::vector<std::pair<bool, FileTime>> expected = {
      {true, 0}, {false, 60}, {true, 90}, {false, 150}, {true, 180}, {false, 200}};
  EXPECT_EQ(switches, expected);
}

TEST_F(LogActivatorTest, GroupWithAnActiveRuleStartsWhenDefined) {
  ASSERT_EQ(AddRule(dsrtNeverActive), 0);
  ASSERT_EQ(AddRule(dsrtManual), 1);
  ASSERT_EQ(AddRule(dsrtAlwaysActive), 2);
  // Of the three rules only number 2 is active at this point, so the start is put down to it. The
  // group has no name, which is allowed.
  ASSERT_EQ(activator_.AddLogGroup(std::nullopt, {kA, kB, kA}, {0, 1, 2}), 0);
  // The start carries time 0 instead of the clock's kT0, and so do the channel openings below.
  EXPECT_EQ(Activity(), Line(0, true, 0, 2, 34));
  const std::vector<ArchivingCall> opened = {{kA, true, 0, false}, {kB, true, 0, false}};
  EXPECT_EQ(host_.archiving, opened);  // a channel listed twice opens once
  EXPECT_EQ(host_.statuses, (std::vector<Status>{{34, 0, 2}}));
  const LogGroupActivation a = activator_.GetGroupActivation();
  EXPECT_EQ(a.count, 1);
  EXPECT_TRUE(a.in_use[0] && a.logging[0]);
  EXPECT_FALSE(a.in_use[1] || a.logging[1]);
}

TEST_F(LogActivatorTest, OneValueManualRuleStopsItsGroupOnceEveryChannelTookItsValue) {
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 0);
  ASSERT_EQ(activator_.AddLogGroup("once", {kA, kB}, {0}), 0);
  // The session starts at the clock's time, and both channels are opened with the one-value mark.
  EXPECT_EQ(activator_.ActivateManualRule(0, true), 1);
  const std::vector<ArchivingCall> opened = {{kA, true, kT0, true}, {kB, true, kT0, true}};
  EXPECT_EQ(host_.archiving, opened);
  activator_.ChannelValueTaken(kA, kT0 + 11);
  EXPECT_TRUE(activator_.IsLogging(0));
  // The last outstanding value ends the session at its own time, kT0 + 21 ticks, although the
  // clock still stands at kT0. The rule is switched off with it, so it does not hold the group
  // open.
  activator_.ChannelValueTaken(kB, kT0 + 21);
  EXPECT_FALSE(activator_.IsLogging(0));
  EXPECT_FALSE(activator_.IsRuleActive(0));
  EXPECT_EQ(host_.statuses, (std::vector<Status>{{32, 0, 0}, {3, 0, -1}}));
  // Only the start line carries the one-value mark. The stop line has rule -1 and code 3, as in
  // the status.
  EXPECT_EQ(Activity(), Line(kT0, true, 0, 0, 32, true) + Line(kT0 + 21, false, 0, -1, 3));
  // The rule is off again, so switching it on starts a new session.
  EXPECT_EQ(activator_.ActivateManualRule(-1, true), 1);
  EXPECT_TRUE(activator_.IsLogging(0));
}

// A channel that appears while a group of it logs opens from the group's
// start with its reduction; during a one-value session it is waited for too.
TEST_F(LogActivatorTest, ChannelThatAppearsWhileItsGroupLogsOpensAsTheStartDid) {
  ASSERT_EQ(AddRule(dsrtManual, {}, {}, dsarKeep1OutOfNValues, 3.0f), 0);
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 1);
  ASSERT_EQ(activator_.AddLogGroup("g0", {kA}, {0}), 0);
  ASSERT_EQ(activator_.AddLogGroup("once", {kB, kC}, {1}), 1);
  activator_.ChannelAppeared(kA);  // its group does not log: nothing opens
  EXPECT_TRUE(host_.archiving.empty());
  activator_.ActivateManualRule(0, true);
  // Moves the clock away from the session's start. Otherwise an opening at the current time could
  // not be told from one at kT0.
  clock_.AdvanceTicks(5 * kSec);
  host_.archiving.clear();
  host_.reductions.clear();
  // kA was already opened when the group started, yet its appearance must ask the host for it
  // again, with the same start and reduction.
  activator_.ChannelAppeared(kA);
  activator_.ChannelAppeared(0x08000099);  // in no group
  EXPECT_EQ(host_.archiving, (std::vector<ArchivingCall>{{kA, true, kT0, false}}));
  EXPECT_EQ(host_.reductions, (std::vector<ReductionCall>{{kA, kT0, 1, 3.0f}}));

  // A one-value session started while kC is missing waits for kB alone
  // until kC appears; then it waits for both.
  host_.missing.insert(kC);
  // The host refuses kC here, so kC must not be among the channels whose value is awaited.
  activator_.ActivateManualRule(1, true);
  host_.missing.clear();
  host_.archiving.clear();
  activator_.ChannelAppeared(kC);
  EXPECT_EQ(host_.archiving, (std::vector<ArchivingCall>{{kC, true, kT0 + 5 * kSec, true}}));
  // Would have ended the session had kC not appeared. Now kC's value is still outstanding, so the
  // group goes on logging.
  activator_.ChannelValueTaken(kB, kT0 + 5 * kSec + 1);
  EXPECT_TRUE(activator_.IsLogging(1));
  activator_.ChannelValueTaken(kC, kT0 + 5 * kSec + 2);
  EXPECT_FALSE(activator_.IsLogging(1));
}

// kB belongs to both groups. It opens at kT0 with g0, is not opened again when g1 starts a second
// later, stays open when g0 stops at 2 s and closes only when g1 stops at 3 s.
TEST_F(LogActivatorTest, ChannelInTwoGroupsOpensWithTheFirstAndClosesWithTheLast) {
  ASSERT_EQ(AddRule(dsrtManual), 0);
  ASSERT_EQ(AddRule(dsrtManual, {}, {}, dsarKeep1OutOfNValues, 3.0f), 1);
  ASSERT_EQ(activator_.AddLogGroup("g0", {kA, kB}, {0}), 0);
  ASSERT_EQ(activator_.AddLogGroup("g1", {kB, kC}, {1}), 1);
  activator_.ActivateManualRule(0, true);
  clock_.AdvanceTicks(kSec);
  activator_.ActivateManualRule(1, true);
  clock_.AdvanceTicks(kSec);
  activator_.ActivateManualRule(0, false);
  clock_.AdvanceTicks(kSec);
  activator_.ActivateManualRule(1, false);
  const std::vector<ArchivingCall> calls = {
      {kA, true, kT0, false},           {kB, true, kT0, false},
      {kC, true, kT0 + kSec, false},    {kA, false, kT0 + 2 * kSec, false},
      {kB, false, kT0 + 3 * kSec, false}, {kC, false, kT0 + 3 * kSec, false}};
  EXPECT_EQ(host_.archiving, calls);
  // kB keeps the setting it got from g0, which is no reduction. It gets no further call, neither
  // when g1 starts with its own reduction nor when g0 stops.
  const std::vector<ReductionCall> reductions = {{kA, kT0, 0, 0.0f},
                                                 {kB, kT0, 0, 0.0f},
                                                 {kC, kT0 + kSec, 1, 3.0f}};
  EXPECT_EQ(host_.reductions, reductions);
}

// The active rule that keeps the most values decides. The setting goes from one value per 2 s to
// one per 0.5 s, then to no reduction, and back to 0.5 s when rule 2 is switched off.
TEST_F(LogActivatorTest, ReductionFollowsTheActiveRulesOfALoggingGroup) {
  ASSERT_EQ(AddRule(dsrtManual, {}, {}, dsarKeep1PerXSeconds, 2.0f), 0);
  ASSERT_EQ(AddRule(dsrtManual, {}, {}, dsarKeep1PerXSeconds, 0.5f), 1);
  ASSERT_EQ(AddRule(dsrtManual, {}, {}, dsarNoReduction, 0.0f), 2);
  ASSERT_EQ(activator_.AddLogGroup("g", {kA}, {0, 1, 2}), 0);
  activator_.ActivateManualRule(0, true);
  activator_.ActivateManualRule(1, true);  // same kind, smaller parameter
  activator_.ActivateManualRule(2, true);  // no reduction wins
  activator_.ActivateManualRule(2, false);
  const std::vector<ReductionCall> reductions = {{kA, kT0, 3, 2.0f},
                                                 {kA, kT0, 3, 0.5f},
                                                 {kA, kT0, 0, 0.0f},
                                                 {kA, kT0, 3, 0.5f}};
  EXPECT_EQ(host_.reductions, reductions);
  // Only the first rule starts the group, with code 32. Later changes among its rules post 37 with
  // the number of the changed rule, whether it was switched on or off.
  EXPECT_EQ(host_.statuses,
            (std::vector<Status>{{32, 0, 0}, {37, 0, 1}, {37, 0, 2}, {37, 0, 2}}));
}

TEST_F(LogActivatorTest, ManualChannelListDropsRepeatsWhenSeveralRulesMatch) {
  ASSERT_EQ(AddRule(dsrtManual), 0);
  ASSERT_EQ(AddRule(dsrtManual), 1);
  ASSERT_EQ(activator_.AddLogGroup("g0", {kC, kA}, {0}), 0);
  ASSERT_EQ(activator_.AddLogGroup("g1", {kA, kB}, {1}), 1);
  // For all rules (-1) the list is sorted, and kA, which is in both groups, is listed once. For a
  // single rule it keeps the order of the group's definition.
  EXPECT_EQ(activator_.GetManualLogChannelIDs(-1), (std::vector<ChannelID>{kA, kB, kC}));
  EXPECT_EQ(activator_.GetManualLogChannelIDs(0), (std::vector<ChannelID>{kC, kA}));
  EXPECT_TRUE(activator_.GetManualLogChannelIDs(5).empty());
}

TEST_F(LogActivatorTest, RemovingAGroupStopsItAndRemovesItsRules) {
  ASSERT_EQ(AddRule(dsrtNeverActive), 0);
  ASSERT_EQ(AddRule(dsrtAlwaysActive), 1);
  ASSERT_EQ(activator_.AddLogGroup("g", {kA}, {1}), 0);
  // Rule 0 belongs to no group. Removing the group must take away rule 1 alone, which brings the
  // count from 2 to 1.
  EXPECT_EQ(activator_.LogRuleCount(), 2);
  activator_.RemoveLogGroup(0);
  EXPECT_EQ(activator_.LogRuleCount(), 1);
  EXPECT_EQ(activator_.LogGroupCount(), 0);
  EXPECT_EQ(activator_.GroupChannelCount(0), -1);
  // The start carried time 0 because the rule is always active, and the stop on removal carries 0
  // as well. It has code 2 and no rule.
  EXPECT_EQ(Activity(), Line(0, true, 0, 1, 34) + Line(0, false, 0, -1, 2));
  EXPECT_EQ(host_.statuses.back(), (Status{2, 0, -1}));
}

TEST_F(LogActivatorTest, RuleNoLongerOwnedNeitherStartsNorStopsTheGroup) {
  ASSERT_EQ(AddRule(dsrtManual), 0);
  ASSERT_EQ(activator_.AddLogGroup("g", {kA}, {0}), 0);
  // The group stays defined but loses its rule. The next rule gets the same number 0, so the group
  // must not take it for its own merely because the number matches.
  activator_.RemoveLogRule(0);
  ASSERT_EQ(AddRule(dsrtManual), 0);  // the slot again, but owned by nobody
  EXPECT_EQ(activator_.ActivateManualRule(-1, true), 0);
  EXPECT_FALSE(activator_.IsLogging(0));
  EXPECT_TRUE(host_.archiving.empty());
}

TEST(LogActivatorThreadTest, NextEvaluationHitsPlannedTimesAndNeverRunsBack) {
  const FileTime poll = CLogActivator::kPollTicks;
  struct Row {
    FileTime wake_up, current, last_now;
    NextEvaluation next;
  };
  // Each row gives the planned time, the current time and the last evaluated time, then the
  // expected wait and evaluation time. An expected time of 0 means that it is settled only after
  // the wait.
  const Row rows[] = {
      {0, kT0, kT0, {poll, 0}},                                   // nothing planned: poll
      {kT0 + 3 * poll, kT0, kT0, {poll, 0}},                      // far ahead: poll
      {kT0 + 200, kT0, kT0 - 5, {200, kT0 + 200}},                // close: wait for it
      {kT0 - 10, kT0, kT0 - 50, {0, kT0 - 10}},                   // due: at once
      {kT0 - 10, kT0, kT0 - 5, {0, kT0 - 5}},                     // never before last now
  };
  for (const Row& row : rows) {
    const NextEvaluation next = PlanNextEvaluation(row.wake_up, row.current, row.last_now);
    EXPECT_EQ(next.wait, row.next.wait);
    EXPECT_EQ(next.at, row.next.at);
  }
  // The arguments are the planned time and the time after the wait. The earlier one counts, so a
  // switch is dated as planned even if the thread wakes late. A planned time of 0 means none, and
  // the current time is used.
  EXPECT_EQ(EvaluationTimeAfterPoll(kT0 + 5, kT0 + 9), kT0 + 5);  // overshot: the planned time
  EXPECT_EQ(EvaluationTimeAfterPoll(kT0 + 9, kT0 + 5), kT0 + 5);
  EXPECT_EQ(EvaluationTimeAfterPoll(0, kT0), kT0);
}

TEST_F(LogActivatorTest, ThreadEvaluatesOnItsOwnAndStopsPromptly) {
  const int64_t sec = static_cast<int64_t>(kSec);
  ASSERT_EQ(AddRule(dsrtAnyTrip, {0, 10 * sec, 0, 0, 0, 0}, {{kA, 0}}), 0);
  ASSERT_EQ(activator_.AddLogGroup("t", {kC}, {0}), 0);
  // Both events lie before the clock's time. The trip began at kT0 - 30 s, so the minimum duration
  // of 10 s ran out at kT0 - 20 s and the close is already overdue when the thread starts. The
  // manual clock need not move.
  const TripEvent trip[] = {{kA, 0, 1, kT0 - 30 * kSec, 0.0}, {kA, 0, 0, kT0 - 25 * kSec, 0.0}};
  activator_.OnTrips(trip);
  ASSERT_EQ(host_.statuses.size(), 1u);  // started; the minimum duration runs on
  ASSERT_TRUE(activator_.Start());
  // A second start is refused while the thread runs.
  EXPECT_FALSE(activator_.Start());
  ASSERT_TRUE(host_.WaitForStatusCount(2));
  EXPECT_TRUE(activator_.Stop());
  EXPECT_FALSE(activator_.IsRunning());
  MutexLock lock(lock_);
  // The close is dated at the planned time, not at the clock's kT0 when the thread got round to
  // it.
  EXPECT_EQ(host_.archiving.back(), (ArchivingCall{kC, false, kT0 - 20 * kSec, false}));
}

}  // namespace
}  // namespace mv
