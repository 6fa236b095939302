// What the views show of the Gantner module network and of an e.gate is
// what their controls say: the module of each channel and its caption, the
// channel's type, and whether a property window is open.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/egate_device.h"
#include "app/devices/busnet/gantner_device.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_document.h"
#include "app/views/tree_settings/device_tree_nodes.h"
#include "app/views/tree_settings/settings_tree_document.h"
#include "tests/app/devices/busnet/busnet_test_support.h"
#include "tests/app/document/fake_devices.h"
#include "tests/app/views/display/serverless_channel_table.h"

namespace mv::testing {
namespace {

// Puts a Gantner network and an e.gate from a simulated bus into a real clsSettings and compares
// what the channel table, the device tree and the property window check report about them. SetUp
// plugs the family into the services before the document takes them over, then opens both property
// windows so that the devices know their modules, and stores each device at index 0 of its kind.
// The tests read through the views and change things through the document or the devices'
// controls.
class ModuleNetworkViewsTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    DocumentServices services;
    family_.Plug(&services.families);
    document_ = std::make_unique<clsSettings>(std::move(services));
    document_->SetHost(&host_);
    Program().settings = document_.get();
    // Both read their hardware through their first property window.
    gantner_ = std::dynamic_pointer_cast<clsGantnerDevice>(family_.NewGantner());
    ASSERT_TRUE(gantner_->ShowProperties());
    document_->SetGantners(0, gantner_);
    egate_ = std::dynamic_pointer_cast<clsEGateDevice>(family_.NewEGate());
    ASSERT_TRUE(egate_->ShowProperties());
    document_->SetEGates(0, egate_);
  }
  void TearDown() override {
    // The document goes before the base fixture takes down its own part; gantner_ and egate_ still
    // hold the two devices after that.
    document_.reset();
    BusnetFixture::TearDown();
  }

  BusnetFamily family_{simulation_};
  FakeHost host_;
  std::unique_ptr<clsSettings> document_;
  std::shared_ptr<clsGantnerDevice> gantner_;
  std::shared_ptr<clsEGateDevice> egate_;
};

TEST_F(ModuleNetworkViewsTest, ChannelTableShowsEachChannelsModuleAndType) {
  ServerlessChannelTable table(document_.get(), &clock_);
  const MemoryChannelGrid& grid = table.grid;

  struct Row {
    std::string name;
    std::string slot;
    std::string type;
  };
  // Keyed by name because slot numbers repeat between the devices: Force_1 and Strain_1 both have
  // slot 1.
  std::map<std::string, Row> shown;
  for (int32_t row = 1; row <= grid.RowCount(); ++row) {
    const std::string name = grid.CellText(row, kColName);
    shown[name] = {name, grid.CellText(row, kColSlot), grid.CellText(row, kColType)};
  }
  const Row expected[] = {
      {"Force_1", "1", "Bridge"},     {"Force_2", "1", "Bridge"},
      {"Temp_1", "2", "Thermocouple"}, {"Temp_2", "2", "Thermocouple"},
      {"Volt_1", "2", "Voltage"},      {"Valve", "3", "Analog output"},
      {"Strain_1", "1", "Bridge"},     {"Strain_2", "1", "Bridge"},
      {"Pressure", "2", "Voltage"},    {"Flow", "2", "Current"}};
  for (const Row& row : expected) {
    // Checked before the lookups, because operator[] would add an empty row for a missing name.
    ASSERT_TRUE(shown.contains(row.name)) << row.name;
    EXPECT_EQ(shown[row.name].slot, row.slot) << row.name;
    EXPECT_EQ(shown[row.name].type, row.type) << row.name;
  }
  // The e.gate's own channel (module 0) is not one of the table's.
  EXPECT_FALSE(shown.contains("Controller_Temp"));
  // The map would hide a repeated name, so the rows are counted too: six Gantner channels and four
  // of the e.gate make ten.
  EXPECT_EQ(grid.RowCount(), static_cast<int32_t>(std::size(expected)));
}

TEST_F(ModuleNetworkViewsTest, DeviceTreeShowsOneNodePerModuleWithItsCaption) {
  SettingsTreeDocument tree(document_.get(), "Tessavo 7400");
  std::map<std::string, std::vector<std::string>> children;  // parent -> "key text"
  // Nodes are collected under their parent in the order they are built, so the comparisons below
  // check the order as well. A module's key is its device's number followed by the module's: D265
  // and module 1 give S2651.
  for (const TreeNode& node : BuildTreeNodes(tree.Snapshot())) {
    children[node.parent_key].push_back(node.key + " " + node.text);
  }
  EXPECT_EQ(children["D265"], (std::vector<std::string>{"S2651 ISM 101 (address 1)",
                                                        "S2652 e.bloxx A4 (address 2)",
                                                        "S2653 ISM 413 (address 3)"}));
  EXPECT_EQ(children["S2652"].size(), 3u);
  EXPECT_EQ(children["D280"], (std::vector<std::string>{"S2801 Q.bloxx A101 (UART 1)",
                                                        "S2802 Q.bloxx A107 (UART 2)"}));
  // Module commands of the tree reach the module the node stands for.
  const int32_t valve = gantner_->GetChannelByName("Valve");
  EXPECT_EQ(gantner_->ChannelModule(valve), 3);
  // Index 0 is the network stored in SetUp and 3 is the module. Valve is that module's one
  // channel, so the count falls from six to five.
  document_->KillDevice(kDeviceKindGantnerNetwork, 0, 3);
  EXPECT_EQ(gantner_->ChannelIndex(valve), -1);
  EXPECT_EQ(gantner_->ChannelCount(), 5);
}

TEST_F(ModuleNetworkViewsTest, PropertyWindowCountsAsOpenOnlyWhileShown) {
  SettingsDocument shell(document_.get(), nullptr);
  EXPECT_FALSE(shell.HasPropertyWindowsOpen());
  std::vector<bool> seen;
  // Stands in for the property window: it runs while the window counts as shown, notes the shell's
  // answer and returns false at once. It refers to locals of this test, so it must not be called
  // after the test ends.
  const auto window = [&](ModuleNetworkCtrl&, ModuleNetworkCtrl::Window, const std::string&) {
    seen.push_back(shell.HasPropertyWindowsOpen());
    return false;
  };
  gantner_->GantnerControl()->SetPropertyWindow(window);
  egate_->EGateControl()->SetPropertyWindow(window);
  EXPECT_TRUE(gantner_->ShowProperties());
  EXPECT_TRUE(egate_->ShowChannelProps(egate_->ChannelID(2)));
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_FALSE(shell.HasPropertyWindowsOpen());

  // Devices whose control could not be made have no window open.
  document_->SetGantners(0, clsGantnerDevice::Create(nullptr, program_.Services()));
  // Index 1 leaves the first e.gate in place, so the check meets an e.gate with a control and one
  // without.
  document_->SetEGates(1, clsEGateDevice::Create(nullptr, program_.Services()));
  EXPECT_FALSE(shell.HasPropertyWindowsOpen());
}

}  // namespace
}  // namespace mv::testing
