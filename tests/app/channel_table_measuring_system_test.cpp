// The channel table over the measuring-system family's own device on its
// simulated bus.
#include <gtest/gtest.h>

#include "app/views/display/channel_table_view.h"
#include "app/views/display/memory_channel_grid.h"
#include "tests/app/devices/measuring_system/device_fixture.h"
#include "tests/app/views/display/table_fakes.h"

namespace mv::testing {
namespace {

using ChannelTableMeasuringSystemTest = DeviceFixture;

TEST_F(ChannelTableMeasuringSystemTest, RowsShowTheModulesConnectionsAndSlots) {
  auto device = Add();
  MemoryChannelGrid grid;
  FakeTableHost window;
  ChannelTableServices services;
  services.document = document_.get();
  services.grid = &grid;
  services.host = &window;
  services.clock = &clock_;
  ChannelTableView view(std::move(services));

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

}  // namespace
}  // namespace mv::testing
