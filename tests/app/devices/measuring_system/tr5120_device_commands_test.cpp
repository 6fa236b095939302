// The measuring system's commands: batches, balancing, outputs, lookups and
// removal.
#include <gtest/gtest.h>

#include "app/document/channel_commands.h"
#include "tests/app/devices/measuring_system/device_fixture.h"

namespace mv::testing {
namespace {

using namespace tr5120;

using Tr5120CommandsTest = DeviceFixture;

// The last argument picks the command: 0 reaches the control as a balance and 1 as a tare, while 2
// and 3 are answered with 0.
TEST_F(Tr5120CommandsTest, BalanceListsEveryChannelAsFourNumbers) {
  auto device = Add();
  RecordingControl& control = ControlOf(*device);
  // Channel codes pack channel and mux as channel * 32 + mux. Code 66 is channel 2, mux 2 and code
  // 3 is channel 0, mux 3, so with port 0 and address 1 the text reads 0,1,2,2 and then 0,1,0,3.
  device->BalanceChannels({0, 0}, {1, 1}, {66, 3}, 0);
  EXPECT_EQ("0,1,2,2,0,1,0,3", control.LastText(kBalanceChannels));
  // The control's count comes back: channels 2 and 3 of the analog module.
  EXPECT_EQ(2, device->BalanceChannels({0, 0}, {1, 1}, {64, 96}, 0));
  device->BalanceChannels({0}, {1}, {3}, 1);
  EXPECT_EQ("0,1,0,3", control.LastText(kTareChannels));
  // The count is taken before the two refused calls. If it is unchanged afterwards, they were
  // turned away in the device and never got to the control.
  const size_t calls = control.calls.size();
  EXPECT_EQ(0, device->BalanceChannels({0}, {1}, {3}, 3));
  EXPECT_EQ(0, device->BalanceChannels({0}, {1}, {3}, 2));
  EXPECT_EQ(calls, control.calls.size());
  EXPECT_EQ(0, device->CentralBalance(1));
  EXPECT_GT(device->CentralBalance(0), 0);
}

TEST_F(Tr5120CommandsTest, NestedBatchesReachTheControlOnce) {
  auto device = Add();
  Tr5120Ctrl& control = ControlOf(*device).inner();
  // Two opens and two closes on the same device must reach the control as a single pair, so the
  // device has to count the depth itself.
  device->SetLocalParam();
  device->SetLocalParam();
  device->SendAllParam();
  device->SendAllParam();
  EXPECT_EQ(1, control.local_param_calls());
  EXPECT_EQ(1, control.send_all_calls());
  // Two channels of one system edited in the grid: one batch.
  auto a = ChannelOf(*device, {0, 1, 0, 0});
  auto b = ChannelOf(*device, {0, 1, 1, 0});
  SetOne(*a, 1100, 2.1f);
  SetOne(*b, 1100, 2.1f);
  a->SendParameters();
  b->SendParameters();
  // Both counters rise from 1 to 2. If each edited channel sent a batch of its own, they would be
  // at 3.
  EXPECT_EQ(2, control.local_param_calls());
  EXPECT_EQ(2, control.send_all_calls());
  // The document's batch over all systems goes to the control directly.
  ChannelCommands(*document_).SetLocalParam();
  // Both calls are counted here, 2 + 2 = 4, because this path does not pass through the device's
  // nesting.
  ChannelCommands(*document_).SetLocalParam();
  EXPECT_EQ(4, control.local_param_calls());
}

TEST_F(Tr5120CommandsTest, ChannelNumbersSplitAndJoin) {
  int16_t channel = 0, mux = 0;
  // 66 = 2 * 32 + 2. MakeChannel must undo the split exactly, since descriptions, in-use changes
  // and balancing all address channels by this code.
  MeasuringSystemDevice::SplitChannel(66, &channel, &mux);
  EXPECT_EQ(2, channel);
  EXPECT_EQ(2, mux);
  EXPECT_EQ(66, MeasuringSystemDevice::MakeChannel(2, 2));
}

TEST_F(Tr5120CommandsTest, OnlyOutputsInUseAreWritable) {
  auto device = Add();
  // Both channels sit on the module at port 0, address 3: channel 1 is an output and channel 0 an
  // input.
  const int32_t output = device->calls().I4(kDatashareAddress, {0, 3, 1, 2});
  const int32_t input = device->calls().I4(kDatashareAddress, {0, 3, 0, 2});
  EXPECT_TRUE(device->IsChannelWritable(output));
  EXPECT_FALSE(device->IsChannelWritable(input));
  EXPECT_FALSE(device->IsChannelWritable(12345));
  device->SetChannelOutput(output, 1);
  EXPECT_EQ(1.0f, device->calls().R4(kValue, {0, 3, 1, 2}));
  EXPECT_TRUE(document_->GetChannelByID(output) != nullptr);
  // The ID stays the same, but an output taken out of use must stop being writable.
  device->ChannelInUseEx(0, 3, 1 * 32 + 2, false);
  EXPECT_FALSE(device->IsChannelWritable(output));
}

TEST_F(Tr5120CommandsTest, ChannelsAreFoundByExactName) {
  auto device = Add();
  device->SetChannelName(1, 2, 1, 3, "Beam");
  device->SetChannelName(0, 2, 0, 1, "Beam");
  const int32_t first = device->calls().I4(kDatashareAddress, {0, 2, 0, 1});
  // Two channels carry the name. The one on port 0 is returned although it was named last, so the
  // order of naming does not decide.
  EXPECT_EQ(first, device->GetChannelByName("Beam"));
  EXPECT_EQ(-1, device->GetChannelByName("beam"));
  // A channel shown under its default name is not found by it.
  EXPECT_EQ(-1, device->GetChannelByName("Channel_A1.1"));
  EXPECT_EQ(first, document_->GetChannelByName("Beam"));
}

TEST_F(Tr5120CommandsTest, RemovingAModuleDeletesExactlyItsChannels) {
  auto device = Add();
  std::vector<int32_t> before;
  device->GetAllChannelIDs(&before);
  const int32_t total = device->TotalChannelCount();
  ASSERT_EQ(static_cast<int32_t>(before.size()), total);
  // This channel is on another module, and its lookup must still work after the removal.
  const auto kept = device->calls().I4(kDatashareAddress, {0, 1, 0, 0});
  ASSERT_NE(nullptr, document_->GetChannelByID(kept));

  document_->KillDevice(6, 0, 259);  // port 1, address 3: four channels
  EXPECT_EQ(total - 4, device->TotalChannelCount());
  EXPECT_FALSE(device->calls().ModuleBool(kModulePresent, 1, 3));
  EXPECT_TRUE(device->calls().ModuleBool(kModulePresent, 1, 2));
  EXPECT_NE(nullptr, document_->GetChannelByID(kept));
}

TEST_F(Tr5120CommandsTest, KillMeDeletesTheChannelsAndReleasesTheControl) {
  auto device = Add();
  const int32_t id = device->calls().I4(kDatashareAddress, {0, 1, 0, 0});
  ASSERT_NE(nullptr, document_->GetChannelByID(id));
  // Fetched before the removal, because the device gives no control afterwards.
  RecordingControl& control = ControlOf(*device);
  // An address of -1 removes the whole system instead of one module.
  document_->KillDevice(6, 0, -1);
  EXPECT_EQ(nullptr, document_->TR5120s(0));
  EXPECT_EQ(nullptr, device->TR5120Control());
  EXPECT_FALSE(control.inner().Config().channels.at({0, 1, 0, 0}).in_use);
  EXPECT_EQ("", device->ChannelNameEx(0, 1, 0, 0));

  // A system without channels deletes nothing.
  auto empty = Make();
  document_->SetTR5120s(1, empty);
  RecordingControl& bare = ControlOf(*empty);
  const size_t calls = bare.calls.size();
  document_->KillDevice(6, 1, -1);
  EXPECT_EQ(calls + 1, bare.calls.size());  // only the channel list was read
  EXPECT_TRUE(host_.messages.empty());
}

}  // namespace
}  // namespace mv::testing
