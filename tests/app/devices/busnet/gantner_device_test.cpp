// The Gantner module network, its host window and its channel adapters.
#include "app/devices/busnet/gantner_device.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/devices/busnet/module_channel.h"
#include "busnet_test_support.h"
#include "common/edition.h"
#include "common/key_value.h"
#include "common/server_types.h"

namespace mv::testing {
namespace {

class GantnerDeviceTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    control = GantnerIsmBridge::Create(simulation_);
    device = clsGantnerDevice::Create(control, program_.Services());
  }
  // Reads the hardware through the property window of the empty network.
  void Scan() { ASSERT_TRUE(device->ShowProperties()); }

  std::shared_ptr<GantnerIsmBridge> control;
  std::shared_ptr<clsGantnerDevice> device;
};

TEST_F(GantnerDeviceTest, NamesFollowTheEdition) {
  EXPECT_EQ("ISM/e.bloxx Network", device->Name());
  device->SetName("Line 2");
  EXPECT_EQ("Line_2", device->Name());
  device->SetName("");
  EXPECT_EQ("ISM/e.bloxx Network", device->Name());
  // Set after the device was made: the default name is not stored but follows the current edition.
  Program().edition = EditionValues(kQlmEdition);
  EXPECT_EQ("QLM Network", device->Name());
}

TEST_F(GantnerDeviceTest, StatusChangesAreLoggedOnceAndNameTheModuleWhenDetached) {
  device->host_window()->OnStatusChanged(0);
  // The same status again is no change, so it adds neither a log line nor a connection refresh.
  device->host_window()->OnStatusChanged(0);
  EXPECT_EQ(program_.log, std::vector<std::string>{"Status 'DISCONNECT' on 'ISM/e.bloxx Network'"});
  EXPECT_EQ(1, program_.connections);
  device->KillMe();
  // KillMe only posts the detaching. Without this call the window would still hold the device, and
  // the following lines would name the network instead of the module.
  program_.RunPosted();
  EXPECT_EQ(nullptr, device->host_window()->Device());
  device->host_window()->OnStatusChanged(1);
  // Status 0 is logged again because 1 came between: the comparison is with the last status, not
  // with those seen before.
  device->host_window()->OnStatusChanged(0);
  EXPECT_EQ(program_.log.back(), "Status 'DISCONNECT' on 'ISM/e.bloxx Module'");
  EXPECT_EQ(program_.log[1], "Status 'Unknown' on 'ISM/e.bloxx Module'");
}

TEST_F(GantnerDeviceTest, KillMeRemovesModulesAndDetachesAfterPendingEvents) {
  Scan();
  ASSERT_EQ(6, device->ChannelCount());
  // Two steps with different timing: the channels go at once, while the link between window and
  // device is cut by a posted task.
  device->KillMe();
  EXPECT_EQ(0, device->ChannelCount());
  // Still attached until the events waiting now have been handled.
  EXPECT_EQ(device, device->host_window()->Device());
  program_.RunPosted();
  EXPECT_EQ(nullptr, device->host_window()->Device());
}

TEST_F(GantnerDeviceTest, BusScanKeepsTheWindowBusyUntilItEnds) {
  device->RequestBusscan();
  EXPECT_TRUE(device->IsGettingConfiguration());
  // A request during a running scan is ignored. A second "busy" would show as another true in the
  // record and could leave the calls unpaired.
  device->RequestBusscan();
  EXPECT_EQ(program_.busy, std::vector<bool>{true});
  clock_.AdvanceMillis(1000);
  simulation_->Poll();
  // At 1000 ms the scan still runs, at 1600 ms it has ended. The simulation is polled after each
  // advance so that it can report the end to the device.
  EXPECT_TRUE(device->IsGettingConfiguration());
  clock_.AdvanceMillis(600);
  simulation_->Poll();
  EXPECT_FALSE(device->IsGettingConfiguration());
  EXPECT_EQ(program_.busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(6, device->ChannelCount());
  // A lower limit only, since the number of refreshes during a scan is not part of the rule.
  EXPECT_GE(program_.contents, 1);
  EXPECT_EQ(program_.log.back(), "Status 'OK' on 'ISM/e.bloxx Network'");
  EXPECT_EQ(2, device->ConnectState());
}

TEST_F(GantnerDeviceTest, ChannelDescriptionsKeepToTheChannelRange) {
  Scan();
  device->SetChannelDescription(1, "front");
  // The scan gives channels 1 to 6. Index 7 is dropped on writing, and reading outside the range
  // gives an empty text.
  device->SetChannelDescription(7, "none");
  EXPECT_EQ("front", device->ChannelDescription(1));
  EXPECT_EQ("", device->ChannelDescription(0));
  EXPECT_EQ("", device->ChannelDescription(7));
}

TEST_F(GantnerDeviceTest, RecordRoundTripAndOlderDescriptionKeys) {
  Scan();
  device->SetName("Hall");
  control->SetChnInterval(2, 500);
  PropertyBag bag;
  ASSERT_EQ(S_OK, device->WriteProperties(&bag));
  for (const std::string& name : bag.Names()) {
    // rfind with position 0 tests for a prefix. New records must not hold ChnDescr_ entries,
    // although such entries are still read.
    EXPECT_TRUE(name == "Name" || name.rfind("ChnDescr_", 0) != 0) << name;
  }
  // Added by hand to imitate an older record. Number 9 lies beyond the six channels and must not
  // make the reading fail.
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnDescr_2", Variant("from an older file")));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnDescr_9", Variant("beyond the channels")));
  auto copy = clsGantnerDevice::Create(GantnerIsmBridge::Create(simulation_), program_.Services());
  ASSERT_EQ(S_OK, copy->ReadProperties(bag));
  EXPECT_EQ("Hall", copy->Name());
  EXPECT_EQ(6, copy->ChannelCount());
  EXPECT_EQ("from an older file", copy->ChannelDescription(2));
  EXPECT_EQ(500, copy->GantnerControl()->ChnInterval(2));
  std::vector<int32_t> ids, copied;
  device->GetAllChannelIDs(&ids);
  copy->GetAllChannelIDs(&copied);
  // The ids survive saving and loading, so whatever refers to a channel by its id still finds it
  // in the copy.
  EXPECT_EQ(ids, copied);
}

TEST_F(GantnerDeviceTest, ChannelsByNameIdAndCommands) {
  Scan();
  const int32_t force = device->GetChannelByName("Force_1");
  EXPECT_NE(-1, force);
  EXPECT_EQ(-1, device->GetChannelByName("force_1"));
  const ChannelPtr a = device->GetChannelByID(force);
  const ChannelPtr b = device->GetChannelByID(force);
  ASSERT_NE(nullptr, a);
  // Each lookup makes a new adapter, so two pointers to the same channel differ. Compare ids, not
  // pointers.
  EXPECT_NE(a, b);
  EXPECT_EQ(nullptr, device->GetChannelByID(force + 100));
  const int32_t valve = device->GetChannelByName("Valve");
  EXPECT_TRUE(device->IsChannelWritable(valve));
  EXPECT_TRUE(device->SetChannelOutput(valve, 2.5));
  EXPECT_EQ(2.5, control->ChnValue(control->ChannelIndex(valve)));
  // The output channel can be written but neither balanced nor measured; Force_1 can be balanced
  // and measures.
  EXPECT_FALSE(device->CanBalanceChannel(valve, 0));
  EXPECT_TRUE(device->ChannelBalance(force, 0));
  // The adapter was fetched before the balancing and still sees its effect, because it reads the
  // value from the control.
  EXPECT_NEAR(0, a->CurrentValue(), 1e-9);
  EXPECT_TRUE(device->ChannelStopBalance(force, 0));
  EXPECT_TRUE(device->IsChannelMeasuring(force));
  EXPECT_FALSE(device->IsChannelMeasuring(valve));
}

TEST_F(GantnerDeviceTest, WithoutAControlEverythingIsNeutral) {
  // A null control is allowed. Queries give 0, false, null or an empty text, the scan request does
  // nothing, and saving still succeeds.
  auto bare = clsGantnerDevice::Create(nullptr, program_.Services());
  EXPECT_EQ(0, bare->ConnectState());
  EXPECT_EQ(0, bare->ChannelCount());
  EXPECT_FALSE(bare->ShowProperties());
  EXPECT_FALSE(bare->IsGettingConfiguration());
  EXPECT_EQ(nullptr, bare->GetChannelByID(1));
  EXPECT_EQ("", bare->ChannelDescription(1));
  bare->RequestBusscan();
  PropertyBag bag;
  EXPECT_EQ(S_OK, bare->WriteProperties(&bag));
}

TEST_F(GantnerDeviceTest, CancelledWindowsLeaveTheDocumentUnchanged) {
  // The replaced window returns true for "cancelled", and the device turns that into false for its
  // caller. A cancelled window must not mark the document as changed.
  control->SetPropertyWindow(
      [](ModuleNetworkCtrl&, ModuleNetworkCtrl::Window, const std::string&) { return true; });
  EXPECT_FALSE(device->ShowProperties());
  EXPECT_FALSE(device->ShowDeviceProps(1));
  EXPECT_EQ(0, program_.changed);
}

// Starts from a scanned network and holds one adapter for "Force_2". Interval() reads the control
// directly, past the adapter, so that a test can see where a written value ended up.
class IsmChannelTest : public GantnerDeviceTest {
 protected:
  void SetUp() override {
    GantnerDeviceTest::SetUp();
    Scan();
    id = device->GetChannelByName("Force_2");
    channel = device->GetChannelByID(id);
    ASSERT_NE(nullptr, channel);
  }
  int32_t Interval() const { return control->ChnInterval(control->ChannelIndex(id)); }

  int32_t id = 0;
  ChannelPtr channel;
};

TEST_F(IsmChannelTest, IntervalRule) {
  // Values below 10 become 0, and the limit is tested before rounding, as 9.999 shows. Halves go
  // to the even number: 250.5 gives 250 but 251.5 gives 252. NaN ends as 0 too.
  const std::pair<double, int32_t> cases[] = {
      {9.999, 0}, {10, 10}, {10.5, 10}, {250.5, 250}, {251.5, 252}, {std::nan(""), 0}};
  for (const auto& [set, written] : cases) {
    channel->PutScanInterval(set);
    EXPECT_EQ(written, Interval()) << set;
    EXPECT_EQ(written, channel->ScanInterval()) << set;
  }
}

TEST_F(IsmChannelTest, FixedAndControlBackedMembers) {
  EXPECT_EQ(kChannelTypeGantner, channel->ChannelType());
  // The name belongs to the control; setting it here has no effect.
  channel->SetName("x");
  EXPECT_EQ("Force_2", channel->Name());
  for (const std::string& units :
       {channel->Units(), channel->BalanceUnits(), channel->TareUnits()}) {
    EXPECT_EQ("kN", units);
  }
  // These setters can be called without harm but nothing reads back: use stays false and the
  // values stay NoValue.
  channel->SetBalanceUse(true);
  channel->SetTareValue(3);
  EXPECT_FALSE(channel->BalanceUse());
  EXPECT_FALSE(channel->TareUse());
  EXPECT_EQ(NoValue, channel->BalanceValue());
  EXPECT_EQ(NoValue, channel->TareValue());
  EXPECT_EQ(NoValue, channel->PeakValueHigh());
  // Peak values are kept in the adapter itself, high and low apart from each other.
  channel->SetPeakValueHigh(5);
  EXPECT_EQ(5, channel->PeakValueHigh());
  EXPECT_EQ(NoValue, channel->PeakValueLow());
  EXPECT_EQ(nullptr, channel->slot());
  EXPECT_FALSE(channel->PasteSettingsFromClipboard());
  // The description is stored in the device under the channel's index, so it outlives this
  // adapter.
  channel->SetDescription("front");
  EXPECT_EQ("front", device->ChannelDescription(control->ChannelIndex(id)));
}

TEST_F(IsmChannelTest, TwoAdaptersShareTheControlButNotTheirBase) {
  const ChannelPtr other = device->GetChannelByID(id);
  channel->SetPeakValueHigh(7);
  // A peak set through one adapter is lost to the others, while the current value is the same for
  // both as long as the clock stands still.
  EXPECT_EQ(NoValue, other->PeakValueHigh());
  EXPECT_EQ(channel->CurrentValue(), other->CurrentValue());
}

TEST_F(IsmChannelTest, SettingsTextsLoadIntoTheBaseOnly) {
  channel->LoadSettingsFromString(PrepareKeyValueText("Description = \"loaded\"\r\nScanInterval = 500\r\n"),
                                  nullptr);
  // The loaded 500 stays in the base; the control keeps its 100, and the getters that ask the
  // control or the device do not show the loaded texts.
  EXPECT_EQ(100, Interval());
  EXPECT_EQ("", channel->Description());
}

TEST_F(IsmChannelTest, AChannelGoneFallsBackToTheBase) {
  // The adapter outlives its channel. It then answers with neutral values, and what is written to
  // it is lost.
  device->RemoveDevice(1);
  EXPECT_EQ("", channel->Name());
  EXPECT_EQ("-", channel->Units());
  EXPECT_EQ(NoValue, channel->CurrentValue());
  EXPECT_EQ(0, channel->ScanInterval());
  channel->PutScanInterval(100);
  channel->SetDescription("lost");
  EXPECT_EQ("", channel->Description());
  // A new scan brings the channel back under the same id.
  device->RequestBusscan();
  clock_.AdvanceMillis(2000);
  simulation_->Poll();
  // The adapter looks its channel up by id on each call, so the same object works again once the
  // id is back. The 2000 ms exceed the 1600 ms after which a scan has ended.
  EXPECT_EQ("Force_2", channel->Name());
}

}  // namespace
}  // namespace mv::testing
