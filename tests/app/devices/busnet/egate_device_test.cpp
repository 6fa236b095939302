// The e.gate, its host window, its channel adapters and the progress logic.
#include "app/devices/busnet/egate_device.h"

#include <gtest/gtest.h>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/gantner_device.h"
#include "app/devices/busnet/module_channel.h"
#include "app/devices/busnet/retrieve_progress.h"
#include "busnet_test_support.h"
#include "common/edition.h"
#include "common/server_types.h"

namespace mv::testing {
namespace {

class EGateDeviceTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    control = EGateCtrl::Create(simulation_);
    device = clsEGateDevice::Create(control, program_.Services());
  }
  // A failed ASSERT leaves this helper but not the calling test, which then goes on with an empty
  // device.
  void Scan() { ASSERT_TRUE(device->ShowProperties()); }

  std::shared_ptr<EGateCtrl> control;
  std::shared_ptr<clsEGateDevice> device;
};

// The name is derived on each call, so one device serves all rows. The type loses its bracketed
// part: "e.gate (Ethernet)" gives "e.gate", while "(unknown)" leaves nothing and falls back to
// "e.gate/e.xact". A usable location comes before the ident; "UNDEF", "none" and "Undefined" count
// as no location.
TEST_F(EGateDeviceTest, DefaultNameFromTypeLocationAndIdent) {
  struct Case {
    const char* type;
    const char* location;
    const char* ident;
    const char* name;
  } cases[] = {
      {"e.gate (Ethernet)", "UNDEF", "192.168.100.10", "e.gate (192.168.100.10)"},
      {"e.gate (Ethernet)", "none", "", "e.gate"},
      {"e.xact", "Hall 3", "x", "e.xact (Hall 3)"},
      {"", "Undefined", "", "e.gate/e.xact"},
      {"(unknown)", "Roof", "", "e.gate/e.xact (Roof)"},
  };
  for (const Case& c : cases) {
    control->SetControllerType(c.type);
    control->SetLocation(c.location);
    control->SetControllerIdent(c.ident);
    EXPECT_EQ(c.name, device->Name()) << c.type << "/" << c.location;
  }
  // The last row left "Roof" as the location. The edition replaces the type part and the location
  // stays.
  Program().edition = EditionValues(kQlmEdition);
  EXPECT_EQ("QLM-Master (Roof)", device->Name());
  Program().edition = EditionValues(kMainEdition);
  // The name passes through make_unique_name, which turns the space into an underscore. An empty
  // name gives up the own name, and the derived one shows again.
  device->SetName("Gate A");
  EXPECT_EQ("Gate_A", device->Name());
  device->SetName("");
  EXPECT_EQ("e.gate/e.xact (Roof)", device->Name());
  // Neither a control nor a callback is there, and the name must still be available.
  EXPECT_EQ("e.gate/e.xact", clsEGateDevice::Create(nullptr, {})->Name());
}

TEST_F(EGateDeviceTest, StatusTextsAndTheDetachedName) {
  // The second status 1 is no change and is dropped, so four calls leave three log lines and three
  // connection refreshes. After KillMe the window no longer takes the device's name and uses its
  // own substitute; no posted task has to run first.
  device->host_window()->OnStatusChanged(0);
  device->host_window()->OnStatusChanged(1);
  device->host_window()->OnStatusChanged(1);
  device->KillMe();
  device->host_window()->OnStatusChanged(2);
  EXPECT_EQ(program_.log, (std::vector<std::string>{
                              "Status 'DISCONNECT' on 'e.gate (192.168.100.10)'",
                              "Status 'Missing values' on 'e.gate (192.168.100.10)'",
                              "Status 'OK' on 'Test-Controller'"}));
  EXPECT_EQ(3, program_.connections);
}

TEST_F(EGateDeviceTest, UpdateChannelWritesNameDescriptionAndRate) {
  Scan();
  const int32_t id = device->GetChannelByName("Pressure");
  const ChannelPtr channel = device->GetChannelByID(id);
  ASSERT_NE(nullptr, channel);
  const int16_t index = control->ChannelIndex(id);
  BasicChannelStorage record;
  record.SetId(id);
  record.SetName("P1");
  record.SetDescription("inlet");
  record.SetScanInterval(1000);
  // Name, description and rate go to the control together, and the settings are applied once for
  // the three of them. The interval of 1000 ms arrives as 1 Hz.
  device->UpdateChannel(record);
  EXPECT_EQ("P1", control->Channel(index).name);
  EXPECT_EQ("inlet", control->Channel(index).description);
  EXPECT_FLOAT_EQ(1, control->ChnRate(index));
  EXPECT_EQ(1, control->AppliedSettings());
  // An interval of 0 must not be divided by; it is written as rate 0.
  record.SetScanInterval(0);
  device->UpdateChannel(record);
  EXPECT_FLOAT_EQ(0, control->ChnRate(index));
  // No channel has this id, so the call changes nothing and the counter stays at 2.
  record.SetId(id + 100);
  device->UpdateChannel(record);
  EXPECT_EQ(2, control->AppliedSettings());
}

TEST_F(EGateDeviceTest, ChannelRateRules) {
  Scan();
  const int32_t id = device->GetChannelByName("Flow");
  const ChannelPtr channel = device->GetChannelByID(id);
  const int16_t index = control->ChannelIndex(id);
  // The rate is 1000 divided by the interval in ms: 0.2 gives 5000 Hz and 3 gives 333.33334 Hz.
  // The interval 0.1 does not become 10000 Hz but switches the rate to 0.
  const std::pair<double, float> cases[] = {{1000, 1}, {0.1, 0}, {0.2, 5000}, {3, 333.33334f}};
  for (const auto& [interval, rate] : cases) {
    channel->PutScanInterval(interval);
    EXPECT_FLOAT_EQ(rate, control->ChnRate(index)) << interval;
  }
  // The rate is kept as a float, so the 3 ms set last come back as 1000 / 333.33334, slightly less
  // than 3. Code that compares intervals must allow for this.
  EXPECT_DOUBLE_EQ(2.9999999084472684, channel->ScanInterval());
  (void)control->EditChannel(index, [](ModuleChannel& c) { c.rate_hz = 4; });
  // Edited in the control behind the adapter, which reads the rate afresh: 1000 / 4 is 250 ms. A
  // negative rate reads as interval 0.
  EXPECT_EQ(250, channel->ScanInterval());
  (void)control->EditChannel(index, [](ModuleChannel& c) { c.rate_hz = -2; });
  EXPECT_EQ(0, channel->ScanInterval());
  EXPECT_EQ(kChannelTypeGantner, channel->ChannelType());
  // Names are compared with regard to case, and -1 means not found.
  EXPECT_EQ(-1, device->GetChannelByName("flow"));
}

TEST_F(EGateDeviceTest, BalancingSeveralChannelsAtOnce) {
  Scan();
  const std::vector<int32_t> ids = {device->GetChannelByName("Strain_1"),
                                    device->GetChannelByName("Strain_2")};
  EXPECT_TRUE(device->CanBalanceChannels(ids, 0));
  EXPECT_EQ(2, device->BalanceChannels(ids, 0));
  // The result counts the channels balanced, so the unknown id 12345 is passed over and one
  // remains. CanBalanceChannels is stricter: one unknown id makes the whole answer false.
  EXPECT_EQ(1, device->BalanceChannels({ids[0], 12345}, 1));
  EXPECT_FALSE(device->CanBalanceChannels({ids[0], 12345}, 0));
}

TEST_F(EGateDeviceTest, RecordRoundTrip) {
  Scan();
  control->SetChnRate(2, 50);
  PropertyBag bag;
  ASSERT_EQ(S_OK, device->WriteProperties(&bag));
  // A device without a name of its own writes no Name entry.
  EXPECT_FALSE(bag.Contains("Name"));
  auto copy = clsEGateDevice::Create(EGateCtrl::Create(simulation_), program_.Services());
  ASSERT_EQ(S_OK, copy->ReadProperties(bag));
  // The copy was never scanned; its five channels and the 50 Hz come from the record alone.
  EXPECT_EQ(5, copy->ChannelCount());
  EXPECT_FLOAT_EQ(50, copy->EGateControl()->ChnRate(2));
}

TEST_F(EGateDeviceTest, NewEGateGetsItsPlaceAndTextSettings) {
  BusnetFamily family(simulation_);
  auto egate = family.NewEGate();
  BusnetFamily::PrepareNewEGate(*egate, 5);
  auto* control = dynamic_cast<clsEGateDevice&>(*egate).EGateControl();
  EXPECT_EQ(5, control->DeviceNumber());
  EXPECT_EQ("4", control->TextSetting(0));
  EXPECT_EQ("4", control->TextSetting(1));
  EXPECT_EQ("6", control->TextSetting(2));
  EXPECT_EQ("6", control->TextSetting(3));
}

TEST_F(EGateDeviceTest, ProgressWaitsForEveryDeviceAndShowsTheFirstEGateText) {
  auto second = clsEGateDevice::Create(EGateCtrl::Create(simulation_), program_.Services());
  auto network = clsGantnerDevice::Create(GantnerIsmBridge::Create(simulation_), program_.Services());
  RetrieveProgress progress({device.get(), second.get(), network.get()});
  // The devices start at 0, 1000 and 1600 ms, and the polls follow at 2100, 3050 and 3150 ms. Thus
  // the first e.gate, the second and the network finish one after the other. The order of
  // advancing and polling matters, because each check needs a certain set of devices still
  // reading.
  device->RequestBusscan();
  EXPECT_TRUE(progress.Tick());
  EXPECT_EQ(100, progress.bar());
  EXPECT_EQ("Module 1 of 2", progress.label());
  clock_.AdvanceMillis(1000);
  second->RequestBusscan();
  clock_.AdvanceMillis(600);
  network->RequestBusscan();
  clock_.AdvanceMillis(500);
  simulation_->Poll();  // the first e.gate is done: the second one's text
  EXPECT_TRUE(progress.Tick());
  EXPECT_EQ("Module 2 of 2", progress.label());
  clock_.AdvanceMillis(950);
  simulation_->Poll();  // only the network still reads: the text stays
  EXPECT_TRUE(network->IsGettingConfiguration());
  EXPECT_TRUE(progress.Tick());
  EXPECT_EQ("Module 2 of 2", progress.label());
  // Each Tick adds 100, and this was the third.
  EXPECT_EQ(300, progress.bar());
  clock_.AdvanceMillis(100);
  simulation_->Poll();
  EXPECT_FALSE(progress.Tick());
  // Tick returned false because nothing reads now, but the bar goes on moving. Four ticks made
  // 400, 95 more make 9900, and the next one would reach 10000 and starts again at 0.
  for (int i = 0; i < 95; ++i) (void)progress.Tick();
  EXPECT_EQ(9900, progress.bar());
  (void)progress.Tick();
  EXPECT_EQ(0, progress.bar());
}

TEST(RetrieveProgressTest, ClosesOnTheFirstTickWhenNothingReads) {
  RetrieveProgress progress({});
  EXPECT_FALSE(progress.Tick());
  // The bar has already moved when Tick answers that nothing reads.
  EXPECT_EQ(100, progress.bar());
}

}  // namespace
}  // namespace mv::testing
