#ifndef MV_SERVER_CORE_LOGGING_LOG_ACTIVATOR_H_
#define MV_SERVER_CORE_LOGGING_LOG_ACTIVATOR_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "platform/filetime.h"
#include "platform/mutex.h"
#include "server/core/logging/activity_file.h"
#include "server/core/logging/log_group.h"
#include "server/core/logging/log_group_index.h"
#include "server/core/logging/log_rule.h"
#include "server/core/logging/log_rule_index.h"
#include "server/core/base/queue_items.h"

namespace mv {

// What the log activator needs of the server around it. Called with the
// global lock held; implementations only queue or touch channel state and
// may call back into the activator (closing a one-value window reports the
// channel's value as taken).
class LogActivatorHost {
 public:
  virtual ~LogActivatorHost() = default;
  // Opens (from t; 0: from the beginning of time) or closes (at t) the
  // archive window of a channel; channels the host does not archive are
  // ignored. Returns whether the channel's window was switched (false for
  // an ignored channel).
  [[nodiscard]] virtual bool SetChannelArchiving(ChannelID id, bool on, FileTime t,
                                                 bool one_value) = 0;
  // Sets the channel's data reduction for its values from `from` on.
  virtual void SetChannelReduction(ChannelID id, FileTime from, int32_t kind,
                                   float parameter) = 0;
  // The trip's state byte; 0 for an unknown channel or trip.
  virtual uint8_t IsTripActive(ChannelID id, int trip_number) const = 0;
  // Announces a log status to the sinks (nothing for -1).
  virtual void PostLogStatus(int32_t message_type, int16_t group, int16_t rule) = 0;
  // The archive directory the activity file lives in.
  virtual std::string ArchiveDirectory() = 0;
};

// A group as GetLogGroup reports it.
struct LogGroupInfo {
  std::optional<std::string> name;
  std::vector<ChannelID> channels;
  std::vector<int16_t> rules;
};

// GetLogGroupActivation: `count` is the highest group in use + 1; the flags
// cover every slot.
struct LogGroupActivation {
  int32_t count = 0;
  std::array<bool, kLogGroupSlots> in_use{};
  std::array<bool, kLogGroupSlots> logging{};
};

// How the activator thread goes on after an evaluation that planned
// `wake_up` (0: none): wait `wait` (zero: evaluate again at once), then
// evaluate with `at` as now, or, when `at` is 0, with the clock's time
// (EvaluationTimeAfterPoll).
struct NextEvaluation {
  FileTime wait = 0;  // 100 ns units
  FileTime at = 0;
};
// `current` is the clock now, `last_now` the time just evaluated. A planned
// time already reached is evaluated at once, but never before `last_now`, so
// the thread's time does not run backwards while it catches up.
NextEvaluation PlanNextEvaluation(FileTime wake_up, FileTime current, FileTime last_now);
// The time a 500 ms poll evaluates: the clock's time, or the planned time
// when the wait overshot it, so that a planned switch is still hit exactly.
FileTime EvaluationTimeAfterPoll(FileTime wake_up, FileTime current);

// The log activator: up to 30 log rules (when to log) and 10 log groups
// (which channels, under which rules). A group logs while at least one of
// its rules is active; starting it opens its channels' archive windows with
// the group's data reduction, stopping it closes them. A channel in several
// logging groups opens with the first start and closes with the last stop.
// Every start and stop goes to the day's activity file and to the sinks.
//
// Rules switch on trip events (OnTrips), on manual switching, and on the
// clock: Tick(now) evaluates the periodic and trip-timing rules at `now` and
// plans the next wake-up; the activator's thread calls it at every planned
// time exactly and otherwise every 500 ms.
//
// A rule acts only on the group that owns it, the group defined last that
// lists it (through the first place it is listed there); a rule listed by a
// group but removed or owned by another neither starts nor stops that group.
//
// Every public method takes the global lock (re-entrant) itself; the thread
// waits without it. Host and clock must outlive the activator.
class CLogActivator {
 public:
  static constexpr FileTime kPollTicks = 500 * kTicksPerMillisecond;
  static constexpr std::chrono::milliseconds kStopWait{5000};

  CLogActivator(const Clock& clock, RecursiveMutex& global_lock, LogActivatorHost& host);
  // Stops the thread, then removes every group and rule (logging groups
  // stop with LogMessageType 2).
  ~CLogActivator();

  CLogActivator(const CLogActivator&) = delete;
  CLogActivator& operator=(const CLogActivator&) = delete;

  // --- Rules and groups ---

  // The new rule's number, or -1 (nothing changes) for an invalid spec
  // (IsValidLogRuleSpec) or when all 30 slots are used.
  int32_t AddLogRule(const LogRuleSpec& spec);
  // The new group's number, or -1 (nothing changes) when a rule number is
  // outside 0..29 or all 10 slots are used. The group takes over its rules,
  // is evaluated at once and starts (LogMessageType 34, time 0) when a rule
  // is active already.
  int32_t AddLogGroup(std::optional<std::string> name, std::vector<ChannelID> channels,
                      std::vector<int16_t> rules);
  // Frees a rule slot; groups that list it keep its number.
  void RemoveLogRule(int32_t rule);
  // Stops a logging group (LogMessageType 2, time 0), removes the rules it
  // lists and frees the slot.
  void RemoveLogGroup(int32_t group);
  // Every group, then every rule left.
  void RemoveAll();

  // Highest slot in use + 1 (0 when none).
  int16_t LogGroupCount() const;
  int16_t LogRuleCount() const;
  // Nullopt for a number outside the slots or a free slot.
  [[nodiscard]] std::optional<LogGroupInfo> GetLogGroup(int32_t group) const;
  std::optional<LogRuleSpec> GetLogRule(int32_t rule) const;
  // -1 for a number outside the slots or a free slot.
  int32_t GroupChannelCount(int32_t group) const;
  int32_t GroupRuleCount(int32_t group) const;
  int32_t RuleTripCount(int32_t rule) const;
  LogGroupActivation GetGroupActivation() const;
  // Whether a group is logging now (false for a free or unknown slot).
  [[nodiscard]] bool IsLogging(int32_t group) const;
  // Whether a rule is active now (false for a free or unknown slot).
  [[nodiscard]] bool IsRuleActive(int32_t rule) const;

  // Switches the manual rule `rule` (-1: every manual rule) of every group
  // that owns it, at the clock's time. Returns the number of rule entries
  // switched.
  int32_t ActivateManualRule(int32_t rule, bool on);
  // The channels of the groups that own a matching manual rule (-1: any);
  // sorted without repeats when more than one rule entry matched.
  std::vector<ChannelID> GetManualLogChannelIDs(int32_t rule) const;

  // --- Events ---

  // Trip events in the order the source reported them; trip numbers
  // outside 0..3 are ignored.
  void OnTrips(std::span<const TripEvent> events);
  // A channel opened for one value took it; its window closed at `t`. A
  // one-value group whose channels all took theirs stops (LogMessageType 3)
  // and its one-value manual rules switch off.
  void ChannelValueTaken(ChannelID id, FileTime t);
  // A channel the server archives came into being (or back). When a group
  // that lists it is logging, its window opens as that group's start
  // opened the others: from the start's time, with the group's reduction,
  // and for one value while a one-value start still waits. A group defined
  // before its channels exist thus archives them once their source adds
  // them.
  void ChannelAppeared(ChannelID id);

  // --- Clock ---

  // Evaluates the periodic and trip-timing rules at `now` and returns the
  // earliest planned wake-up (0: none).
  FileTime Tick(FileTime now);
  // The wake-up planned by the last Tick.
  FileTime NextWakeUp() const;

  // --- Thread ---
  // Start, Stop and IsRunning belong to the activator's owner and are not
  // called concurrently with each other.

  // Starts the thread (first evaluation at the clock's time). False when it
  // runs already or could not start.
  [[nodiscard]] bool Start();
  // Ends the thread: sets the flag, wakes it and waits up to `timeout`.
  // Must be called without the global lock. True when it ended (joined);
  // false when it is still waiting for the global lock (it is let go and
  // ends without touching the activator once it gets the lock). Idempotent.
  [[nodiscard]] bool Stop(std::chrono::milliseconds timeout = kStopWait);
  bool IsRunning() const;

 private:
  struct ThreadState {
    Mutex mutex;
    CondVar cv;
    bool stop GUARDED_BY(mutex) = false;
    bool ended GUARDED_BY(mutex) = false;
  };

  // The helpers below require the global lock.
  bool Owns(int group, int rule, size_t k) const REQUIRES(global_lock_);
  bool HeldByOtherLoggingGroup(ChannelID id, int group) const REQUIRES(global_lock_);
  void EvaluateNewGroup(int group, FileTime now) REQUIRES(global_lock_);
  void UpdateRule(int group, int rule, size_t k, FileTime t) REQUIRES(global_lock_);
  void StartGroup(int group, int rule, int32_t message, FileTime t) REQUIRES(global_lock_);
  void StopGroup(int group, int rule, int32_t message, FileTime t) REQUIRES(global_lock_);
  // Every channel opened for one value took it (or none could be opened):
  // stops the group (LogMessageType 3) and switches its active one-value
  // manual rules off.
  void EndOneValueSession(int group, FileTime t) REQUIRES(global_lock_);
  void SetActive(int group, int rule, size_t k, bool active, FileTime t) REQUIRES(global_lock_);
  void OnTrip(const TripEvent& event) REQUIRES(global_lock_);
  FileTime StepPeriodicRule(int group, int rule, size_t k, FileTime now) REQUIRES(global_lock_);
  FileTime StepTripRule(int group, int rule, size_t k, FileTime now) REQUIRES(global_lock_);
  void WriteActivity(const ActivityLine& line) REQUIRES(global_lock_);

  void ThreadLoop(std::shared_ptr<ThreadState> state);

  const Clock& clock_;
  RecursiveMutex& global_lock_;
  LogActivatorHost& host_;

  std::array<LogRule, kLogRuleSlots> rules_ GUARDED_BY(global_lock_){};
  std::array<LogGroup, kLogGroupSlots> groups_ GUARDED_BY(global_lock_){};
  TripRuleIndex trip_index_ GUARDED_BY(global_lock_);
  ChannelGroupIndex channel_index_ GUARDED_BY(global_lock_);
  FileTime next_wake_up_ GUARDED_BY(global_lock_) = 0;

  std::shared_ptr<ThreadState> thread_state_;
  std::thread thread_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_LOG_ACTIVATOR_H_
