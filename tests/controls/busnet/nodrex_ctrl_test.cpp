/*
 * Exercises NodrexCtrl on a simulated bus: editing channels, publishing, id allocation, settings
 * text, binary control data and the dispatch table. The fixture gives the simulation its publisher
 * first, then creates and enables the control; values flow when the clock is advanced and Poll is
 * called. Channels are addressed by port, node and channel, all counted from zero, while published
 * data is found by the id from ChanID. The last test works on BusnetSimulation alone, because that
 * is where networks get the id bases that keep them apart.
 */
#include "controls/busnet/nodrex_ctrl.h"

#include <gtest/gtest.h>

#include <set>

#include "recording_publisher.h"

namespace mv::testing {
namespace {

class NodrexCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simulation->SetPublisher(publisher);
    control = NodrexCtrl::Create(simulation);
    control->SetEnabled(true);
  }

  // The simulation is constructed with the clock and therefore has to be declared after it.
  ManualClock clock;
  std::shared_ptr<BusnetSimulation> simulation = std::make_shared<BusnetSimulation>(clock);
  std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
  std::shared_ptr<NodrexCtrl> control;
};

TEST_F(NodrexCtrlTest, ActiveChannelsPublishMovingValuesEveryInterval) {
  control->ShowPropertyWindow("net", "");  // scans the simulated nodes
  // Matches the 100 ms clock step below, so the channel becomes due again at every step.
  ASSERT_TRUE(control->Edit(0, 1, 0, [](NodrexChannelState& s) { s.interval_ms = 100; }));
  ASSERT_TRUE(control->Edit(0, 1, 1, [](NodrexChannelState& s) { s.active = false; }));
  const int32_t fast = control->ChanID(0, 1, 0);
  const int32_t idle = control->ChanID(0, 1, 1);
  // Masks off the lower 16 bits. The top byte 0x0B is the one in RecordingPublisher::source_id().
  EXPECT_EQ(0x0B100000, fast & 0xFFFF0000);
  EXPECT_EQ("", control->State(0, 1, 0).units_tx);  // a scanned channel has no stray unit
  // One poll before time moves and twenty after it give 21 chances to publish, of which at least
  // 20 must yield a value.
  simulation->Poll();
  for (int i = 0; i < 20; ++i) {
    clock.AdvanceMillis(100);
    simulation->Poll();
  }
  const std::vector<double> values = publisher->ValuesOf(fast);
  EXPECT_GE(values.size(), 20u);
  EXPECT_GT(std::set<double>(values.begin(), values.end()).size(), 10u);
  EXPECT_TRUE(publisher->ValuesOf(idle).empty());
  // The scan finds ten channels, the count ControlDataRefusesTamperedBytes also expects; the
  // inactive one is not registered, which leaves nine.
  EXPECT_EQ(9u, publisher->channels.size());
  control->SetInUse(0, 1, 0, false);
  simulation->Poll();
  // The recorder drops an entry in RemoveChannel alone, so its absence proves that the simulation
  // withdrew the channel.
  EXPECT_EQ(0u, publisher->channels.count(fast));
}

TEST_F(NodrexCtrlTest, IdsOfAnotherNetworkAreNotFound) {
  auto other = NodrexCtrl::Create(simulation);
  // FindChannel skips channels that are not in use, so both networks mark the same address before
  // the lookup. ChanID answers for an unused channel as well, as the last check shows.
  ASSERT_TRUE(control->Edit(0, 1, 2, [](NodrexChannelState& s) { s.in_use = true; }));
  ASSERT_TRUE(other->Edit(0, 1, 2, [](NodrexChannelState& s) { s.in_use = true; }));
  EXPECT_NE(control->ChanID(0, 1, 2), other->ChanID(0, 1, 2));
  int16_t p = 0, n = 0, c = 0;
  EXPECT_TRUE(control->FindChannel(control->ChanID(0, 1, 2), &p, &n, &c));
  EXPECT_FALSE(control->FindChannel(other->ChanID(0, 1, 2), &p, &n, &c));
  EXPECT_FALSE(control->FindChannel(control->ChanID(0, 1, 3), &p, &n, &c));  // not in use
}

TEST_F(NodrexCtrlTest, AnEndedNetworkGivesItsIdsBackAndLiveOnesNeverShare) {
  std::vector<std::shared_ptr<NodrexCtrl>> live;
  // Eighty networks are created here, but at most six exist at one time: control, passing and up
  // to four in live before the oldest is erased. Bases given back by ended networks can thus be
  // handed out again while others are still held.
  for (int i = 0; i < 40; ++i) {
    auto passing = NodrexCtrl::Create(simulation);  // made and dropped
    live.push_back(NodrexCtrl::Create(simulation));
    if (live.size() > 3) live.erase(live.begin());
    // The fixture's own control is counted too, hence the plus one: three networks in live must
    // give four different ids.
    std::set<int32_t> now = {control->ChanID(0, 0, 0)};
    for (const auto& network : live) now.insert(network->ChanID(0, 0, 0));
    ASSERT_EQ(live.size() + 1, now.size()) << i;
  }
}

TEST_F(NodrexCtrlTest, SettingsTextRoundTripsAndRefusesOutOfRange) {
  ASSERT_TRUE(control->Edit(0, 0, 1, [](NodrexChannelState& s) {
    s.name = "x";
    s.gain = 2;
    s.kfac = 2.15f;
  }));
  const std::string text = control->SettingsText(0, 0, 1);
  // Written to another port, node and channel than it was read from, so the text must not depend
  // on its address.
  ASSERT_EQ(S_OK, control->SetSettingsText(1, 2, 3, text));
  EXPECT_EQ("x", control->State(1, 2, 3).name);
  EXPECT_EQ(2, control->State(1, 2, 3).gain);
  EXPECT_FLOAT_EQ(2.15f, control->State(1, 2, 3).kfac);
  // The gain of 500 is refused, and the following check sees the earlier gain of 2 still in place.
  EXPECT_EQ(E_INVALIDARG, control->SetSettingsText(1, 2, 3, "Gain = 500\r\n"));
  EXPECT_EQ(2, control->State(1, 2, 3).gain);
}

TEST_F(NodrexCtrlTest, ControlDataRefusesTamperedBytes) {
  control->ShowPropertyWindow("net", "");
  const std::vector<uint8_t> bytes = control->GetControlData();
  auto other = NodrexCtrl::Create(simulation);
  // Cuts the data to nothing, to ten bytes and to one byte short of the whole.
  for (size_t cut : {size_t{0}, size_t{10}, bytes.size() - 1}) {
    EXPECT_FALSE(SUCCEEDED(other->SetControlData({bytes.begin(), bytes.begin() + cut}))) << cut;
  }
  std::vector<uint8_t> flipped = bytes;
  // Flips a single bit in the middle. The length stays correct, so a length check alone would not
  // notice the change.
  flipped[flipped.size() / 2] ^= 0x40;
  EXPECT_FALSE(SUCCEEDED(other->SetControlData(flipped)));
  // Four refused attempts must leave no channel behind, and the same object must then load the
  // intact bytes.
  EXPECT_EQ(0, other->ChannelCount());
  ASSERT_EQ(S_OK, other->SetControlData(bytes));
  EXPECT_EQ(10, other->ChannelCount());
}

TEST_F(NodrexCtrlTest, DispatchSurfaceReadsAndChecksArguments) {
  ArgumentList none;
  EXPECT_EQ(Variant(int16_t{2}), control->Invoke(33, none).value);
  // The first three arguments are port, node and channel; the fourth is the value, which turns the
  // call into a write. State confirms that 250 arrived at 0, 1, 2.
  ArgumentList write = {{Variant(int16_t{0})}, {Variant(int16_t{1})}, {Variant(int16_t{2})},
                        {Variant(int32_t{250})}};
  EXPECT_EQ(S_OK, control->Invoke(1024, write).hr);
  EXPECT_EQ(250, control->State(0, 1, 2).interval_ms);
  // Without a value the call is a read, and the port is checked there as well.
  ArgumentList outside = {{Variant(int16_t{9})}, {Variant(int16_t{1})}, {Variant(int16_t{2})}};
  EXPECT_EQ(E_INVALIDARG, control->Invoke(1024, outside).hr);
  // The arguments marked true are passed by reference and take the address that was found.
  ArgumentList find = {{Variant(control->ChanID(0, 1, 2))}, {Variant(int16_t{0}), true},
                       {Variant(int16_t{0}), true}, {Variant(int16_t{0}), true}};
  EXPECT_EQ(Variant(false), control->Invoke(49, find).value);  // not in use yet
  control->SetTrip(0, 1, 2, 3, NodrexTrip{2, 1.5f, 0.5f, "low"});
  // Four arguments select the trip and four by-reference ones receive its fields in the order of
  // NodrexTrip, so index 4 gets the 2 and index 7 the text.
  ArgumentList trip = {{Variant(int16_t{0})}, {Variant(int16_t{1})}, {Variant(int16_t{2})},
                       {Variant(int16_t{3})}, {Variant(int16_t{0}), true},
                       {Variant(0.0f), true}, {Variant(0.0f), true}, {Variant(""), true}};
  ASSERT_EQ(S_OK, control->Invoke(48, trip).hr);
  EXPECT_EQ(Variant(int16_t{2}), trip[4].value);
  EXPECT_EQ(Variant("low"), trip[7].value);
  // The fourth argument asks for a write, which this member does not accept. The exact error code
  // is left open.
  ArgumentList read_only = {{Variant(int16_t{0})}, {Variant(int16_t{1})}, {Variant(int16_t{2})},
                            {Variant(int16_t{5})}};
  EXPECT_NE(S_OK, control->Invoke(1016, read_only).hr);
  DispId id = 0;
  EXPECT_EQ(S_OK, control->GetIdOfName("TareUseEx", &id));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, control->Invoke(9999, none).hr);
}

TEST_F(NodrexCtrlTest, ChanIdThroughTheDispatchTableAnswersInsideTheNetworkOnly) {
  const int16_t ports = control->PortCount();
  const int16_t nodes = control->NodesPerPort();
  const int16_t channels = control->ChannelsPerNode();
  struct Case {
    int16_t p, n, c;
    bool inside;
  };
  // Tests both edges of every axis: the last index is inside, while -1 and the count itself are
  // outside. The casts are needed because subtracting from an int16_t yields an int, which braces
  // do not narrow silently.
  const Case cases[] = {
      {0, 0, 0, true},
      {0, 1, 2, true},
      {static_cast<int16_t>(ports - 1), static_cast<int16_t>(nodes - 1),
       static_cast<int16_t>(channels - 1), true},
      {-1, 0, 0, false},
      {ports, 0, 0, false},
      {0, -1, 0, false},
      {0, nodes, 0, false},
      {0, 0, -1, false},
      {0, 0, channels, false},
  };
  constexpr DispId kChanId = 63;
  for (const Case& c : cases) {
    ArgumentList args = {{Variant(c.p)}, {Variant(c.n)}, {Variant(c.c)}};
    const InvokeResult r = control->Invoke(kChanId, args);
    if (c.inside) {
      EXPECT_EQ(S_OK, r.hr) << c.p << "," << c.n << "," << c.c;
      EXPECT_EQ(Variant(control->ChanID(c.p, c.n, c.c)), r.value);
      // Rules out -1 separately, since two equal error values would pass the comparison above.
      EXPECT_NE(Variant(int32_t{-1}), r.value);
    } else {
      EXPECT_EQ(E_INVALIDARG, r.hr) << c.p << "," << c.n << "," << c.c;
    }
  }
  ArgumentList too_few = {{Variant(int16_t{0})}, {Variant(int16_t{0})}};
  EXPECT_NE(S_OK, control->Invoke(kChanId, too_few).hr);
}

// Holds one base, releases the other in several wrong ways and then takes fifteen more. If a
// faulty release freed a base that is in use, or put one on offer twice, an insert into the set of
// live bases would fail.
TEST(BusnetSimulationTest, ReleasingABaseNotHeldOrTwiceNeverLetsTwoLiveDevicesShareOne) {
  ManualClock clock;
  BusnetSimulation simulation(clock);
  const int32_t first = simulation.NextIdBase(BusnetKind::kNodrex);
  const int32_t second = simulation.NextIdBase(BusnetKind::kNodrex);
  ASSERT_NE(first, second);
  simulation.ReleaseIdBase(second);
  simulation.ReleaseIdBase(second);  // twice
  // Setting bits 16 to 18 leaves the higher bits alone, so the number still looks like a base of
  // the same kind.
  simulation.ReleaseIdBase(static_cast<int32_t>(static_cast<uint32_t>(second) | (7u << 16)));
  simulation.ReleaseIdBase(
      static_cast<int32_t>(static_cast<uint32_t>(BusnetKind::kIsm) << 20));  // never handed out
  std::set<int32_t> live = {first};
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(live.insert(simulation.NextIdBase(BusnetKind::kNodrex)).second) << i;
  }
  // The one held from the start plus fifteen new ones. Sixteen is also what the four bits from 16
  // to 19 can tell apart, below the kind that starts at bit 20.
  EXPECT_EQ(16u, live.size());
}

}  // namespace
}  // namespace mv::testing
