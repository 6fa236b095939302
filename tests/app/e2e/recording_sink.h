#ifndef MV_TESTS_APP_E2E_RECORDING_SINK_H_
#define MV_TESTS_APP_E2E_RECORDING_SINK_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/registry.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"
#include "tests/testing/wait.h"

namespace mv {

// The distinct values each channel brought to a sink.
using ReceivedValues = std::map<int32_t, std::set<double>>;

// A client's sink at the valdock of a suite home, registered for the values
// of every channel, recording what arrives: how the process tests watch a
// running tessavo publish.
class RecordingSink {
 public:
  ~RecordingSink() {
    if (sink_ != nullptr) sink_->Release();
  }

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

  // Waits up to `deadline` until `done` holds for what arrived; the last
  // answer of `done`.
  bool WaitFor(const std::function<bool(const ReceivedValues&)>& done,
               std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, deadline, [&] { return done(received_); });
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

// The source reserved at a source slot 1..7 of the valdock in `home`, or "".
inline std::string ReservedSource(const std::string& home, int slot) {
  return Registry(home)
      .GetString(Hive::kLocalMachine, "Software\\Marvelt Virerovaraz\\Valdock",
                 "ReservedApps_" + std::to_string(slot))
      .value_or("");
}

// Waits up to `deadline` until the valdock of `home` reserved a source slot
// for `source` ("TR5120|TRSY").
inline bool WaitForSource(const std::string& home, const std::string& source,
                          std::chrono::milliseconds deadline) {
  return WaitUntil(
      [&] {
        for (int slot = 1; slot <= 7; ++slot) {
          if (ReservedSource(home, slot) == source) return true;
        }
        return false;
      },
      deadline);
}

}  // namespace mv

#endif  // MV_TESTS_APP_E2E_RECORDING_SINK_H_
