/*
 * Checks the bus-network device, which names a channel by three numbers or by one id made from
 * them. Tests put addresses in use through the control, call the device, and compare either the
 * control's state or the calls kept in program_. Link changes take the other way: the control
 * reports them to the device during Poll(), and the device logs them and refreshes the connection
 * display.
 */
#include "app/devices/busnet/nodrex_device.h"

#include <gtest/gtest.h>

#include "app/devices/busnet/kbus_channel.h"
#include "busnet_test_support.h"
#include "common/server_types.h"

namespace mv::testing {
namespace {

class NodrexDeviceTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    NodrexCtrl::Options options;
    options.channels_per_node = 8;
    control = NodrexCtrl::Create(simulation_, options);
    device = clsNodrexDevice::Create(control, program_.Services());
  }
  // Puts the address in use (and active at 1000 ms).
  void Use(int16_t p, int16_t n, int16_t c) {
    ASSERT_TRUE(control->Edit(p, n, c, [](NodrexChannelState& s) {
      s.in_use = true;
      s.active = true;
    }));
  }

  std::shared_ptr<NodrexCtrl> control;
  std::shared_ptr<clsNodrexDevice> device;
};

TEST_F(NodrexDeviceTest, DefaultNameFollowsLanguageUntilRenamed) {
  EXPECT_EQ("Tenrix Network", device->Name());
  // The default name is chosen on each call from the current language offset, so the existing
  // device changes its name. Once renamed it keeps the own name until an empty one is set.
  Program().lang_offset = 2000;
  EXPECT_EQ("Tenrix-Netzwerk", device->Name());
  Program().lang_offset = 0;
  device->SetName("Hall A");
  EXPECT_EQ("Hall_A", device->Name());
  device->SetName("");
  EXPECT_EQ("Tenrix Network", device->Name());
}

TEST_F(NodrexDeviceTest, ChannelsWithoutOwnNameAreListedByDefaultNameButNotFoundByIt) {
  Use(0, 3, 7);
  Use(1, 0, 0);
  // The first number becomes a letter, 0 giving A and 1 giving B, and the other two follow with a
  // dot between them. An address not in use gives an empty text.
  EXPECT_EQ("Channel_A3.7", device->ChannelNameEx(0, 3, 7));
  EXPECT_EQ("Channel_B0.0", device->ChannelNameEx(1, 0, 0));
  EXPECT_EQ("", device->ChannelNameEx(0, 0, 0));
  // The search compares own names only. A default name shown to the user therefore cannot be used
  // to find the channel.
  EXPECT_EQ(-1, device->GetChannelByName("Channel_A3.7"));
  device->SetChannelName(0, 3, 7, "Left");
  EXPECT_EQ(control->ChanID(0, 3, 7), device->GetChannelByName("Left"));
  EXPECT_EQ(-1, device->GetChannelByName("left"));
  control->SetSelectedPort(0);
  control->SetSelectedNode(3);
  control->SetSelectedChannel(7);
  EXPECT_EQ("Left", device->SelectedChannelName());
}

TEST_F(NodrexDeviceTest, StatusChangesWriteOneLineEach) {
  // The repeated 1 is dropped, so four calls give three lines and three refreshes. The first 5
  // already counts as a change.
  for (const int16_t status : {5, 1, 1, 3}) device->OnCommStatusChanges(status);
  EXPECT_EQ(program_.log, (std::vector<std::string>{
                              "Status 'Missing values' on 'Tenrix Network'",
                              "Status 'OK' on 'Tenrix Network'",
                              "Status 'DISCONNECT' on 'Tenrix Network'"}));
  EXPECT_EQ(3, program_.connections);
  EXPECT_EQ(kNodrexDisconnected, device->nConnectStatus);
}

TEST_F(NodrexDeviceTest, ControlReportsItsLinkOnPoll) {
  simulation_->Poll();
  EXPECT_EQ(kNodrexConnected, device->nConnectStatus);
  EXPECT_EQ(kNodrexConnected, static_cast<const AdapterDevice&>(*device).ConnectState());
  control->SetLinkStatus(5);
  // Two polls with the same link status give one report. With the first "connected" that makes two
  // log lines.
  simulation_->Poll();
  simulation_->Poll();
  EXPECT_EQ(kNodrexMissingValues, device->nConnectStatus);
  EXPECT_EQ(2u, program_.log.size());
}

TEST_F(NodrexDeviceTest, InputTypeAndIntervalOfAddresses) {
  Use(0, 1, 1);
  ASSERT_TRUE(control->Edit(0, 1, 1, [](NodrexChannelState& s) { s.meas_type = 7; }));
  // The dash stands for a channel in use whose type has no name here; the question mark is the
  // answer for an address not in use.
  EXPECT_EQ("-", device->InputTypeName(0, 1, 1));
  ASSERT_TRUE(control->Edit(0, 1, 1, [](NodrexChannelState& s) { s.meas_type = 20; }));
  EXPECT_EQ("Transd. full br.", device->InputTypeName(0, 1, 1));
  EXPECT_EQ("?", device->InputTypeName(0, 2, 2));
  EXPECT_EQ(1000, device->MeasIntervalEx(0, 1, 1));
  ASSERT_TRUE(control->Edit(0, 1, 1, [](NodrexChannelState& s) { s.active = false; }));
  // The interval counts only while the channel is active.
  EXPECT_EQ(0, device->MeasIntervalEx(0, 1, 1));
}

TEST_F(NodrexDeviceTest, DescriptionsTellTheServerOfRealChangesOnly) {
  // A missing description equals an empty one, so this is no change: no entry is made and the
  // server hears nothing.
  device->SetDescription(0, 1, 2, "");
  EXPECT_TRUE(device->Descriptions().empty());
  EXPECT_TRUE(program_.descriptions.empty());
  device->SetDescription(0, 1, 2, "left");
  device->SetDescription(0, 1, 2, "left");
  // Clearing is a real change and is sent as an empty text. The entry itself stays in the map,
  // hence the size of 1 below.
  device->SetDescription(0, 1, 2, "");
  const int32_t id = control->ChanID(0, 1, 2);
  EXPECT_EQ(program_.descriptions,
            (std::vector<std::pair<int32_t, std::string>>{{id, "left"}, {id, ""}}));
  EXPECT_EQ(1u, device->Descriptions().size());
}

TEST_F(NodrexDeviceTest, NestedBatchesSendOnce) {
  // Batches are counted by depth. The first SendAllParam only leaves the inner one, and the second
  // sends, so each SetLocalParam needs its own SendAllParam.
  device->SetLocalParam();
  device->SetLocalParam();
  device->SendAllParam();
  device->SendAllParam();
  EXPECT_EQ(1, control->BatchesSent());
}

TEST_F(NodrexDeviceTest, BalancingReportsEachChannelToTheWindow) {
  Use(0, 1, 0);
  Use(0, 1, 1);
  device->BalanceChannel(0, 1, 1);
  EXPECT_EQ(program_.updated, std::vector<int32_t>{control->ChanID(0, 1, 1)});
  device->CentralBalance();
  // One report came from the single balance, and the central one adds one for each of the two
  // channels in use.
  EXPECT_EQ(3u, program_.updated.size());
  // A balanced channel reads about zero until its signal moves on.
  EXPECT_NEAR(0.0, control->Value(0, 1, 1), 1e-6);
}

TEST_F(NodrexDeviceTest, PropertyFrameScansAnEmptyNetworkAndAnswersCancel) {
  // The network is empty, so opening the window starts a scan, which finds ten channels.
  EXPECT_TRUE(device->ShowPropertyFrame());
  EXPECT_EQ(1, program_.contents);
  EXPECT_EQ(10, device->TotalChannelCount());
  std::vector<int32_t> ids;
  device->GetAllChannelIDs(&ids);
  ASSERT_EQ(10u, ids.size());
  // Ids are listed in address order, the first number changing slowest, from 0, 1, 0 to 1, 0, 1.
  EXPECT_EQ(control->ChanID(0, 1, 0), ids.front());
  EXPECT_EQ(control->ChanID(1, 0, 1), ids.back());
  // This window returns true for "cancelled", which the device passes on as false.
  control->SetPropertyWindow([](NodrexCtrl&, const std::string&, const std::string&) { return true; });
  EXPECT_FALSE(device->ShowPropertyFrame());
  EXPECT_EQ(2, control->OperatingMode());
}

TEST_F(NodrexDeviceTest, ChannelObjectsAreNewAdaptersOfKnownIds) {
  Use(0, 2, 3);
  const int32_t id = control->ChanID(0, 2, 3);
  const ChannelPtr a = device->GetChannelByID(id);
  const ChannelPtr b = device->GetChannelByID(id);
  ASSERT_NE(nullptr, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(id, a->id());
  // An id can be computed for an address not in use, but no channel object is made for it.
  EXPECT_EQ(nullptr, device->GetChannelByID(control->ChanID(0, 2, 4)));
  ChannelLocation at;
  ASSERT_TRUE(device->FindChannel(id, &at));
  // The middle number of the address is returned as "address", the last one as "channel".
  EXPECT_EQ(2, at.address);
  EXPECT_EQ(3, at.channel);
}

}  // namespace
}  // namespace mv::testing
