#include "app/views/tree_settings/settings_tree_document.h"

#include <gtest/gtest.h>

#include "app/views/tree_settings/device_tree_nodes.h"
#include "app/views/tree_settings/tree_selection.h"
#include "tests/app/document/document_fixture.h"

namespace mv {
namespace {

class SettingsTreeDocumentTest : public testing::DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    logger = AddLogger("Rig");
    bus = std::make_shared<testing::FakeBusNetwork>();
    bus->list.name = "Bus";
    bus->list.channels = {Channel(2000, 0, 1, 0, "Strain"), Channel(2001, 0, 1, 1, "Force")};
    document->SetNodrexs(1, bus);
    system = std::make_shared<testing::FakeMeasuringSystem>();
    system->list.name = "System";
    system->list.channels = {Channel(3000, 0, 3, 0, "A"), Channel(3001, 0, 3, 1, "B"),
                             Channel(3002, 1, 3, 0, "C")};
    document->SetTR5120s(0, system);
  }

  std::shared_ptr<testing::FakeLogger> logger;
  std::shared_ptr<testing::FakeBusNetwork> bus;
  std::shared_ptr<testing::FakeMeasuringSystem> system;
};

TEST_F(SettingsTreeDocumentTest, ReadsTheDocumentsDevicesIntoTheTree) {
  SettingsTreeDocument tree(document.get(), "Tessavo 7400");
  const DeviceTreeSnapshot snapshot = tree.Snapshot();
  ASSERT_EQ(snapshot.loggers.size(), 1u);
  EXPECT_EQ(snapshot.loggers[0].name, "Rig");
  EXPECT_EQ(snapshot.loggers[0].card_slots.size(), 13u);
  EXPECT_EQ(snapshot.loggers[0].card_slots[0].card, kCardTX4B);
  EXPECT_EQ(snapshot.loggers[0].card_slots[0].channels.size(), 4u);
  ASSERT_EQ(snapshot.bus_networks.size(), 1u);
  EXPECT_EQ(snapshot.bus_networks[0].index, 1);
  EXPECT_EQ(snapshot.bus_networks[0].channels[1].name, "Force");
  ASSERT_EQ(snapshot.measuring_systems.size(), 1u);
  ASSERT_EQ(snapshot.measuring_systems[0].modules.size(), 2u);
  EXPECT_EQ(snapshot.measuring_systems[0].modules[0].number, 3);
  EXPECT_EQ(snapshot.measuring_systems[0].modules[0].channels.size(), 2u);
  EXPECT_EQ(snapshot.measuring_systems[0].modules[1].number, 259);
  EXPECT_EQ(snapshot.measuring_systems[0].modules[1].text, "Addr. B3 (SN0)");

  std::vector<std::string> keys;
  for (const TreeNode& node : BuildTreeNodes(snapshot)) keys.push_back(node.key);
  for (const char* key : {"Top", "D0", "S0001", "S00013", "D261", "C0012001", "D300", "S3003",
                          "S300259", "C0023002", "D259"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  }

  // The decode meets the document's own lookup.
  const int32_t card_channel = snapshot.loggers[0].card_slots[1].channels[0].id;
  const TreeSelection selected =
      DecodeNodeKey(ChannelKey(0, card_channel), TreeSelection{}, tree);
  EXPECT_EQ(selected.kind, kDeviceKindLogger);
  EXPECT_EQ(selected.device, 0);
  EXPECT_EQ(selected.slot, 2);
  EXPECT_EQ(DecodeNodeKey("D261", TreeSelection{}, tree).kind, kDeviceKindBusNetwork);
  EXPECT_EQ(DecodeNodeKey("D260", TreeSelection{}, tree).kind, kDeviceKindNone);
}

TEST_F(SettingsTreeDocumentTest, CommandsReachTheDocumentAndTheDevices) {
  SettingsTreeDocument tree(document.get(), "Tessavo 7400");
  tree.SetSlotCard(0, 2, kCardTX4V);
  EXPECT_EQ(logger->Slots(2)->card(), kCardTX4V);
  std::string name = "Rig 2";
  tree.DeviceChangeName(kDeviceKindLogger, 0, &name);
  EXPECT_EQ(tree.DeviceName(kDeviceKindLogger, 0), name);
  tree.KillDevice(kDeviceKindBusNetwork, 1, -1);
  EXPECT_EQ(document->Nodrexs(1), nullptr);
  EXPECT_FALSE(tree.DeviceExists(kDeviceKindBusNetwork, 1));
  tree.KillDevice(kDeviceKindMeasuringSystem, 0, 259);
  EXPECT_EQ(system->list.channels.size(), 2u);
  // Members a family leaves at their default body do nothing.
  tree.RunLoggerCommand(0, LoggerCommand::kCentralBalance);
  tree.RunLoggerCommand(9, LoggerCommand::kCentralBalance);
  EXPECT_EQ(tree.LoggerPeakActive(9), 0);
  EXPECT_FALSE(tree.IsCardAllowed(9, kCardTX2B, 1));
}

}  // namespace
}  // namespace mv
