// A bound card control publishes its values to a real valdock, where a
// DataShare sink of another object receives them.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "controls/logger/data_share_publisher.h"
#include "tests/controls/logger/logger_test_support.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/recording_sink.h"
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
  }

  ScopedSuiteHome suite_home_{"cv"};
  const std::string home_ = suite_home_.path();
  RecordingSink sink_;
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
  ASSERT_TRUE(sink_.Open(home_));

  ASSERT_EQ(S_OK, bus_->SetSignal(kVantrel, 1, 2, SimSignal{.amplitude = 0, .offset = 0.5, .noise = 0}));
  auto logger = Logger(kVantrel, 2);
  auto amp = Card(kTx2bProgId, kVantrel, 1, 2);
  ASSERT_EQ(S_OK, Put(*amp, 9, Variant(4.0)));
  const int32_t id = static_cast<int32_t>(source + 2 * 4096 + 1 * 64 + 2);
  EXPECT_EQ(Variant(id), Get(*amp, tx2b::kChannelId));

  ASSERT_TRUE(sink_.StepUntil(
      [&](const ReceivedValues& received) { return HasValue(received, id, 2.0, 1e-6); },
      [&] {
        clock_.AdvanceMillis(10);
        bus_->Poll();
      },
      kDeadline))
      << sink_.channel_count() << " channels received values";
}

}  // namespace
}  // namespace mv
