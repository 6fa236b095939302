// A measuring system's values reach a real valdock, where a DataShare sink
// of another object receives them under the identifiers the control reports.
#include <gtest/gtest.h>

#include <chrono>

#include "controls/logger/data_share_publisher.h"
#include "tests/controls/measuring_system/measuring_system_test_support.h"
#include "tests/testing/recording_sink.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

// Follows one simulated value from the bus through a registered valdock to a sink. The fixture
// registers the valdock in a suite home, and the publisher and the sink both use that home, which
// is how they meet. The test then moves the clock and polls until the sink holds the value under
// the identifier read from the control.
constexpr auto kDeadline = std::chrono::seconds(30);

class MsVd : public ModularBusTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    ModularBusTest::SetUp();
    // Comes after the base SetUp, which puts the clock at a fixed time.
    clock_.Set(SystemClock::Instance().Now());
  }
  void TearDown() override {
    // The bus is still null when an assertion ended SetUp early.
    if (bus_ != nullptr) bus_->SetPublisher(nullptr);
  }

  ScopedSuiteHome suite_home_{"mv"};
  const std::string home_ = suite_home_.path();
  RecordingSink sink_;
};

TEST_F(MsVd, ValuesReachASink) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  ASSERT_EQ(S_OK, DataSharePublisher::Connect("Tessavo|Tessa", &publisher, &error, {.home = home_}))
      << error;
  bus_->SetPublisher(std::move(publisher));
  ASSERT_TRUE(sink_.Open(home_));

  const ChannelAt dc{0, 1, 0, 0};
  // An offset of 0.3 on the 10 V range gives the 3.0 awaited below.
  ASSERT_EQ(S_OK, bus_->SetSignal(1, dc, SimSignal{.amplitude = 0, .offset = 0.3, .noise = 0}));
  auto control = Scanned();
  ASSERT_EQ(S_OK, At(*control, tr5120::kMeasInterval, dc, {Variant(int32_t{50})}).hr);
  const int32_t id = At(*control, tr5120::kDatashareAddress, dc).value.I4();

  ASSERT_TRUE(sink_.StepUntil(
      [&](const ReceivedValues& received) { return HasValue(received, id, 3.0, 1e-5); },
      [&] {
        clock_.AdvanceMillis(50);
        bus_->Poll();
      },
      kDeadline))
      << sink_.channel_count() << " channels received values";
}

}  // namespace
}  // namespace mv
