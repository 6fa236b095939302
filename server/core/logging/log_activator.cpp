// The slots, queries and thread of the log activator; the switching of rules
// and groups is in log_rule_evaluation.cpp.

#include "server/core/logging/log_activator.h"

#include <algorithm>

#include "platform/mutex.h"

namespace mv {

// --- Thread timing ---

NextEvaluation PlanNextEvaluation(FileTime wake_up, FileTime current, FileTime last_now) {
  // An overdue wake-up is evaluated at once and at its own time, but never earlier than the last
  // evaluation: wake_up 90, current 100 and last_now 95 give 95.
  if (wake_up != 0 && wake_up <= current) return NextEvaluation{0, std::max(wake_up, last_now)};
  if (wake_up != 0 && wake_up - current <= CLogActivator::kPollTicks) {
    return NextEvaluation{wake_up - current, wake_up};
  }
  // With no wake-up near, the wait is one poll period, and the 0 tells ThreadLoop to pick the time
  // afterwards with EvaluationTimeAfterPoll.
  return NextEvaluation{CLogActivator::kPollTicks, 0};
}

FileTime EvaluationTimeAfterPoll(FileTime wake_up, FileTime current) {
  // A wake-up that passed during the poll wait is still evaluated at its planned time: 120 when
  // the clock already shows 130.
  return wake_up != 0 && wake_up < current ? wake_up : current;
}

// --- Life ---

CLogActivator::CLogActivator(const Clock& clock, RecursiveMutex& global_lock,
                             LogActivatorHost& host)
    : clock_(clock), global_lock_(global_lock), host_(host) {}

CLogActivator::~CLogActivator() {
  (void)Stop();  // a thread still waiting for the global lock is let go and ends alone
  RemoveAll();
}

// --- Rules and groups ---

int32_t CLogActivator::AddLogRule(const LogRuleSpec& spec) {
  if (!IsValidLogRuleSpec(spec)) return -1;
  MutexLock lock(global_lock_);
  // The lowest free slot becomes the rule's number, so the number of a removed rule can be given
  // out again.
  for (int r = 0; r < kLogRuleSlots; ++r) {
    if (rules_[r].in_use()) continue;
    rules_[r] = MakeLogRule(spec);
    return r;
  }
  return -1;
}

int32_t CLogActivator::AddLogGroup(std::optional<std::string> name,
                                   std::vector<ChannelID> channels, std::vector<int16_t> rules) {
  // Checked before anything changes, so a bad rule number leaves no half-made group behind.
  for (int16_t r : rules) {
    if (r < 0 || r >= kLogRuleSlots) return -1;
  }
  MutexLock lock(global_lock_);
  auto free = std::find_if(groups_.begin(), groups_.end(),
                           [](const LogGroup& g) { return !g.in_use; });
  if (free == groups_.end()) return -1;
  const int16_t g = static_cast<int16_t>(free - groups_.begin());
  LogGroup& group = *free;
  group = LogGroup{};
  group.in_use = true;
  group.name = std::move(name);
  group.channels = std::move(channels);
  group.rules = std::move(rules);
  group.rule_active.assign(group.rules.size(), 0);
  for (size_t k = 0; k < group.rules.size(); ++k) {
    const int16_t r = group.rules[k];
    LogRule& rule = rules_[r];
    // Empty slots stay in the group's list but are not claimed. A rule listed twice, as in {3, 3},
    // is entered at its first place only, since the second pass finds it already in this group.
    if (!rule.in_use() || rule.group == g) continue;
    // The group added last takes over a rule another group holds, so the rule's old index entries
    // must go before it is entered with its new place.
    if (rule.group >= 0) trip_index_.Remove(r, rule);
    rule.group = g;
    trip_index_.Enter(r, static_cast<int16_t>(k), rule);
  }
  channel_index_.Enter(g, group.channels);
  // Runs last, when the group, its rules and both indexes are complete, and under the same lock,
  // so the thread's Tick cannot meet a half-built group.
  EvaluateNewGroup(g, clock_.Now());
  return g;
}

void CLogActivator::RemoveLogRule(int32_t rule) {
  if (rule < 0 || rule >= kLogRuleSlots) return;
  MutexLock lock(global_lock_);
  // The index is handed the rule while it still has its contents; the slot is cleared only
  // afterwards.
  trip_index_.Remove(static_cast<int16_t>(rule), rules_[rule]);
  rules_[rule] = LogRule{};
}

void CLogActivator::RemoveLogGroup(int32_t group) {
  if (group < 0 || group >= kLogGroupSlots) return;
  MutexLock lock(global_lock_);
  if (!groups_[group].in_use) return;
  // A running group is stopped first, while its channels and rules are still in place; -1 stands
  // for no causing rule.
  if (groups_[group].logging) StopGroup(group, -1, kLogGroupStoppedRemoved, 0);
  for (int16_t r : groups_[group].rules) RemoveLogRule(r);
  channel_index_.Remove(static_cast<int16_t>(group), groups_[group].channels);
  groups_[group] = LogGroup{};
}

void CLogActivator::RemoveAll() {
  MutexLock lock(global_lock_);
  // Groups go first, so that running ones stop with their rules intact; the second loop clears the
  // rules no group listed. The lock is recursive, so the nested calls may take it again.
  for (int g = 0; g < kLogGroupSlots; ++g) RemoveLogGroup(g);
  for (int r = 0; r < kLogRuleSlots; ++r) RemoveLogRule(r);
}

int16_t CLogActivator::LogGroupCount() const {
  MutexLock lock(global_lock_);
  int16_t count = 0;
  for (int g = 0; g < kLogGroupSlots; ++g) {
    // The result is the highest used number plus one, not the number of groups in use: slots 0 and
    // 3 give 4. A loop below it reaches each group but must skip gaps.
    if (groups_[g].in_use) count = static_cast<int16_t>(g + 1);
  }
  return count;
}

int16_t CLogActivator::LogRuleCount() const {
  MutexLock lock(global_lock_);
  int16_t count = 0;
  for (int r = 0; r < kLogRuleSlots; ++r) {
    if (rules_[r].in_use()) count = static_cast<int16_t>(r + 1);
  }
  return count;
}

std::optional<LogGroupInfo> CLogActivator::GetLogGroup(int32_t group) const {
  if (group < 0 || group >= kLogGroupSlots) return std::nullopt;
  MutexLock lock(global_lock_);
  const LogGroup& g = groups_[group];
  if (!g.in_use) return std::nullopt;
  return LogGroupInfo{g.name, g.channels, g.rules};
}

std::optional<LogRuleSpec> CLogActivator::GetLogRule(int32_t rule) const {
  if (rule < 0 || rule >= kLogRuleSlots) return std::nullopt;
  MutexLock lock(global_lock_);
  if (!rules_[rule].in_use()) return std::nullopt;
  return rules_[rule].Spec();
}

int32_t CLogActivator::GroupChannelCount(int32_t group) const {
  const std::optional<LogGroupInfo> g = GetLogGroup(group);
  // -1 sets a missing group apart from an existing one with 0 channels.
  return g ? static_cast<int32_t>(g->channels.size()) : -1;
}

int32_t CLogActivator::GroupRuleCount(int32_t group) const {
  const std::optional<LogGroupInfo> g = GetLogGroup(group);
  return g ? static_cast<int32_t>(g->rules.size()) : -1;
}

int32_t CLogActivator::RuleTripCount(int32_t rule) const {
  if (rule < 0 || rule >= kLogRuleSlots) return -1;
  MutexLock lock(global_lock_);
  return rules_[rule].in_use() ? static_cast<int32_t>(rules_[rule].trips.size()) : -1;
}

LogGroupActivation CLogActivator::GetGroupActivation() const {
  MutexLock lock(global_lock_);
  LogGroupActivation a;
  // LogGroupCount takes the recursive lock again; holding it here keeps the count and the flags
  // below in agreement.
  a.count = LogGroupCount();
  for (int g = 0; g < kLogGroupSlots; ++g) {
    a.in_use[g] = groups_[g].in_use;
    a.logging[g] = groups_[g].in_use && groups_[g].logging;
  }
  return a;
}

bool CLogActivator::IsLogging(int32_t group) const {
  if (group < 0 || group >= kLogGroupSlots) return false;
  MutexLock lock(global_lock_);
  return groups_[group].in_use && groups_[group].logging;
}

bool CLogActivator::IsRuleActive(int32_t rule) const {
  if (rule < 0 || rule >= kLogRuleSlots) return false;
  MutexLock lock(global_lock_);
  return rules_[rule].in_use() && rules_[rule].active;
}

std::vector<ChannelID> CLogActivator::GetManualLogChannelIDs(int32_t rule) const {
  MutexLock lock(global_lock_);
  std::vector<ChannelID> ids;
  int matches = 0;
  for (int g = 0; g < kLogGroupSlots; ++g) {
    const LogGroup& group = groups_[g];
    if (!group.in_use || group.channels.empty()) continue;
    int here = 0;
    for (size_t k = 0; k < group.rules.size(); ++k) {
      const int r = group.rules[k];
      // A rule counts only in the group that owns it at this place in its list; rule -1 selects
      // the manual rules of all groups.
      if (Owns(g, r, k) && rules_[r].type == dsrtManual && (rule == -1 || rule == r)) ++here;
    }
    if (here == 0) continue;
    matches += here;
    ids.insert(ids.end(), group.channels.begin(), group.channels.end());
  }
  // One matching rule leaves the channels in the group's own order. With more, sorting brings
  // duplicates together for unique: groups {5, 2} and {2, 9} give {2, 5, 9}.
  if (matches > 1) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
  return ids;
}

FileTime CLogActivator::NextWakeUp() const {
  MutexLock lock(global_lock_);
  return next_wake_up_;
}

// --- Thread ---

bool CLogActivator::Start() {
  if (thread_.joinable()) return false;
  // Each thread shares ownership of its own state, so one that Stop detaches keeps a valid mutex
  // and stop flag, even after a new Start.
  auto state = std::make_shared<ThreadState>();
  try {
    thread_ = std::thread([this, state] { ThreadLoop(state); });
  } catch (const std::system_error&) {
    return false;
  }
  thread_state_ = std::move(state);
  return true;
}

bool CLogActivator::Stop(std::chrono::milliseconds timeout) {
  if (!thread_.joinable()) return true;
  bool ended = false;
  {
    // Call this without holding the global lock: the thread may need that lock to reach its end,
    // and the wait would then run into the timeout.
    MutexLock lock(thread_state_->mutex);
    thread_state_->stop = true;
    thread_state_->cv.NotifyAll();
    // The wait releases the state's mutex, which lets the thread set `ended`; the predicate also
    // covers a thread that had ended before.
    ended = thread_state_->cv.WaitFor(
        thread_state_->mutex, timeout,
        [this]() REQUIRES(thread_state_->mutex) { return thread_state_->ended; });
  }
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
  thread_state_.reset();
  return ended;
}

bool CLogActivator::IsRunning() const { return thread_.joinable(); }

void CLogActivator::ThreadLoop(std::shared_ptr<ThreadState> state) {
  // Bound once here so that later passes reach the lock and the clock without reading the
  // activator, which may be gone after a detach. Both objects must therefore outlive the thread.
  RecursiveMutex& global_lock = global_lock_;
  const Clock& clock = clock_;
  FileTime now = clock.Now();
  for (;;) {
    FileTime wake_up = 0;
    {
      MutexLock lock(global_lock);
      {
        // Checked under the global lock: a thread let go by Stop() must not
        // touch the activator once it gets the lock.
        MutexLock guard(state->mutex);
        if (state->stop) break;
      }
      wake_up = Tick(now);
    }
    // Planned and waited for without the global lock, so value intake and queries can go on
    // meanwhile.
    const NextEvaluation next = PlanNextEvaluation(wake_up, clock.Now(), now);
    MutexLock lock(state->mutex);
    if (next.wait > 0) {
      // Ticks below a microsecond are cut off, so the wait may end slightly early; `now` still
      // becomes the exact planned time through next.at.
      const auto wait = std::chrono::microseconds(next.wait / kTicksPerMicrosecond);
      const auto stop = [&]() REQUIRES(state->mutex) { return state->stop; };
      // The stop flag is tested under its mutex before sleeping, so a Stop made just after Tick is
      // not missed.
      if (state->cv.WaitFor(state->mutex, wait, stop)) break;
    } else if (state->stop) {
      break;
    }
    now = next.at != 0 ? next.at : EvaluationTimeAfterPoll(wake_up, clock.Now());
  }
  // Every break has released its locks by here. Setting `ended` is the last use of the shared
  // state, and Stop joins only after seeing it.
  MutexLock lock(state->mutex);
  state->ended = true;
  state->cv.NotifyAll();
}

}  // namespace mv
