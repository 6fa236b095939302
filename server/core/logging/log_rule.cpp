/*
 * Checks rule specs, converts them to slot state and back, and computes periodic switching without
 * keeping state. PeriodicStepAt matches exact switching times only, so evaluations have to land on
 * the times NextPeriodicWakeUp returns.
 */
#include "server/core/logging/log_rule.h"

#include <algorithm>

#include "server/core/base/trip_table.h"

namespace mv {
namespace {

// The schedule in unsigned 100 ns units, as the periodic arithmetic runs.
struct Schedule {
  FileTime start, stop, interval, duration;
};

Schedule ScheduleOf(const LogRuleTimes& t) {
  return Schedule{static_cast<FileTime>(t.start), static_cast<FileTime>(t.stop),
                  static_cast<FileTime>(t.interval), static_cast<FileTime>(t.duration)};
}

}  // namespace

bool IsValidLogRuleSpec(const LogRuleSpec& spec) {
  const int32_t type = spec.type & ~kOneValueRuleFlag;
  if (type < dsrtNeverActive || type > dsrtManual) return false;
  if (type == dsrtPeriodic && spec.times.interval <= 0) return false;
  return std::all_of(spec.trips.begin(), spec.trips.end(),
                     [](const LogRuleTrip& t) { return IsValidTripNumber(t.trip_number); });
}

bool LogRule::TripConditionMet() const {
  if (type == dsrtAnyTrip) return active_trips > 0;
  // An empty trip list counts as met here (0 of 0), but never for dsrtAnyTrip.
  return active_trips == static_cast<int32_t>(trips.size());
}

LogRuleSpec LogRule::Spec() const {
  LogRuleSpec spec;
  spec.name = name;
  spec.type = type + (one_value ? kOneValueRuleFlag : 0);
  spec.trips = trips;
  spec.times = times;
  spec.reduction_kind = reduction_kind;
  spec.reduction_parameter = reduction_parameter;
  return spec;
}

LogRule MakeLogRule(const LogRuleSpec& spec) {
  LogRule rule;
  rule.type = spec.type & ~kOneValueRuleFlag;
  rule.one_value = (spec.type & kOneValueRuleFlag) != 0;
  rule.name = spec.name;
  rule.times = spec.times;
  rule.trips = spec.trips;
  // One flag per trip in the same order, since the activator uses one position for both lists.
  rule.trip_active.assign(spec.trips.size(), 0);
  rule.reduction_kind = spec.reduction_kind;
  rule.reduction_parameter = spec.reduction_parameter;
  return rule;
}

PeriodicStep PeriodicStepAt(const LogRuleTimes& times, FileTime now) {
  const Schedule s = ScheduleOf(times);
  PeriodicStep step;
  if (now < s.start || (s.stop != 0 && now > s.stop)) return step;
  // With start 100, interval 60 and duration 20, 180 ends a period (both sides 0) and 160 starts
  // one (both 40). With duration 60, 160 does both.
  step.deactivate = now % s.interval == (s.start + s.duration) % s.interval || now == s.stop;
  // A start that falls on the stop time would never end again.
  step.activate = now % s.interval == s.start % s.interval && (s.stop == 0 || now < s.stop);
  return step;
}

FileTime NextPeriodicWakeUp(const LogRuleTimes& times, FileTime now) {
  const Schedule s = ScheduleOf(times);
  if (now < s.start) return (s.stop == 0 || s.start < s.stop) ? s.start : 0;
  if (s.stop != 0 && now >= s.stop) return 0;
  // The added 1 keeps the result after `now` even on a boundary. For the same schedule at 170, the
  // next start is 220 and the next end 180, so 180 wins.
  FileTime next = s.start + s.interval * ((now - s.start) / s.interval + 1);
  const FileTime first_end = s.start + s.duration;
  // Until the first period has ended, its own end is the next one; the
  // general formula would wrap below zero there.
  const FileTime next_end =
      now < first_end ? first_end
                      : first_end + s.interval * ((now - first_end) / s.interval + 1);
  next = std::min(next, next_end);
  if (s.stop != 0) next = std::min(next, s.stop);
  return next;
}

bool PeriodicActiveAt(const LogRuleTimes& times, FileTime now) {
  const Schedule s = ScheduleOf(times);
  // Testing `now` against the start first keeps the unsigned difference from wrapping. The end is
  // exclusive: 179 is inside (79 % 60 = 19), 180 is not.
  return now >= s.start && (s.stop == 0 || s.stop > now) &&
         (now - s.start) % s.interval < s.duration;
}

}  // namespace mv
