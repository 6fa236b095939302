/*
 * Two test doubles that stand in for a sink handler and a virtual-channel server and keep what the
 * core sends them. In EventRecorder each event appends to a vector under one mutex, wakes the
 * condition variable and returns a configurable HRESULT, while the test thread waits for a
 * condition over those vectors. A log status event can also be held inside its callback:
 * BlockOnLogStatus, then WaitBlocked, then Release. RecordingVChannels has no lock and simply
 * copies each call into public members.
 */
#ifndef MV_TESTS_SERVER_CORE_EVENT_RECORDER_H_
#define MV_TESTS_SERVER_CORE_EVENT_RECORDER_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/delivery/sink_events.h"
#include "server/core/base/value_record.h"
#include "server/core/vchannel_port.h"

namespace mv::testing_support {

// A sink handler that records what it receives, for tests that wait on a
// condition with a deadline instead of sleeping. Thread-safe.
class EventRecorder : public SinkEvents {
 public:
  struct Value {
    ChannelID id;
    ValueRecord record;
  };
  struct Alarm {
    EAlarmTypes type;
    bool active;
    ChannelID id;
    // Taken from values_.size() under the same lock as the push, so it orders alarms against
    // values: 3 means three single values, not three calls, had been recorded.
    size_t values_before = 0;  // values handled before the alarm came
  };

  HRESULT NewMeasValue(ChannelID id, double v, FileTime t, Quality q) override {
    // Wraps the arguments as one-element spans. They point at this call's parameters, which is
    // enough because AddValues copies them before returning.
    return AddValues({&id, 1}, {&v, 1}, {&t, 1}, {&q, 1});
  }
  HRESULT NewMeasValues(std::span<const ChannelID> ids, std::span<const double> v,
                        std::span<const FileTime> t, std::span<const Quality> q) override {
    return AddValues(ids, v, t, q);
  }
  HRESULT NewMeasValuesDN(std::span<const ChannelID> ids, std::span<const double> v,
                          std::span<const FileTime> t, std::span<const Quality> q) override {
    return AddValues(ids, v, t, q);
  }
  HRESULT ChannelChanged(ChannelID id) override {
    return Record([&] { changes_.push_back(id); });
  }
  HRESULT NewLogStatus(int32_t type, int32_t, int32_t) override {
    if (block_on_log_status_) {
      // This lock must end with the block, since Record locks the same non-recursive mutex
      // afterwards. While waiting, the mutex is free, so other callbacks and WaitUntil still run.
      std::unique_lock lock(mu_);
      blocked_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return released_; });
    }
    return Record([&] { log_status_.push_back(type); });
  }
  HRESULT NewAlarmStatus(EAlarmTypes type, bool active, ChannelID id) override {
    return Record([&] { alarms_.push_back(Alarm{type, active, id, values_.size()}); });
  }

  // Waits up to `deadline` for `done` (checked under the recorder's lock).
  bool WaitUntil(const std::function<bool(const EventRecorder&)>& done,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::unique_lock lock(mu_);
    // The predicate runs with the mutex held, so it may use the plain accessors but must not call
    // WaitUntil, WaitBlocked or Release. On timeout the result is its last answer.
    return cv_.wait_for(lock, deadline, [&] { return done(*this); });
  }
  // Log status events block until Release() once this is set.
  void BlockOnLogStatus() { block_on_log_status_ = true; }
  bool WaitBlocked() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return blocked_; });
  }
  void Release() {
    // released_ is never reset, so one Release also lets later log status events pass without
    // blocking.
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }
  void set_result(HRESULT hr) { result_ = hr; }

  // Read these under WaitUntil or after the sink stopped.
  const std::vector<Value>& values() const { return values_; }
  const std::vector<size_t>& value_events() const { return value_events_; }
  const std::vector<ChannelID>& changes() const { return changes_; }
  const std::vector<int32_t>& log_status() const { return log_status_; }
  const std::vector<Alarm>& alarms() const { return alarms_; }

 private:
  HRESULT AddValues(std::span<const ChannelID> ids, std::span<const double> v,
                    std::span<const FileTime> t, std::span<const Quality> q) {
    return Record([&] {
      // One entry per call, holding its size: a call with three channels adds a single 3 here and
      // three items to values_. The other spans must be at least as long as ids.
      value_events_.push_back(ids.size());
      for (size_t i = 0; i < ids.size(); ++i) {
        values_.push_back(Value{ids[i], ValueRecord{static_cast<float>(v[i]), t[i], q[i]}});
      }
    });
  }
  template <typename F>
  HRESULT Record(F&& f) {
    std::lock_guard lock(mu_);
    f();
    cv_.notify_all();
    // The event is stored before the result is returned, so a recorder set to fail still shows
    // what it received.
    return result_;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  HRESULT result_ = S_OK;
  bool block_on_log_status_ = false;
  bool blocked_ = false;
  bool released_ = false;
  std::vector<Value> values_;
  std::vector<size_t> value_events_;
  std::vector<ChannelID> changes_;
  std::vector<int32_t> log_status_;
  std::vector<Alarm> alarms_;
};

// A virtual-channel server that records the core's calls.
class RecordingVChannels : public VChannelPort {
 public:
  void Start() override {}
  void RequestStop() override {}
  void Stop() override {}
  void OnNewValues(std::span<const ChannelRun> runs) override {
    std::vector<ChannelValues>& batch = batches.emplace_back();
    for (const ChannelRun& run : runs) {
      // Copies the records out of the run, so a batch stays readable after the call. Each call
      // yields one batch, even when it carries no runs.
      batch.push_back(ChannelValues{run.id, {run.records.begin(), run.records.end()}});
    }
  }
  void OnChannelChanged(ChannelID id) override { changed.push_back(id); }
  bool IsRosetteChannel(ChannelID id) const override { return id == rosette; }
  uint32_t SourceId() const override { return 0; }
  int VirtualChannelCount() const override { return 0; }

  std::vector<std::vector<ChannelValues>> batches;
  std::vector<ChannelID> changed;
  ChannelID rosette = 0;
};

}  // namespace mv::testing_support

#endif  // MV_TESTS_SERVER_CORE_EVENT_RECORDER_H_
