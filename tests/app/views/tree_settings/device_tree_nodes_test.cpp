/*
 * Checks the pure functions behind the device tree: the one that flattens a document snapshot into
 * a node list, and the ones that choose images and module texts. The node tests compare keys,
 * parents, texts and images in order, since the window is filled from that list as it stands. The
 * image tests go past the valid range on both sides, where the families answer differently.
 */
#include "app/views/tree_settings/device_tree_nodes.h"

#include <gtest/gtest.h>

#include "device_tree_fakes.h"

namespace mv {
namespace {

// A node is key, parent key, text and image, with the parent listed before its children. A module
// key is S, the device number in three digits and the module number unpadded: device 5, slot 1
// gives S0051. A channel key is C, the position of the device in the snapshot in three digits and
// the id: Logger B is second, so channel 5000 gives C0015000.
TEST(DeviceTreeNodes, DemoDocumentOfEveryFamily) {
  testing::FakeTreeDocument document;
  const std::vector<TreeNode> expected = {
      {"Top", "", "Tessavo 7400", "LINE"},
      {"D0", "Top", "Logger A", "GOOD"},
      {"S0001", "D0", "TX2B", "LINE"},
      {"C0001000", "S0001", "Force", "LINE"},
      {"C0001001", "S0001", "Torque", "LINE"},
      {"S0002", "D0", "TX4V 2", "LINE"},
      {"C0001010", "S0002", "V1", "LINE"},
      {"C0001011", "S0002", "V2", "LINE"},
      {"C0001013", "S0002", "V4", "LINE"},  // the channel of id -1 has no node
      {"D5", "Top", "Logger B", "BAD"},
      {"S0051", "D5", "TX4B", "LINE"},  // a TX4B in slot 1 of a two-slot logger: no slot 2
      {"C0015000", "S0051", "B1", "LINE"},
      {"C0015001", "S0051", "B2", "LINE"},
      {"C0015002", "S0051", "B3", "LINE"},
      {"C0015003", "S0051", "B4", "LINE"},
      {"D260", "Top", "Tenrix Network", "POKER"},
      {"C0022000", "D260", "Channel_A0.0", "LINE"},
      {"C0022001", "D260", "Strain", "LINE"},
      {"D300", "Top", "Corvalo 2600", "GOOD"},
      {"S3003", "D300", "Addr. A3 (SN11)", "GOOD"},
      {"C0033000", "S3003", "M1", "LINE"},
      {"S300259", "D300", "Bridge (B3, SB1234)", "BAD"},  // a module without channels
      {"D265", "Top", "ISM Network", ""},  // a state outside 0..2: no image
      {"S2651", "D265", "Q.bloxx A1", "GOOD"},
      {"C0044000", "S2651", "G1", "LINE"},
      {"C0044001", "S2651", "G2", "LINE"},
      {"S2652", "D265", "Q.bloxx A2", "BAD"},
      {"C0044002", "S2652", "G3", "LINE"},
      {"D282", "Top", "e.gate", "POKER"},
      {"S2821", "D282", "Mod 1", "LINE"},  // module 0 and its channel get no node
      {"C0056001", "S2821", "E1", "LINE"},
      {"D259", "Top", "Virtual Channels", "LINE"},
      {"C0067000", "D259", "Sum", "LINE"},
      {"C006-2147483647", "D259", "Neg", "LINE"},
  };
  EXPECT_EQ(BuildTreeNodes(document.snapshot), expected);
}

TEST(DeviceTreeNodes, EmptyDocumentAndNoDocument) {
  // Without has_document the list is empty, and even the top node is missing.
  DeviceTreeSnapshot empty;
  EXPECT_TRUE(BuildTreeNodes(empty).empty());
  empty.has_document = true;
  empty.product_name = "QLM-DAQ";
  empty.devices = {{kDeviceKindVirtualGroup, 0, 259, "Virtual Channels", kImageLine, {}, {}}};
  const std::vector<TreeNode> expected = {{"Top", "", "QLM-DAQ", "LINE"},
                                          {"D259", "Top", "Virtual Channels", "LINE"}};
  EXPECT_EQ(BuildTreeNodes(empty), expected);
}

// Slot 2 has no node, so channel 9 goes with it instead of moving up to the logger. Slot 13 has a
// node although it is empty, and its number is not padded: S00713.
TEST(DeviceTreeNodes, ModulesWithoutNodeAndTheirChannelsAreLeftOut) {
  DeviceTreeSnapshot s;
  s.has_document = true;
  ViewDevice logger{kDeviceKindLogger, 7, 7, "L", kImageGood, {}, {}};
  logger.modules = {{1, "TX2B", kImageLine, "", true, {}},
                    {2, "Empty 2", kImageLine, "", false, {{9, "x"}}},
                    {13, "Empty 13", kImageLine, "", true, {}}};
  s.devices = {logger};
  std::vector<std::string> keys;
  for (const TreeNode& node : BuildTreeNodes(s)) keys.push_back(node.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Top", "D7", "S0071", "S00713"}));
}

TEST(DeviceTreeNodes, ImageRules) {
  EXPECT_EQ(LoggerImage(true), "GOOD");
  EXPECT_EQ(LoggerImage(false), "BAD");
  // A status outside 0..2 falls back to BAD, while a connect state outside that range gives no
  // image, which a refresh takes as a sign to keep the old one.
  const std::pair<int16_t, const char*> status[] = {{0, "BAD"}, {1, "POKER"}, {2, "GOOD"},
                                                    {3, "BAD"}, {-1, "BAD"}};
  for (auto [value, image] : status) EXPECT_EQ(StatusImage(value), image) << value;
  const std::pair<int16_t, const char*> state[] = {{0, "BAD"}, {1, "POKER"}, {2, "GOOD"},
                                                   {3, ""}, {-1, ""}};
  for (auto [value, image] : state) EXPECT_EQ(ConnectStateImage(value), image) << value;
  // 6 combines 2 and 4, and BAD wins over the POKER that 4 gives alone. 1 and 16 do not disturb
  // GOOD.
  const std::pair<int16_t, const char*> module[] = {{6, "BAD"}, {2, "BAD"},  {8, "BAD"},
                                                    {4, "POKER"}, {1, "GOOD"}, {0, "GOOD"},
                                                    {16, "GOOD"}};
  for (auto [value, image] : module) EXPECT_EQ(ModuleCommImage(value), image) << value;
}

TEST(DeviceTreeNodes, MeasuringModuleText) {
  // Without a name the pattern is filled in: |1 becomes the letter and address, where 1 and 3 give
  // B3, and |2 the serial number. With a name the pattern is not used, as the "x" shows.
  EXPECT_EQ(MeasuringModuleText("", 1, 3, 1234, "Addr. |1 (SN|2)"), "Addr. B3 (SN1234)");
  EXPECT_EQ(MeasuringModuleText("", 1, 3, 1234, "Adr. |1 (SN|2)"), "Adr. B3 (SN1234)");
  EXPECT_EQ(MeasuringModuleText("Bridge", 0, 12, 77, "x"), "Bridge (A12, SB77)");
}

}  // namespace
}  // namespace mv
