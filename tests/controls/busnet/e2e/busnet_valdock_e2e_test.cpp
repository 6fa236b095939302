// The simulated bus networks publish their values to a real valdock, where
// a DataShare sink of another object receives them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "common/server_types.h"
#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"
#include "controls/busnet/nodrex_ctrl.h"
#include "controls/logger/data_share_publisher.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

class BusnetValdockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    clock_.Set(SystemClock::Instance().Now());
  }
  void TearDown() override {
    simulation_->SetPublisher(nullptr);
    if (sink_ != nullptr) sink_->Release();
    sink_.reset();
  }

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

  ScopedSuiteHome suite_home_{"bn"};
  const std::string home_ = suite_home_.path();
  ManualClock clock_;
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<int32_t, double>> received_;  // guarded by mutex_
};

// Moving values of a scanned bus network, module network and e.gate reach a
// sink under each channel's id.
TEST_F(BusnetValdockTest, SimulatedValuesReachASink) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  ASSERT_EQ(S_OK, DataSharePublisher::Connect("Busnet|BNET", &publisher, &error, {.home = home_}))
      << error;
  ASSERT_NE(0u, publisher->source_id());
  simulation_->SetPublisher(std::move(publisher));
  auto control = NodrexCtrl::Create(simulation_);
  control->SetEnabled(true);
  control->ShowPropertyWindow("net", "");
  ASSERT_TRUE(control->Edit(0, 1, 0, [](NodrexChannelState& s) { s.interval_ms = 50; }));
  auto ism = GantnerIsmBridge::Create(simulation_);
  ASSERT_TRUE(ism->ShowNetworkWindow("net"));
  auto egate = EGateCtrl::Create(simulation_);
  ASSERT_TRUE(egate->ShowControllerWindow("gate"));
  const std::vector<int32_t> ids = {control->ChanID(0, 1, 0), ism->ChnID(1), egate->ChnID(2)};
  OpenSink();

  std::unique_lock lock(mutex_);
  const auto distinct = [&](int32_t id) {
    std::set<double> values;
    for (const auto& [got, value] : received_) {
      if (got == id) values.insert(value);
    }
    return values.size();
  };
  const auto fewest = [&] {
    size_t least = SIZE_MAX;
    for (const int32_t id : ids) least = std::min(least, distinct(id));
    return least;
  };
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (fewest() < 5 && std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    clock_.AdvanceMillis(50);
    simulation_->Poll();
    lock.lock();
    arrived_.wait_for(lock, std::chrono::milliseconds(50));
  }
  for (const int32_t id : ids) EXPECT_GE(distinct(id), 5u) << std::hex << id;
}

}  // namespace
}  // namespace mv
