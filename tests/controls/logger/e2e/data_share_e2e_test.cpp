// A bound card control publishes its values to a real valdock, where a
// DataShare sink of another object receives them.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "common/server_types.h"
#include "controls/logger/data_share_publisher.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"
#include "tests/controls/logger/logger_test_support.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

class CtlVd : public LoggerBusTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    LoggerBusTest::SetUp();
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
                          // One value comes as NewMeasValue, several as NewMeasValues.
                          if (dispid == kEventNewMeasValue && args.size() == 4) {
                            std::lock_guard lock(mutex_);
                            received_.emplace_back(args[0].value.I4(), args[1].value.R8());
                            arrived_.notify_all();
                            return S_OK;
                          }
                          if (dispid != kEventNewMeasValues || args.size() != 5) return S_OK;
                          const auto ids = args[1].value.Array().Elements<int32_t>();
                          const auto values = args[2].value.Array().Elements<double>();
                          std::lock_guard lock(mutex_);
                          for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
                            received_.emplace_back(ids[i], values[i]);
                          }
                          arrived_.notify_all();
                          return S_OK;
                        },
                        &cookie));
    ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
    ASSERT_EQ(S_OK, sink_->Invoke(kDispRegisterSinkType, sink).hr);
  }

  ScopedSuiteHome suite_home_{"cv"};
  const std::string home_ = suite_home_.path();
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<int32_t, double>> received_;  // guarded by mutex_
};

// Bound bridge-channel values reach a sink under their identifier (names
// stay short: the server socket lives under the test home).
TEST_F(CtlVd, TxToSink) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  ASSERT_EQ(S_OK, DataSharePublisher::Connect("Tessavo|Tessa", &publisher, &error, {.home = home_}))
      << error;
  const uint32_t source = publisher->source_id();
  ASSERT_NE(0u, source);
  bus_->SetPublisher(std::move(publisher));
  OpenSink();

  ASSERT_EQ(S_OK, bus_->SetSignal(kVantrel, 1, 2, SimSignal{.amplitude = 0, .offset = 0.5, .noise = 0}));
  auto logger = Logger(kVantrel, 2);
  auto amp = Card(kTx2bProgId, kVantrel, 1, 2);
  ASSERT_EQ(S_OK, Put(*amp, 9, Variant(4.0)));
  const int32_t id = static_cast<int32_t>(source + 2 * 4096 + 1 * 64 + 2);
  EXPECT_EQ(Variant(id), Get(*amp, tx2b::kChannelId));

  std::unique_lock lock(mutex_);
  const auto has = [&](double value) {
    for (const auto& [got_id, got] : received_) {
      if (got_id == id && std::abs(got - value) < 1e-6) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!has(2.0) && std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    clock_.AdvanceMillis(10);
    bus_->Poll();
    lock.lock();
    arrived_.wait_for(lock, std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(has(2.0)) << received_.size() << " values received";
}

}  // namespace
}  // namespace mv
