/*
 * Checks the adapter that presents a settings document as a device tree. The fixture fills a
 * document with a logger, a bus network and a measuring system; the tests then read snapshots,
 * turn them into node keys with BuildTreeNodes and decode keys back into selections through the
 * same adapter. Other tests ask for menus and central commands by device kind, and send commands
 * to see the document and its devices change. Each Snapshot call is expected to reflect the
 * document as it is at that moment.
 */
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
    // The network sits at index 1 and index 0 stays empty, so the tests can tell a device's index
    // from its position in the snapshot and can probe a gap.
    document->SetNodrexs(1, bus);
    system = std::make_shared<testing::FakeMeasuringSystem>();
    system->list.name = "System";
    // A and B differ from C in the second argument while the third is 3 for all of them; the tree
    // must split them into two modules, number 3 with two channels and number 259 with one.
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
  // The families in the document's order, the virtual-channel group last.
  ASSERT_EQ(snapshot.devices.size(), 4u);
  const ViewDevice& rig = snapshot.devices[0];
  EXPECT_EQ(rig.kind, kDeviceKindLogger);
  EXPECT_EQ(rig.name, "Rig");
  EXPECT_EQ(rig.image, kImageBad);  // not connected
  EXPECT_EQ(rig.modules.size(), 13u);
  EXPECT_EQ(rig.modules[0].channels.size(), 4u);
  const ViewDevice& network = snapshot.devices[1];
  EXPECT_EQ(network.kind, kDeviceKindBusNetwork);
  // The index is the place in the document, while the number goes into the key: index 1 has number
  // 261 and therefore key D261.
  EXPECT_EQ(network.index, 1);
  EXPECT_EQ(network.number, 261);
  EXPECT_EQ(network.image, kImageBad);  // disconnected
  EXPECT_EQ(network.channels[1].name, "Force");
  const ViewDevice& systems = snapshot.devices[2];
  ASSERT_EQ(systems.modules.size(), 2u);
  EXPECT_EQ(systems.modules[0].number, 3);
  EXPECT_EQ(systems.modules[0].channels.size(), 2u);
  EXPECT_EQ(systems.modules[0].image, kImageGood);
  EXPECT_EQ(systems.modules[0].refresh_image, kImageGood);
  EXPECT_EQ(systems.modules[1].number, 259);
  EXPECT_EQ(systems.modules[1].text, "Addr. B3 (SN0)");
  const ViewDevice& group = snapshot.devices[3];
  EXPECT_EQ(group.number, 259);
  EXPECT_EQ(group.name, "Virtual Channels");

  std::vector<std::string> keys;
  for (const TreeNode& node : BuildTreeNodes(snapshot)) keys.push_back(node.key);
  // An S key joins a three-digit device number and the module number, so S00013 is module 13 of
  // device 0 and S300259 is module 259 of device 300. A C key joins the device's position in the
  // snapshot and the channel ID: C0023002 is channel 3002 of the third device, although that
  // system has index 0 in its family.
  for (const char* key : {"Top", "D0", "S0001", "S00013", "D261", "C0012001", "D300", "S3003",
                          "S300259", "C0023002", "D259"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  }

  // The decode meets the document's own lookup.
  const int32_t card_channel = rig.modules[1].channels[0].id;
  const TreeSelection selected =
      DecodeNodeKey(ChannelKey(0, card_channel), TreeSelection{}, tree);
  EXPECT_EQ(selected.kind, kDeviceKindLogger);
  EXPECT_EQ(selected.device, 0);
  EXPECT_EQ(selected.slot, 2);
  EXPECT_EQ(DecodeNodeKey("D261", TreeSelection{}, tree).kind, kDeviceKindBusNetwork);
  // D260 would be the network at index 0, which the document does not have, so a well-formed key
  // still decodes to no device.
  EXPECT_EQ(DecodeNodeKey("D260", TreeSelection{}, tree).kind, kDeviceKindNone);
  EXPECT_EQ(DecodeNodeKey("D259", TreeSelection{}, tree).kind, kDeviceKindVirtualGroup);
  EXPECT_EQ(DecodeNodeKey("D1", TreeSelection{}, tree).kind, kDeviceKindNone);  // above MaxAddress
}

TEST_F(SettingsTreeDocumentTest, FamiliesSayWhatTheirNodesShowAndWhichMenusTheyOpen) {
  SettingsTreeDocument tree(document.get(), "Tessavo 7400");
  // A four-channel card in slot 1 of a two-slot logger takes slot 2's place.
  auto small = std::make_shared<testing::FakeLogger>("Small", -1, 0, 2);
  small->SetDeviceType(kLoggerTypeTwoSlots);
  document->SetAsDevs(small->ConnectString(), small);
  small->PutCard(1, kCardTX4B);
  std::vector<std::string> keys;
  for (const TreeNode& node : BuildTreeNodes(tree.Snapshot())) keys.push_back(node.key);
  // The second logger has device number 1, so S0011 and S0012 are its two slots.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "S0011"), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "S0012"), keys.end());
  // With the other card in slot 1, slot 2 must get its node back. The key list is cleared first
  // because the loop appends, and the snapshot is taken anew to pick up the change.
  small->PutCard(1, kCardTX2B);
  keys.clear();
  for (const TreeNode& node : BuildTreeNodes(tree.Snapshot())) keys.push_back(node.key);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "S0012"), keys.end());

  EXPECT_EQ(tree.Menus(kDeviceKindLogger).device_menu, "mnuDevice");
  EXPECT_TRUE(tree.Menus(kDeviceKindLogger).module_popup.cards);
  EXPECT_EQ(tree.Menus(kDeviceKindBusNetwork).device_menu, "mnuNodrexDevice");
  EXPECT_EQ(tree.Menus(kDeviceKindVirtualGroup).device_menu, "");
  EXPECT_EQ(tree.Menus(kDeviceKindGantnerNetwork).channel_popup.menu, "");
  EXPECT_TRUE(tree.Menus(kDeviceKindMeasuringSystem).peak_values);
  EXPECT_EQ(tree.Menus(kDeviceKindNone).device_menu, "");
  // Central commands: the kinds that have them.
  EXPECT_TRUE(tree.CentralBalance(kDeviceKindLogger, 0));
  EXPECT_TRUE(tree.CentralBalance(kDeviceKindBusNetwork, 1));
  EXPECT_TRUE(tree.CentralCalibrate(kDeviceKindMeasuringSystem, 0));
  // The network offers central balance but not central calibration, so the two answers must be
  // decided separately for a kind.
  EXPECT_FALSE(tree.CentralCalibrate(kDeviceKindBusNetwork, 1));
  EXPECT_FALSE(tree.CentralBalance(kDeviceKindGantnerNetwork, 0));
}

TEST_F(SettingsTreeDocumentTest, EmptyDocumentShowsTheVirtualChannelGroupAlone) {
  DocumentServices services;
  // The families are plugged in before the document is built, since the document receives the
  // services in its constructor.
  testing::PlugFakeFamilies(&services.families);
  clsSettings empty(services);
  SettingsTreeDocument tree(&empty, "QLM-DAQ");
  std::vector<std::string> keys;
  for (const TreeNode& node : BuildTreeNodes(tree.Snapshot())) keys.push_back(node.key);
  // The virtual-channel group appears without any device, so even an empty document has one node
  // under the top.
  EXPECT_EQ(keys, (std::vector<std::string>{"Top", "D259"}));
}

TEST_F(SettingsTreeDocumentTest, CommandsReachTheDocumentAndTheDevices) {
  SettingsTreeDocument tree(document.get(), "Tessavo 7400");
  tree.SetSlotCard(0, 2, kCardTX4V);
  EXPECT_EQ(logger->Slots(2)->card(), kCardTX4V);
  std::string name = "Rig 2";
  // The name is passed by pointer, so the call may alter it; the check compares with the variable
  // as it stands afterwards, not with the literal.
  tree.DeviceChangeName(kDeviceKindLogger, 0, &name);
  EXPECT_EQ(tree.DeviceName(kDeviceKindLogger, 0), name);
  // A last argument of -1 removes the whole device, whereas a module number removes just that
  // module.
  tree.KillDevice(kDeviceKindBusNetwork, 1, -1);
  EXPECT_EQ(document->Nodrexs(1), nullptr);
  EXPECT_FALSE(tree.DeviceExists(kDeviceKindBusNetwork, 1));
  // Module 259 holds only channel 3002, so of the three channels 3000 and 3001 remain.
  tree.KillDevice(kDeviceKindMeasuringSystem, 0, 259);
  EXPECT_EQ(system->list.channels.size(), 2u);
  // Members a family leaves at their default body do nothing.
  tree.RunLoggerCommand(0, LoggerCommand::kSynchronizeTime);
  // No logger has index 9. Commands to it must return without effect, and queries must answer 0 or
  // false.
  tree.RunLoggerCommand(9, LoggerCommand::kSynchronizeTime);
  EXPECT_EQ(tree.LoggerPeakActive(9), 0);
  EXPECT_FALSE(tree.IsCardAllowed(9, kCardTX2B, 1));
}

}  // namespace
}  // namespace mv
