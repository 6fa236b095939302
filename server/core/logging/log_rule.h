#ifndef MV_SERVER_CORE_LOGGING_LOG_RULE_H_
#define MV_SERVER_CORE_LOGGING_LOG_RULE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/server_types.h"

namespace mv {

// Rule slots 0..29.
inline constexpr int kLogRuleSlots = 30;
// Bit of a rule type that opens a group's channels for one value only.
inline constexpr int32_t kOneValueRuleFlag = 0x80;

// One trip a rule of type dsrtAnyTrip or dsrtAllTrips watches.
struct LogRuleTrip {
  ChannelID id = 0;
  int16_t trip_number = 0;  // 0..3
  friend bool operator==(const LogRuleTrip&, const LogRuleTrip&) = default;
};

// The six times of a rule, in 100 ns units as the client gave them (they
// travel as CURRENCY or 64-bit integers holding the same bits).
struct LogRuleTimes {
  int64_t interval = 0;      // ActivationInterval
  int64_t duration = 0;      // ActivationDuration
  int64_t start = 0;         // ActivationStart
  int64_t stop = 0;          // ActivationStop (0: no end)
  int64_t max_duration = 0;  // ActMaxDuration
  int64_t min_pause = 0;     // ActMinPause
  friend bool operator==(const LogRuleTimes&, const LogRuleTimes&) = default;
};

// A rule as a client defines it and reads it back. `type` is the ERuleType
// with kOneValueRuleFlag added for a one-value rule.
struct LogRuleSpec {
  std::optional<std::string> name;
  int32_t type = dsrtDisabled;
  std::vector<LogRuleTrip> trips;
  LogRuleTimes times;
  int32_t reduction_kind = dsarNoReduction;  // EDataReduction
  float reduction_parameter = 0.0f;
};

// Whether AddLogRule takes the spec: a type 1..6 (bit 7 aside), trip
// numbers 0..3, and, for a periodic rule, an interval above 0 (the schedule
// is computed modulo the interval).
bool IsValidLogRuleSpec(const LogRuleSpec& spec);

// One rule slot with its state. A slot is free while its type is 0.
struct LogRule {
  int16_t group = -1;  // the group that owns the rule; -1 none
  int32_t type = dsrtDisabled;  // 1..6 in use, without the one-value flag
  bool one_value = false;
  std::optional<std::string> name;
  LogRuleTimes times;
  std::vector<LogRuleTrip> trips;
  std::vector<uint8_t> trip_active;  // parallel to `trips`
  int32_t active_trips = 0;
  int32_t reduction_kind = dsarNoReduction;
  float reduction_parameter = 0.0f;
  // State.
  bool active = false;
  bool trip_condition = false;
  FileTime last_activation = 0;
  FileTime last_deactivation = 0;
  FileTime period_begin = 0;  // begin of the current active period; 0 none

  bool in_use() const { return type != dsrtDisabled; }
  bool is_trip_rule() const { return type == dsrtAnyTrip || type == dsrtAllTrips; }
  // Every trip counted as active or not, by the rule's type.
  bool TripConditionMet() const;
  // The rule as GetLogRule reports it.
  LogRuleSpec Spec() const;
};

// A fresh rule from a valid spec: no group, all state cleared.
LogRule MakeLogRule(const LogRuleSpec& spec);

// What a periodic rule does at an evaluation time.
struct PeriodicStep {
  bool deactivate = false;  // first
  bool activate = false;    // then
};

// The switching of a periodic rule at `now`: it ends at every period's end
// (start + duration modulo the interval) and at the stop time, and starts at
// every period's start, but never at or after the stop time. Requires an
// interval above 0.
PeriodicStep PeriodicStepAt(const LogRuleTimes& times, FileTime now);

// The earliest time after `now` at which a periodic rule switches (0: never
// again). Requires an interval above 0.
FileTime NextPeriodicWakeUp(const LogRuleTimes& times, FileTime now);

// Whether a periodic rule is inside one of its periods at `now` (the state
// a group finds when it is defined). Requires an interval above 0.
bool PeriodicActiveAt(const LogRuleTimes& times, FileTime now);

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_LOG_RULE_H_
