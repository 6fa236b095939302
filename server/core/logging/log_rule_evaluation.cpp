// How the log activator switches rules and groups: the evaluation of a new
// group, trip events, the clock (periodic and trip-timing rules), manual
// switching and one-value logging. Everything here runs under the global
// lock.

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/logging/log_activator.h"

namespace mv {
namespace {

// A time minus a lead, not below 0.
FileTime Earlier(FileTime t, FileTime lead) { return t > lead ? t - lead : 0; }

FileTime Ticks(int64_t t) { return static_cast<FileTime>(t); }

FileTime Earliest(FileTime a, FileTime b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

}  // namespace

bool CLogActivator::Owns(int group, int rule, size_t k) const {
  const LogRule& r = rules_[rule];
  if (!r.in_use() || r.group != group) return false;
  // A rule listed twice acts through its first place only, the one its
  // trips are indexed with.
  const std::vector<int16_t>& list = groups_[group].rules;
  return static_cast<size_t>(std::find(list.begin(), list.end(), rule) - list.begin()) == k;
}

bool CLogActivator::HeldByOtherLoggingGroup(ChannelID id, int group) const {
  for (int16_t g : channel_index_.Find(id)) {
    if (g != group && groups_[g].logging) return true;
  }
  return false;
}

void CLogActivator::WriteActivity(const ActivityLine& line) {
  AppendActivityLine(host_.ArchiveDirectory(), clock_.Now(), line);
}

void CLogActivator::EvaluateNewGroup(int g, FileTime now) {
  LogGroup& group = groups_[g];
  int first_active = -1;
  int last_without_flag = -1;
  for (size_t k = 0; k < group.rules.size(); ++k) {
    const int r = group.rules[k];
    if (!Owns(g, r, k)) continue;
    LogRule& rule = rules_[r];
    rule.active_trips = 0;
    for (size_t j = 0; j < rule.trips.size(); ++j) {
      rule.trip_active[j] = host_.IsTripActive(rule.trips[j].id, rule.trips[j].trip_number) != 0;
      rule.active_trips += rule.trip_active[j];
    }
    switch (rule.type) {
      case dsrtNeverActive: rule.active = false; break;
      case dsrtAlwaysActive: rule.active = true; break;
      case dsrtAnyTrip:
      case dsrtAllTrips:
        rule.active = rule.TripConditionMet();
        rule.trip_condition = rule.active;
        rule.last_deactivation = 0;
        rule.last_activation = rule.active ? now : 0;
        rule.period_begin = rule.active ? now : 0;
        break;
      case dsrtPeriodic: rule.active = PeriodicActiveAt(rule.times, now); break;
      default: break;  // manual rules keep their state
    }
    group.rule_active[k] = rule.active ? 1 : 0;
    if (!rule.active) continue;
    ++group.active_count;
    if (first_active < 0) first_active = r;
    if (!rule.one_value) last_without_flag = r;
  }
  if (group.active_count == 0) return;
  group.reduction = ComputeGroupReduction(group, rules_);
  StartGroup(g, last_without_flag >= 0 ? last_without_flag : first_active,
             kLogGroupStartedOnDefinition, 0);
}

void CLogActivator::UpdateRule(int g, int r, size_t k, FileTime t) {
  LogGroup& group = groups_[g];
  const uint8_t flag = rules_[r].active ? 1 : 0;
  if (group.rule_active[k] == flag) return;
  group.rule_active[k] = flag;
  group.active_count += flag ? 1 : -1;
  const GroupReduction reduction = ComputeGroupReduction(group, rules_);
  bool switched = false;
  if (flag != 0 && group.active_count == 1 && !group.logging) {
    // The start sets the new reduction itself, so a channel that another
    // logging group holds keeps the reduction that group gave it.
    group.reduction = reduction;
    StartGroup(g, r, kLogGroupStartedRuleActive, t);
    switched = true;
  } else if (flag == 0 && group.active_count == 0 && group.logging) {
    StopGroup(g, r, kLogGroupStoppedRuleInactive, t);
    switched = true;
  }
  if (group.active_count > 0 && reduction != group.reduction) {
    group.reduction = reduction;
    for (ChannelID id : group.DistinctChannels()) {
      host_.SetChannelReduction(id, t, reduction.kind, reduction.parameter);
    }
    if (!switched) host_.PostLogStatus(kLogGroupReductionChanged, static_cast<int16_t>(g),
                                       static_cast<int16_t>(r));
  }
}

void CLogActivator::StartGroup(int g, int r, int32_t message, FileTime t) {
  LogGroup& group = groups_[g];
  group.logging = true;
  group.one_value_count = 0;
  const bool one_value = r >= 0 && rules_[r].one_value;
  group.started_at = t;
  group.one_value = one_value;
  WriteActivity(ActivityLine{t, true, g, r, message, one_value});
  for (ChannelID id : group.DistinctChannels()) {
    if (HeldByOtherLoggingGroup(id, g)) continue;
    // Counted before the window opens, since opening may already report the
    // value taken; a channel the server does not archive (another PC's, an
    // unknown one) opens no window and could never take its value.
    if (one_value) ++group.one_value_count;
    host_.SetChannelReduction(id, t, group.reduction.kind, group.reduction.parameter);
    if (!host_.SetChannelArchiving(id, true, t, one_value) && one_value) --group.one_value_count;
  }
  host_.PostLogStatus(message, static_cast<int16_t>(g), static_cast<int16_t>(r));
  // A one-value start that opened no window has nothing left to wait for.
  if (one_value && group.logging && group.one_value_count == 0) EndOneValueSession(g, t);
}

void CLogActivator::StopGroup(int g, int r, int32_t message, FileTime t) {
  LogGroup& group = groups_[g];
  group.logging = false;
  WriteActivity(ActivityLine{t, false, g, r, message, false});
  for (ChannelID id : group.DistinctChannels()) {
    if (HeldByOtherLoggingGroup(id, g)) continue;
    (void)host_.SetChannelArchiving(id, false, t, false);  // false: nothing to switch off
  }
  host_.PostLogStatus(message, static_cast<int16_t>(g), static_cast<int16_t>(r));
}

void CLogActivator::SetActive(int g, int r, size_t k, bool active, FileTime t) {
  rules_[r].active = active;
  UpdateRule(g, r, k, t);
}

// --- Trip events ---

void CLogActivator::OnTrips(std::span<const TripEvent> events) {
  MutexLock lock(global_lock_);
  for (const TripEvent& e : events) OnTrip(e);
}

void CLogActivator::OnTrip(const TripEvent& e) {
  const std::span<const TripWatch> found = trip_index_.Find(e.id, e.trip_number);
  // Switching a group calls out to the server; the index must not be
  // walked while it could change.
  const std::vector<TripWatch> watches(found.begin(), found.end());
  for (const TripWatch& w : watches) {
    LogRule& rule = rules_[w.rule];
    const int g = rule.group;
    if (!rule.is_trip_rule() || g < 0 || !Owns(g, w.rule, w.group_index)) continue;
    const uint8_t activation = e.activation != 0 ? 1 : 0;
    if (rule.trip_active[w.trip_index] == activation) continue;
    rule.trip_active[w.trip_index] = activation;
    rule.active_trips += activation ? 1 : -1;
    const bool was_met = rule.trip_condition;
    rule.trip_condition = rule.TripConditionMet();
    const FileTime t = e.time;
    const FileTime lead = Ticks(rule.times.interval);
    if (was_met && !rule.trip_condition && rule.active) {
      // Otherwise the rule stays active for its minimum duration and the
      // clock ends it.
      if (t < rule.period_begin + Ticks(rule.times.duration)) continue;
      rule.period_begin = 0;
      rule.last_deactivation = t;
      rule.last_activation = std::min(rule.last_activation, t);
      SetActive(g, w.rule, w.group_index, false, t);
    } else if (!was_met && rule.trip_condition && !rule.active) {
      const FileTime max_duration = Ticks(rule.times.max_duration);
      const FileTime min_pause = Ticks(rule.times.min_pause);
      const FileTime from = Earlier(t, lead);
      if (max_duration != 0 && min_pause != 0) {
        if (rule.last_activation <= rule.last_deactivation &&
            rule.last_deactivation + min_pause <= from) {
          rule.last_activation = from;
        } else if (rule.last_activation + max_duration <= from) {
          continue;  // in its forced pause; the clock resumes it
        }
      }
      if (rule.period_begin == 0) rule.period_begin = t;
      // The archive window opens the interval before the trip.
      SetActive(g, w.rule, w.group_index, true, from);
    }
  }
}

// --- Clock ---

FileTime CLogActivator::Tick(FileTime now) {
  MutexLock lock(global_lock_);
  FileTime wake_up = 0;
  for (int g = 0; g < kLogGroupSlots; ++g) {
    if (!groups_[g].in_use) continue;
    for (size_t k = 0; k < groups_[g].rules.size(); ++k) {
      const int r = groups_[g].rules[k];
      if (!Owns(g, r, k)) continue;
      if (rules_[r].type == dsrtPeriodic) {
        wake_up = Earliest(wake_up, StepPeriodicRule(g, r, k, now));
      } else if (rules_[r].is_trip_rule()) {
        wake_up = Earliest(wake_up, StepTripRule(g, r, k, now));
      }
    }
  }
  next_wake_up_ = wake_up;
  return wake_up;
}

FileTime CLogActivator::StepPeriodicRule(int g, int r, size_t k, FileTime now) {
  const PeriodicStep step = PeriodicStepAt(rules_[r].times, now);
  if (step.deactivate) SetActive(g, r, k, false, now);
  if (step.activate) SetActive(g, r, k, true, now);
  return NextPeriodicWakeUp(rules_[r].times, now);
}

FileTime CLogActivator::StepTripRule(int g, int r, size_t k, FileTime now) {
  LogRule& rule = rules_[r];
  if (rule.active && !rule.trip_condition) {
    const FileTime end = rule.period_begin + Ticks(rule.times.duration);
    if (now < end) return end;
    rule.period_begin = 0;
    rule.last_deactivation = end;
    SetActive(g, r, k, false, end);
    return 0;
  }
  const FileTime max_duration = Ticks(rule.times.max_duration);
  const FileTime min_pause = Ticks(rule.times.min_pause);
  if (!rule.trip_condition || max_duration == 0 || min_pause == 0) return 0;
  if (!rule.active) {
    rule.last_deactivation = std::max(rule.last_deactivation, rule.last_activation);
    const FileTime resume = rule.last_deactivation + min_pause;
    if (resume <= now) {
      rule.last_activation = resume;
      if (rule.period_begin == 0) rule.period_begin = resume;
      SetActive(g, r, k, true, resume);
    }
  }
  if (rule.active) {
    const FileTime end = rule.last_activation + max_duration;
    if (end <= now) {
      rule.last_deactivation = end;
      rule.period_begin = 0;
      SetActive(g, r, k, false, end);
    }
  }
  return rule.active ? rule.last_activation + max_duration
                     : rule.last_deactivation + min_pause + 1;
}

// --- Manual and one-value logging ---

int32_t CLogActivator::ActivateManualRule(int32_t rule, bool on) {
  MutexLock lock(global_lock_);
  const FileTime now = clock_.Now();
  int32_t count = 0;
  for (int g = 0; g < kLogGroupSlots; ++g) {
    if (!groups_[g].in_use) continue;
    for (size_t k = 0; k < groups_[g].rules.size(); ++k) {
      const int r = groups_[g].rules[k];
      if (!Owns(g, r, k) || rules_[r].type != dsrtManual || (rule != -1 && rule != r)) continue;
      SetActive(g, r, k, on, now);
      ++count;
    }
  }
  return count;
}

void CLogActivator::ChannelValueTaken(ChannelID id, FileTime t) {
  MutexLock lock(global_lock_);
  const std::span<const int16_t> found = channel_index_.Find(id);
  const std::vector<int16_t> groups(found.begin(), found.end());
  for (int16_t g : groups) {
    LogGroup& group = groups_[g];
    if (!group.logging || group.one_value_count <= 0) continue;
    if (--group.one_value_count > 0) continue;
    EndOneValueSession(g, t);
  }
}

void CLogActivator::ChannelAppeared(ChannelID id) {
  MutexLock lock(global_lock_);
  const std::span<const int16_t> found = channel_index_.Find(id);
  // A plain loop: the lock analysis does not follow the lock into a lambda.
  const int16_t* logging = nullptr;
  for (const int16_t& g : found) {
    if (groups_[g].logging) {
      logging = &g;
      break;
    }
  }
  if (logging == nullptr) return;
  LogGroup& group = groups_[*logging];
  // A one-value group still logging waits for values (its session ends as
  // soon as none is left), so the new channel joins the wait.
  if (group.one_value) ++group.one_value_count;
  host_.SetChannelReduction(id, group.started_at, group.reduction.kind,
                            group.reduction.parameter);
  if (!host_.SetChannelArchiving(id, true, group.started_at, group.one_value) &&
      group.one_value) {
    --group.one_value_count;
  }
}

void CLogActivator::EndOneValueSession(int g, FileTime t) {
  LogGroup& group = groups_[g];
  StopGroup(g, -1, kLogGroupStoppedOneValueTaken, t);
  for (size_t k = 0; k < group.rules.size(); ++k) {
    const int r = group.rules[k];
    LogRule& rule = rules_[r];
    if (!Owns(g, r, k) || rule.type != dsrtManual || !rule.one_value || !rule.active) continue;
    rule.active = false;
    if (group.rule_active[k] != 0) {
      group.rule_active[k] = 0;
      --group.active_count;
    }
  }
}

}  // namespace mv
