// The channel table over the measuring-system family's own device on its
// simulated bus.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/views/tree_settings/settings_tree_document.h"
#include "tests/app/devices/measuring_system/device_fixture.h"
#include "tests/app/views/display/serverless_channel_table.h"

namespace mv::testing {
namespace {

using ChannelTableMeasuringSystemTest = DeviceFixture;

TEST_F(ChannelTableMeasuringSystemTest, RowsShowTheModulesConnectionsAndSlots) {
  auto device = Add();
  ServerlessChannelTable table(document_.get(), &clock_);
  const MemoryChannelGrid& grid = table.grid;
  ChannelTableView& view = table.view;

  EXPECT_EQ(grid.RowCount(), device->TotalChannelCount());
  const int32_t id = device->calls().I4(tr5120::kDatashareAddress, {0, 1, 2, 0});
  const int32_t row = view.FindRow(id);
  ASSERT_GT(row, 0);
  EXPECT_EQ(grid.CellText(row, kColName), "Channel_A1.3");
  EXPECT_EQ(grid.CellText(row, kColDevice), device->DeviceCardName(0, 1, 2, 0));
  EXPECT_EQ(grid.CellText(row, kColChannel), device->ChannelConnection(0, 1, 2, 0));
  EXPECT_EQ(grid.CellText(row, kColSlot), std::to_string(device->CardSlotNumber(0, 1)));
  EXPECT_EQ(grid.CellItemData(row, kColSlot), device->CardSlotNumber(0, 1));
  // The system's text for the channel's input type, which the channel object lacks.
  EXPECT_NE(device->InputTypeName(0, 1, 2, 0), "?");
  EXPECT_EQ(grid.CellText(row, kColType), device->InputTypeName(0, 1, 2, 0));
}

TEST_F(ChannelTableMeasuringSystemTest, DigitalChannelsShowTheirInputType) {
  auto device = Add();
  ServerlessChannelTable table(document_.get(), &clock_);
  const MemoryChannelGrid& grid = table.grid;
  ChannelTableView& view = table.view;

  // The digital module at A3: channel 1 an output, the others inputs.
  const struct {
    int16_t channel;
    const char* type;
  } rows[] = {{0, "Dig. Input"}, {1, "Dig. Output"}, {2, "Dig. Input"}};
  for (const auto& r : rows) {
    const int32_t row = view.FindRow(device->calls().I4(tr5120::kDatashareAddress, {0, 3, r.channel, 0}));
    ASSERT_GT(row, 0) << r.channel;
    EXPECT_EQ(grid.CellText(row, kColType), r.type) << r.channel;
  }
}

TEST_F(ChannelTableMeasuringSystemTest, TreeNamesModulesByTheirTextAndSerial) {
  auto device = Add();
  device->SetName("Bench");
  SettingsTreeDocument tree(document_.get(), "Tessavo 7400");
  const DeviceTreeSnapshot snapshot = tree.Snapshot();
  ASSERT_EQ(snapshot.devices.size(), 2u);  // the system and the virtual channels
  std::map<int32_t, std::string> texts;
  for (const ViewModule& module : snapshot.devices[0].modules) texts[module.number] = module.text;
  EXPECT_EQ(texts[1], "AI 2604 (A1, SB1234)");  // the module's own text
  EXPECT_EQ(texts[3], "Addr. A3 (SN77)");       // none: the address and serial
  EXPECT_EQ(texts[2], "Addr. A2 (SN0)");        // a module that tells no serial
}

}  // namespace
}  // namespace mv::testing
