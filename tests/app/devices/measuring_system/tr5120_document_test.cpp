// The document's commands reaching a measuring system on the simulated bus:
// balancing a selection, configuring, deleting, buffered data and the
// channel lookups of the document.
#include <gtest/gtest.h>

#include "app/document/channel_commands.h"
#include "tests/app/devices/measuring_system/device_fixture.h"

namespace mv::testing {
namespace {

using namespace tr5120;

using Tr5120DocumentTest = DeviceFixture;

TEST_F(Tr5120DocumentTest, SelectionCommandsReachTheSystem) {
  auto device = Add();
  RecordingControl& control = ControlOf(*device);
  ChannelCommands commands(*document_);
  const int32_t a = device->calls().I4(kDatashareAddress, {0, 1, 2, 0});
  // Mux 3 of channel 0 on the module at address 2. It gives the second group, 0,2,0,3, in the text
  // below.
  const int32_t b = device->calls().I4(kDatashareAddress, {0, 2, 0, 3});
  std::vector<int32_t> selection{a, b};
  commands.ChannelsBalance(selection, 0);
  EXPECT_EQ("0,1,2,0,0,2,0,3", control.LastText(kBalanceChannels));
  // The balance events reach the channel table's update.
  EXPECT_EQ((std::vector<int32_t>{a, b}), host_.updated);

  // Filled again so that this command does not depend on what balancing left in the list.
  selection = {a, b};
  commands.ConfigureChannels(selection);
  ArgumentList window = control.LastArgs(kShowPropertyPage);
  ASSERT_EQ(2u, window.size());
  EXPECT_EQ(Variant("0,1,2,0,0,2,0,3"), window[1].value);
  commands.ConfigureDevice(kDeviceKindMeasuringSystem, 0, 2);  // the module at A2
  EXPECT_EQ(Variant("*A2"), control.LastArgs(kShowPropertyPage)[1].value);

  // Two lookups must give the same object, so that an edit made through one is seen through the
  // other.
  EXPECT_EQ(document_->GetChannelByID(a).get(), document_->GetChannelByID(a).get());
  EXPECT_EQ("Channel_A1.3", document_->GetChannelByID(a)->Name());
  commands.ChannelsDelete(std::vector<int32_t>{a});
  EXPECT_EQ(nullptr, document_->GetChannelByID(a));
  // Deleting takes the channel out of use in the control as well. Otherwise the document could
  // find it there again.
  EXPECT_FALSE(device->calls().Bool(kChannelInUse, {0, 1, 2, 0}));
}

TEST_F(Tr5120DocumentTest, BufferedDataIsRetrievedWhenTheUserSaysSo) {
  auto device = Add();
  // Buffering has to be on before the connection drops, since the data to be fetched later is
  // collected during the gap.
  ASSERT_EQ(S_OK, device->calls().Put(kCycleBuf, {0, 1, 0, 0}, Variant(true)));
  ChannelCommands commands(*document_);
  bus_->Poll();
  ASSERT_EQ(S_OK, bus_->SetPlugged(1, false));
  clock_.AdvanceMillis(3000);
  bus_->Poll();
  // While the system is unplugged there is nothing to fetch yet. The request appears only with the
  // poll after plugging it in again.
  EXPECT_FALSE(commands.HasTR5120MeasBufferRequestWaiting());
  ASSERT_EQ(S_OK, bus_->SetPlugged(1, true));
  bus_->Poll();
  EXPECT_TRUE(commands.HasTR5120MeasBufferRequestWaiting());
  // The answer is passed on to the control as the argument of the retrieval, and the waiting
  // request is cleared.
  commands.AcknowledgeTR5120MeasBuffer(true);
  EXPECT_FALSE(commands.HasTR5120MeasBufferRequestWaiting());
  EXPECT_EQ(1, ControlOf(*device).Count(kRetrieveBufferedData));
  EXPECT_EQ(Variant(true), ControlOf(*device).LastArgs(kRetrieveBufferedData).at(0).value);
}

TEST_F(Tr5120DocumentTest, DocumentListsTheSystemsChannels) {
  auto device = Add();
  std::vector<int32_t> ids;
  document_->GetAllChannelIDs(&ids);
  EXPECT_EQ(static_cast<size_t>(device->TotalChannelCount()) + 1, ids.size());  // and a 0
  // Channel 1 of this module is a digital output; a digital input would not be writable.
  const int32_t output = device->calls().I4(kDatashareAddress, {0, 3, 1, 0});
  ChannelCommands commands(*document_);
  EXPECT_TRUE(commands.IsChannelWritable(output));
  (void)commands.SetChannelOutput(output, 1);  // the document answers false for this kind
  // Read back from the control, because the command's own result does not tell whether the value
  // arrived.
  EXPECT_EQ(1.0f, device->calls().R4(kValue, {0, 3, 1, 0}));
  EXPECT_EQ("1", commands.GetUsedTR5120DriverNumbers(-1));
}

}  // namespace
}  // namespace mv::testing
