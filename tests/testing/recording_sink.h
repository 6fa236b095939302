#ifndef MV_TESTS_TESTING_RECORDING_SINK_H_
#define MV_TESTS_TESTING_RECORDING_SINK_H_

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"

namespace mv {

// The distinct values each channel brought to a sink.
using ReceivedValues = std::map<int32_t, std::set<double>>;

// Whether channel `id` brought a value within `tolerance` of `value`.
inline bool HasValue(const ReceivedValues& received, int32_t id, double value,
                     double tolerance) {
  const auto values = received.find(id);
  if (values == received.end()) return false;
  for (const double got : values->second) {
    if (std::abs(got - value) < tolerance) return true;
  }
  return false;
}

// A client's sink at the valdock of a suite home, registered for the values
// of every channel, recording what arrives (NewMeasValue and NewMeasValues):
// how the tests watch controls and programs publish through a real valdock.
class RecordingSink {
 public:
  RecordingSink() = default;
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;
  ~RecordingSink() { Close(); }

  // Creates the sink's object in `home` (starting valdock when none runs)
  // and registers it.
  ::testing::AssertionResult Open(const std::string& home) {
    std::string error;
    if (CreateObject(kDataShareProgId, &sink_, &error, {.home = home}) != S_OK) {
      return ::testing::AssertionFailure() << "no sink: " << error;
    }
    uint32_t cookie = 0;
    const HRESULT advised = sink_->Advise(
        [this](DispId dispid, ArgumentList& args) -> HRESULT {
          std::lock_guard lock(mutex_);
          if (dispid == kEventNewMeasValue && args.size() == 4) {
            received_[args[0].value.I4()].insert(args[1].value.R8());
          } else if (dispid == kEventNewMeasValues && args.size() == 5) {
            const auto ids = args[1].value.Array().Elements<int32_t>();
            const auto values = args[2].value.Array().Elements<double>();
            for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
              received_[ids[i]].insert(values[i]);
            }
          }
          arrived_.notify_all();
          return S_OK;
        },
        &cookie);
    if (advised != S_OK) return ::testing::AssertionFailure() << "advise failed";
    ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
    if (sink_->Invoke(kDispRegisterSinkType, sink).hr != S_OK) {
      return ::testing::AssertionFailure() << "RegisterSinkType failed";
    }
    return ::testing::AssertionSuccess();
  }

  // Releases the sink's object; nothing arrives after it.
  void Close() {
    if (sink_ != nullptr) sink_->Release();
    sink_.reset();
  }

  // Waits up to `deadline` until `done` holds for what arrived; the last
  // answer of `done`.
  bool WaitFor(const std::function<bool(const ReceivedValues&)>& done,
               std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, deadline, [&] { return done(received_); });
  }

  // Until `done` holds for what arrived or `deadline` passed: runs `step`
  // (a test moves its clock and polls its publishers there), then waits for
  // the next arrival, at most 50 ms. The last answer of `done`.
  bool StepUntil(const std::function<bool(const ReceivedValues&)>& done,
                 const std::function<void()>& step, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::unique_lock lock(mutex_);
    while (!done(received_) && std::chrono::steady_clock::now() < end) {
      lock.unlock();
      step();
      lock.lock();
      arrived_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return done(received_);
  }

  // What arrived so far.
  ReceivedValues received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  size_t channel_count() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }

 private:
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  ReceivedValues received_;  // guarded by mutex_
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_RECORDING_SINK_H_
