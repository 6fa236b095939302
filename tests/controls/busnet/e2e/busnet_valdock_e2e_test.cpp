// The simulated bus networks publish their values to a real valdock, where
// a DataShare sink of another object receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"
#include "controls/busnet/nodrex_ctrl.h"
#include "controls/logger/data_share_publisher.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/recording_sink.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

// Limit handed to StepUntil, so a valdock that delivers nothing leads to failed expectations at
// the end instead of an endless loop.
constexpr auto kDeadline = std::chrono::seconds(30);

class BusnetValdockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    clock_.Set(SystemClock::Instance().Now());
  }
  // Takes the publisher out of the simulation while the suite home still exists, because the
  // members are destroyed after TearDown has run.
  void TearDown() override { simulation_->SetPublisher(nullptr); }

  // Declaration order matters: home_ is initialised from suite_home_, and simulation_ is
  // constructed with clock_.
  ScopedSuiteHome suite_home_{"bn"};
  const std::string home_ = suite_home_.path();
  ManualClock clock_;
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
  RecordingSink sink_;
};

// Moving values of a scanned bus network, module network and e.gate reach a
// sink under each channel's id.
TEST_F(BusnetValdockTest, SimulatedValuesReachASink) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  ASSERT_EQ(S_OK, DataSharePublisher::Connect("Busnet|BNET", &publisher, &error, {.home = home_}))
      << error;
  // Must be checked before the move below, which leaves this pointer empty.
  ASSERT_NE(0u, publisher->source_id());
  simulation_->SetPublisher(std::move(publisher));
  auto control = NodrexCtrl::Create(simulation_);
  control->SetEnabled(true);
  control->ShowPropertyWindow("net", "");
  // The interval equals the 50 ms clock step used while waiting, so one step is enough to make
  // this channel due.
  ASSERT_TRUE(control->Edit(0, 1, 0, [](NodrexChannelState& s) { s.interval_ms = 50; }));
  auto ism = GantnerIsmBridge::Create(simulation_);
  ASSERT_TRUE(ism->ShowNetworkWindow("net"));
  auto egate = EGateCtrl::Create(simulation_);
  ASSERT_TRUE(egate->ShowControllerWindow("gate"));
  const std::vector<int32_t> ids = {control->ChanID(0, 1, 0), ism->ChnID(1), egate->ChnID(2)};
  ASSERT_TRUE(sink_.Open(home_));

  // Gives zero for an id that has not arrived yet, which holds the minimum below at zero until all
  // three ids have been received.
  const auto distinct = [](const ReceivedValues& received, int32_t id) {
    const auto values = received.find(id);
    return values == received.end() ? size_t{0} : values->second.size();
  };
  (void)sink_.StepUntil(
      [&](const ReceivedValues& received) {
        size_t least = SIZE_MAX;
        for (const int32_t id : ids) least = std::min(least, distinct(received, id));
        return least >= 5;
      },
      [&] {
        clock_.AdvanceMillis(50);
        simulation_->Poll();
      },
      kDeadline);
  // The result of StepUntil is dropped, so the check per id decides the test and prints in hex
  // which channel fell short.
  const ReceivedValues received = sink_.received();
  for (const int32_t id : ids) EXPECT_GE(distinct(received, id), 5u) << std::hex << id;
}

}  // namespace
}  // namespace mv
