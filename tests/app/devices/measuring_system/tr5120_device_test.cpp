// The measuring-system device: names, display texts, status lines,
// descriptions and the control's events.
#include <gtest/gtest.h>

#include "tests/app/devices/measuring_system/device_fixture.h"

namespace mv::testing {
namespace {

using namespace tr5120;

using Tr5120DeviceTest = DeviceFixture;

// An empty name is not an error but brings the display name back. Blanks become underscores.
TEST_F(Tr5120DeviceTest, NameFallsBackToTheDisplayNameAndIsMadeValid) {
  auto device = Make();
  EXPECT_EQ("Corvalo 2600", device->Name());
  device->SetName("My sys");
  EXPECT_EQ("My_sys", device->Name());
  device->SetName("");
  EXPECT_EQ("Corvalo 2600", device->Name());
}

TEST_F(Tr5120DeviceTest, ChannelNamesConnectionsAndModuleKinds) {
  auto device = Add();
  struct Row {
    ChannelAt at;
    const char* name;
    const char* connection;
    const char* card;
  };
  // The port gives the letter and the address is shown as it is, while channel and mux count from
  // one. Port 0, address 2, channel 2, mux 1 is therefore A2.3.2. The mux part is left out for
  // channels without sub-channels, and the connection is the same text without the module.
  const Row rows[] = {
      {{0, 1, 2, 0}, "Channel_A1.3", "3", "Cor_1 (DC)"},     // analog 0x21
      {{0, 1, 3, 0}, "Channel_A1.4", "4", "Cor_1 (S/G)"},    // its upper type
      {{0, 2, 2, 1}, "Channel_A2.3.2", "3.2", "Cor_1 (Mux S/G)"},  // multiplexer
      {{0, 3, 0, 3}, "Channel_A3.1.4", "1.4", "Cor_1 (DI)"},  // digital inputs
      {{0, 3, 1, 0}, "Channel_A3.2.1", "2.1", "Cor_1 (DO)"},  // digital outputs
      {{0, 3, 2, 0}, "Channel_A3.3", "3", "Cor_1 (DI)"},
      {{1, 0, 0, 0}, "Channel_B0.1", "1", "Cor_1 (S/G)"},     // analog 0x32
      {{1, 0, 3, 0}, "Channel_B0.4", "4", "Cor_1 (LVDT)"},
      {{1, 3, 1, 0}, "Channel_B3.2", "2", "Cor_1 ()"},        // code 96 has no kind
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The members bind in the order port, address, channel, mux.
    const auto& [p, a, c, m] = r.at;
    EXPECT_EQ(r.name, device->ChannelNameEx(p, a, c, m));
    EXPECT_EQ(r.connection, device->ChannelConnection(p, a, c, m));
    EXPECT_EQ(r.card, device->DeviceCardName(p, a, c, m));
  }
  device->SetChannelName(0, 1, 2, 0, "Force");
  EXPECT_EQ("Force", device->ChannelNameEx(0, 1, 2, 0));
  // Code 64 is channel 2, mux 0. Once it is out of use, even the name set above is no longer
  // given, and the other texts turn into question marks.
  device->ChannelInUseEx(0, 1, 2 * 32, false);
  EXPECT_EQ("", device->ChannelNameEx(0, 1, 2, 0));
  EXPECT_EQ("?", device->ChannelConnection(0, 1, 2, 0));
  EXPECT_EQ("?", device->InputTypeName(0, 1, 2, 0));
  EXPECT_EQ(0, device->MeasIntervalEx(0, 1, 2 * 32));
}

TEST_F(Tr5120DeviceTest, InputTypeTextsFollowTheStringTable) {
  auto device = Add();
  // Several codes share a text, such as 5 and 18. Codes without an entry, such as 0 and 99, give a
  // dash.
  const struct {
    int16_t code;
    const char* text;
  } rows[] = {{0, "-"}, {5, "S/G full br."}, {18, "S/G full br."}, {50, "Transd. full br."},
              {19, "Resistance"}, {99, "-"}, {21, "LVDT half br."}, {22, "Dig. Input"},
              {23, "Dig. Output"}};
  const ChannelAt at{0, 1, 0, 0};
  for (const auto& row : rows) {
    // Written straight to the control, so the device has to read the type anew on each query.
    ASSERT_EQ(S_OK, device->calls().Put(kMeasType, at, Variant(row.code)));
    EXPECT_EQ(row.text, device->InputTypeName(0, 1, 0, 0)) << row.code;
    // The code comes back unchanged even where the text is only a dash.
    EXPECT_EQ(row.code, device->MeasurementTypeEx(0, 1, 0));
  }
}

TEST_F(Tr5120DeviceTest, StatusChangesWriteOneLinePerChange) {
  auto device = Add();
  RecordingControl& control = ControlOf(*device);
  // Five events give four lines. The repeated 1 adds nothing, 13 reports the lost synchronization,
  // and the 1 after it reads 'Synchronization OK' instead of 'OK' because the loss was remembered.
  for (int32_t status : {1, 1, 13, 1, 6}) {
    control.Fire(kEventCommStatusChanges, {{Variant(status), false}});
  }
  EXPECT_EQ((std::vector<std::string>{"Status 'OK' on 'Cor_1'",
                                      "Status 'Synchronization lost' on 'Cor_1'",
                                      "Status 'Synchronization OK' on 'Cor_1'",
                                      "Status 'DISCONNECT' on 'Cor_1'"}),
            host_.log);
  // The display is refreshed on each event, also on the repeated one that writes no line.
  EXPECT_EQ(5, host_.connection_refreshes);
  EXPECT_EQ(0, device->nConnectStatus);
  // 13 moved the state to missing values and lost the synchronisation.
  control.Fire(kEventCommStatusChanges, {{Variant(int32_t{13}), false}});
  EXPECT_EQ(1, device->nConnectStatus);
  // Called through the base class, because the connection tree knows the device only by that type.
  EXPECT_EQ(1, static_cast<const AdapterDevice&>(*device).ConnectState()) << "as the tree shows it";
  EXPECT_TRUE(device->bSyncLost);
  // Each of these codes means disconnected. The state is set to 2 before each event, so a code
  // that was ignored would be noticed.
  for (int32_t status : {0, 2, 3, 4, 6, 7}) {
    device->nConnectStatus = 2;
    device->bSyncLost = false;
    control.Fire(kEventCommStatusChanges, {{Variant(status), false}});
    EXPECT_EQ(0, device->nConnectStatus) << status;
  }
}

TEST_F(Tr5120DeviceTest, TheSimulatedSystemReportsItsConnection) {
  auto device = Add();
  // The simulated bus delivers its events from Poll, so neither the connection nor the later
  // unplugging is seen by the device before the next call.
  bus_->Poll();
  EXPECT_EQ(2, device->nConnectStatus);
  ASSERT_EQ(S_OK, bus_->SetPlugged(1, false));
  bus_->Poll();
  EXPECT_EQ(0, device->nConnectStatus);
  EXPECT_EQ("Status 'DISCONNECT' on 'Cor_1'", host_.log.back());
}

TEST_F(Tr5120DeviceTest, DescriptionsAreSentOnceAndOnlyWhenTheyChange) {
  auto device = Add();
  device->SetDescription(0, 1, 0, "");  // no record, nothing to send
  EXPECT_TRUE(server_.descriptions.empty());
  device->SetDescription(0, 1, 0, "left bridge");
  // The same text again is not sent, which leaves one message after two calls.
  device->SetDescription(0, 1, 0, "left bridge");
  ASSERT_EQ(1u, server_.descriptions.size());
  // The server is told the channel's ID, not its port, address and code.
  EXPECT_EQ(device->calls().I4(kDatashareAddress, {0, 1, 0, 0}), server_.descriptions[0].first);
  // Clearing is sent this time, unlike the empty text at the start, because there is a record to
  // remove.
  device->SetDescription(0, 1, 0, "");
  EXPECT_EQ(2u, server_.descriptions.size());
  EXPECT_EQ("", device->Description(0, 1, 0));
  // The channel adapter of channel 2, sub-channel 5 uses number 69.
  auto channel = ChannelOf(*device, {0, 2, 2, 5});
  ASSERT_NE(nullptr, channel);
  channel->SetDescription("mux five");
  EXPECT_EQ("mux five", device->Description(0, 2, 69));
}

TEST_F(Tr5120DeviceTest, ControlEventsReachTheMainWindow) {
  auto device = Add();
  RecordingControl& control = ControlOf(*device);
  // Port, address, channel, mux and the new value, in the order in which the control passes them.
  const ArgumentList at{{Variant(int16_t{0}), false}, {Variant(int16_t{1}), false},
                        {Variant(int16_t{3}), false}, {Variant(int16_t{0}), false},
                        {Variant(1.0f), false}};
  control.Fire(kEventBalanceChanged, at);
  control.Fire(kEventTareChanged, at);
  const int32_t id = device->calls().I4(kDatashareAddress, {0, 1, 3, 0});
  // Balance and tare both end in an update of the same channel, found by its ID.
  EXPECT_EQ((std::vector<int32_t>{id, id}), host_.updated);

  // Adding the system may already have confirmed its modules, so only the difference counts. None
  // of the three texts in the loop may lead to a confirmation, whereas "10" does and is handed
  // back to the control unchanged.
  const int confirmed = control.Count(kConfirmCardLocations);
  for (const char* text : {"1", "01", "0A1"}) {
    control.Fire(kEventCheckCardLocationsComplete, {{Variant(text), false}});
  }
  EXPECT_EQ(confirmed, control.Count(kConfirmCardLocations));
  control.Fire(kEventCheckCardLocationsComplete, {{Variant("10"), false}});
  EXPECT_EQ("10", control.LastText(kConfirmCardLocations));

  // The event only notes that data is waiting. Nothing is fetched until the request is
  // acknowledged.
  control.Fire(kEventNewBufferedDataAvailable);
  EXPECT_TRUE(device->MeasBufferRequestWaiting());
  const int refreshes = host_.refreshes;
  control.Fire(kEventBusScanComplete, {{Variant("x"), false}});
  EXPECT_EQ(refreshes + 1, host_.refreshes);
}

TEST_F(Tr5120DeviceTest, BusOverloadIsShownOrLoggedWhenStartedForAutomation) {
  auto device = Add();
  ControlOf(*device).Fire(kEventBusOverload);
  const std::string text = "The requested measurement speed is too high for this device/interface!";
  EXPECT_EQ((std::vector<std::string>{text}), host_.messages);
  // Started for automation there may be nobody to close a message, so the text goes to the log
  // instead. The message count stays at 1.
  Program().embedded = true;
  ControlOf(*device).Fire(kEventBusOverload);
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ((std::vector<std::string>{text}), host_.log);
}

TEST_F(Tr5120DeviceTest, PropertyWindowsGetTheNameAndTheOtherSystemsDriverNumbers) {
  auto first = Add(0);
  // Slot 2 gives the name Cor_3, but the driver number is 2 because this is the second system to
  // get one. The name follows the slot and the number does not.
  auto second = Add(2);
  EXPECT_EQ(2, second->DriverNumber());
  const ArgumentList window = ControlOf(*second).LastArgs(kShowPropertyPage);
  ASSERT_EQ(2u, window.size());
  EXPECT_EQ(Variant("Cor_3"), window[0].value);
  // The window is told the numbers the other systems hold, here the 1 of the first system, and not
  // its own 2.
  EXPECT_EQ(Variant("!1"), window[1].value);
  // No system is free for a third one: its window counts as cancelled.
  auto third = Make();
  document_->SetTR5120s(1, third);
  // The system has its place in the document, but without a driver its window reports false, as it
  // does after a cancel.
  EXPECT_FALSE(third->ShowPropertyFrame());
  first->ShowChannelProperties("*A3");
  EXPECT_EQ("Cor_1", ControlOf(*first).LastText(kShowPropertyPage));
  EXPECT_EQ(2, first->CardSlotNumber(0, 2));
  first->SetDevicePort(1);
  first->SetDeviceAddress(3);
  first->SetDeviceChannel(2);
  EXPECT_EQ(1, first->DevicePort());
  EXPECT_EQ(3, first->DeviceAddress());
  EXPECT_EQ(2, first->DeviceChannel());
  EXPECT_EQ(2, first->MaxPort());
  EXPECT_EQ(16, first->MaxDevices());
  EXPECT_EQ(first->TotalChannelCount(), first->ChannelCount());
  // Modules are addressed here as port * 256 + address, so this is port 0, address 2.
  EXPECT_EQ(0, first->CardCommState(0 * 256 + 2));
}

}  // namespace
}  // namespace mv::testing
