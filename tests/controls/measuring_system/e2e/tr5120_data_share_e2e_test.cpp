// A measuring system's values reach a real valdock, where a DataShare sink
// of another object receives them under the identifiers the control reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "common/server_types.h"
#include "controls/logger/data_share_publisher.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"
#include "tests/controls/measuring_system/measuring_system_test_support.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

class MsVd : public ModularBusTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    ModularBusTest::SetUp();
    clock_.Set(SystemClock::Instance().Now());
  }
  void TearDown() override {
    if (bus_ != nullptr) bus_->SetPublisher(nullptr);
    if (sink_ != nullptr) sink_->Release();
    sink_.reset();
  }

  // A second DataShare object as a sink of every channel's values.
  void OpenSink() {
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &sink_, &error, {.home = home_})) << error;
    uint32_t cookie = 0;
    ASSERT_EQ(S_OK, sink_->Advise(
                        [this](DispId dispid, ArgumentList& args) -> HRESULT {
                          std::lock_guard lock(mutex_);
                          if (dispid == kEventNewMeasValue && args.size() == 4) {
                            received_.emplace_back(args[0].value.I4(), args[1].value.R8());
                          } else if (dispid == kEventNewMeasValues && args.size() == 5) {
                            const auto ids = args[1].value.Array().Elements<int32_t>();
                            const auto values = args[2].value.Array().Elements<double>();
                            for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
                              received_.emplace_back(ids[i], values[i]);
                            }
                          }
                          arrived_.notify_all();
                          return S_OK;
                        },
                        &cookie));
    ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
    ASSERT_EQ(S_OK, sink_->Invoke(kDispRegisterSinkType, sink).hr);
  }

  ScopedSuiteHome suite_home_{"mv"};
  const std::string home_ = suite_home_.path();
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<int32_t, double>> received_;  // guarded by mutex_
};

TEST_F(MsVd, ValuesReachASink) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  ASSERT_EQ(S_OK, DataSharePublisher::Connect("Tessavo|Tessa", &publisher, &error, {.home = home_}))
      << error;
  bus_->SetPublisher(std::move(publisher));
  OpenSink();

  const ChannelAt dc{0, 1, 0, 0};
  ASSERT_EQ(S_OK, bus_->SetSignal(1, dc, SimSignal{.amplitude = 0, .offset = 0.3, .noise = 0}));
  auto control = Scanned();
  ASSERT_EQ(S_OK, At(*control, tr5120::kMeasInterval, dc, {Variant(int32_t{50})}).hr);
  const int32_t id = At(*control, tr5120::kDatashareAddress, dc).value.I4();

  std::unique_lock lock(mutex_);
  const auto has = [&](double value) {
    for (const auto& [got_id, got] : received_) {
      if (got_id == id && std::abs(got - value) < 1e-5) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!has(3.0) && std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    clock_.AdvanceMillis(50);
    bus_->Poll();
    lock.lock();
    arrived_.wait_for(lock, std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(has(3.0)) << received_.size() << " values received";
}

}  // namespace
}  // namespace mv
