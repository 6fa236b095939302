/*
 * Commands on a mixed selection of channels are sent to the devices that own them, and these tests
 * check that routing with fake devices. Each fake logs the calls it gets, while the host counts
 * refreshes and collects messages. A command sorts the identifiers by device, calls each device
 * once with its share, then marks the document and refreshes, or shows one refusal text if nothing
 * could be done. The allowed commands are worked out from the same kind of selection.
 */
#include "app/document/channel_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "common/device_kind.h"
#include "document_fixture.h"

namespace mv::testing {
namespace {

class ChannelCommandsTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    first = AddLogger("L1", 1);
    second = AddLogger("L2", 2);
    bus = std::make_shared<FakeBusNetwork>();
    // The numbers after the identifier are the channel's location. They come back in the logged
    // calls, so 0x21000002 appears there as "1,4,2".
    bus->list.channels = {Channel(0x21000001, 0, 3, 1, "bus1"), Channel(0x21000002, 1, 4, 2, "bus2")};
    document->SetNodrexs(0, bus);
    measuring = std::make_shared<FakeMeasuringSystem>();
    measuring->list.channels = {Channel(0x22000001, 1, 5, 2, "ms1", 3)};
    document->SetTR5120s(0, measuring);
    gantner = std::make_shared<FakeGantner>();
    gantner->list.channels = {Channel(0x23000001, 0, 0, 0, "g1"), Channel(0x23000002, 0, 0, 0, "g2")};
    document->SetGantners(0, gantner);
    egate = std::make_shared<FakeEGate>();
    egate->list.channels = {Channel(0x24000001, 0, 0, 0, "e1")};
    document->SetEGates(0, egate);
    std::string error;
    // The formula goes through the document's real virtual channel list, which hands out the
    // identifier used later.
    ASSERT_TRUE(Virtual().AddFormula("v1", "1+1", &virtual_id, &error)) << error;
    // Setting up the devices and the formula may itself have caused messages, refreshes or a
    // change, so the counters are reset and each test sees only its own effects.
    host.messages.clear();
    host.refreshes = 0;
    document->bDocumentChanged = false;
  }

  // Identifier of a card channel of `logger`.
  static int32_t Card(const std::shared_ptr<FakeLogger>& logger, int16_t slot, int16_t channel) {
    return logger->Slots(slot)->channels(channel)->id();
  }
  std::string Refusal() const { return DocumentText(1210); }

  std::shared_ptr<FakeLogger> first, second;
  std::shared_ptr<FakeBusNetwork> bus;
  std::shared_ptr<FakeMeasuringSystem> measuring;
  std::shared_ptr<FakeGantner> gantner;
  std::shared_ptr<FakeEGate> egate;
  int32_t virtual_id = 0;
};

// The selection mixes two loggers, a Gantner network and an identifier that belongs to no device.
// Each call takes the first identifier still open and collects the others of the same device,
// keeping their order.
TEST_F(ChannelCommandsTest, SelectionGroupsByDeviceInOrderOfFirstChannel) {
  ChannelCommands cmd(*document);
  std::vector<int32_t> selection = {Card(first, 1, 1), 0x23000002, Card(second, 1, 2),
                                    Card(first, 2, 1), 0x2F000001, 0x23000001};
  DeviceGroup g;
  // This call is repeated until it returns false. Handled entries are overwritten with -1 in the
  // caller's vector, and that is how the next call knows where to go on. The device number counts
  // from 0 within its kind.
  ASSERT_TRUE(cmd.SplitSelectionByDevice(selection, &g));
  EXPECT_EQ(g.kind, kDeviceKindLogger);
  EXPECT_EQ(g.device, 0);
  EXPECT_EQ(g.ids, (std::vector<int32_t>{Card(first, 1, 1), Card(first, 2, 1)}));
  ASSERT_TRUE(cmd.SplitSelectionByDevice(selection, &g));
  EXPECT_EQ(g.kind, kDeviceKindGantnerNetwork);
  EXPECT_EQ(g.ids, (std::vector<int32_t>{0x23000002, 0x23000001}));
  ASSERT_TRUE(cmd.SplitSelectionByDevice(selection, &g));
  EXPECT_EQ(g.device, 1);
  EXPECT_FALSE(cmd.SplitSelectionByDevice(selection, &g));
  // Handled identifiers are used up; one no device owns stays.
  EXPECT_EQ(selection, (std::vector<int32_t>{-1, -1, -1, -1, 0x2F000001, -1}));
}

TEST_F(ChannelCommandsTest, BalanceGivesEachLoggerItsOwnPositionList) {
  ChannelCommands cmd(*document);
  std::vector<int32_t> selection = {Card(first, 1, 1), Card(second, 1, 3), Card(first, 2, 2)};
  // A logger gets positions counted from 0 across its cards, four to a card. Slot 2, channel 2 is
  // (2 - 1) * 4 + 1 = 5, and slot 1, channel 3 is 2. Both channels of the first logger go out in a
  // single call.
  cmd.ChannelsBalance(selection, kBalanceModeBalance);
  EXPECT_EQ(first->calls, std::vector<std::string>{"Balance,0,5"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"Balance,2"});
  EXPECT_TRUE(document->bDocumentChanged);
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_TRUE(host.messages.empty());

  selection = {Card(first, 1, 4)};
  cmd.ChannelsBalance(selection, kBalanceModeDynamic);
  EXPECT_EQ(first->calls.back(), "DynamicBalance,3");
}

TEST_F(ChannelCommandsTest, TareOnLoggersCallsNothingYetCountsAndTareOnBusBalances) {
  ChannelCommands cmd(*document);
  std::vector<int32_t> selection = {Card(first, 1, 1), 0x21000002};
  // The logger receives no call for a tare, while the bus channel is handled by its Balance call.
  // The logger's presence does not cause a refusal.
  cmd.ChannelsBalance(selection, kBalanceModeTare);
  EXPECT_TRUE(first->calls.empty());
  EXPECT_EQ(bus->list.calls, std::vector<std::string>{"Balance 1,4,2"});
  EXPECT_TRUE(document->bDocumentChanged);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ChannelCommandsTest, SelectionsWithNothingToDoAreRefusedAndChangeNothing) {
  ChannelCommands cmd(*document);
  // These cases cover an empty selection, an unknown identifier and device families that do not
  // support the command. A logger channel refuses to paste here because its can_paste was not set.
  const std::vector<int32_t> only_loggers = {Card(first, 1, 1)};
  const std::vector<int32_t> unknown = {0x2F000001};
  struct Case {
    const char* name;
    std::function<void(std::vector<int32_t>&)> run;
    std::vector<int32_t> selection;
  } cases[] = {
      {"balance empty", [&](auto& s) { cmd.ChannelsBalance(s, 0); }, {}},
      {"balance virtual", [&](auto& s) { cmd.ChannelsBalance(s, 0); }, {virtual_id}},
      {"calibrate bus", [&](auto& s) { cmd.ChannelsCalibrate(s); }, {0x21000001}},
      {"delete loggers", [&](auto& s) { cmd.ChannelsDelete(s); }, only_loggers},
      {"flash unknown", [&](auto& s) { cmd.ChannelsSaveFlash(s); }, unknown},
      {"sensor bus", [&](auto& s) { cmd.ChannelsMeasureSensor(s); }, {0x21000001}},
      {"paste nothing accepted", [&](auto& s) { cmd.ChannelsPasteSettingsFromClipboard(s); },
       only_loggers},
      {"copy gantner", [&](auto& s) { cmd.ChannelCopySettingsToClipboard(s[0]); }, {0x23000001}},
      {"save settings virtual", [&](auto& s) { cmd.ChannelSaveSettings(s[0]); }, {virtual_id}},
  };
  for (Case& c : cases) {
    // Messages and refreshes are reset for each case. The change flag is not, since no case may
    // set it.
    host.messages.clear();
    host.refreshes = 0;
    c.run(c.selection);
    EXPECT_EQ(host.messages, std::vector<std::string>{Refusal()}) << c.name;
    EXPECT_EQ(host.refreshes, 0) << c.name;
    EXPECT_FALSE(document->bDocumentChanged) << c.name;
  }
  // If the text were missing, the comparisons above would match an empty message, so it is checked
  // as well.
  EXPECT_FALSE(Refusal().empty());
  // ConfigureChannels never refuses; an empty selection only refreshes.
  host.messages.clear();
  std::vector<int32_t> none;
  cmd.ConfigureChannels(none);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ChannelCommandsTest, DeleteRoutesByFamilyAndDropsVirtualChannelsInOneCall) {
  ChannelCommands cmd(*document);
  const std::vector<int32_t> selection = {Card(first, 1, 1), 0x21000002, virtual_id};
  // The logger channel cannot be deleted and is passed over without a message, because the other
  // two give the command something to do.
  cmd.ChannelsDelete(selection);
  EXPECT_EQ(bus->list.calls, std::vector<std::string>{"InUseOff 1,4,2"});
  EXPECT_EQ(Virtual().ChannelIndex(virtual_id), -1);
  EXPECT_TRUE(host.messages.empty());
  // Only a lower limit is checked, because removing the virtual channel may cause a refresh of its
  // own.
  EXPECT_GE(host.refreshes, 1);
}

TEST_F(ChannelCommandsTest, PropertyDialogsGetTheirLocationTexts) {
  ChannelCommands cmd(*document);
  // The location packs 2 into the high byte and 17 into the low byte. The high part is shown as a
  // letter counted from A, which gives "*C17".
  cmd.ConfigureDevice(kDeviceKindMeasuringSystem, 0, static_cast<int16_t>(2 * 256 + 17));
  cmd.ConfigureChannel(0x22000001);
  std::vector<int32_t> selection = {0x21000001, 0x21000002};
  // Two channels of one device open one dialog, with their locations joined: "0,3,1" and "1,4,2"
  // become "0,3,1,1,4,2".
  cmd.ConfigureChannels(selection);
  EXPECT_EQ(measuring->list.calls, (std::vector<std::string>{"Props *C17", "Props 1,5,2,3"}));
  EXPECT_EQ(bus->list.calls, std::vector<std::string>{"Props 0,3,1,1,4,2"});
  EXPECT_TRUE(document->bDocumentChanged);
  // A logger's dialog neither marks the document nor refreshes.
  document->bDocumentChanged = false;
  host.refreshes = 0;
  cmd.ConfigureDevice(kDeviceKindLogger, 0, -1);
  EXPECT_EQ(first->calls, std::vector<std::string>{"ShowPropertyFrame"});
  EXPECT_FALSE(document->bDocumentChanged);
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ChannelCommandsTest, OutputsAndNamesFollowTheirFamilies) {
  ChannelCommands cmd(*document);
  // The measuring system is sent the value, yet answers false.
  EXPECT_FALSE(cmd.SetChannelOutput(0x22000001, 1.5));
  EXPECT_EQ(measuring->list.calls, std::vector<std::string>{"Output"});
  // For this family the result is whatever the device answers, so the fake is told to accept.
  // Logger channels take no output and give false.
  gantner->list.answer = true;
  EXPECT_TRUE(cmd.SetChannelOutput(0x23000001, 2.0));
  EXPECT_FALSE(cmd.SetChannelOutput(Card(first, 1, 1), 2.0));
  EXPECT_FALSE(cmd.IsChannelWritable(0x21000001));

  std::string name = "renamed";
  host.refreshes = 0;
  cmd.ChannelChangeName(0x23000001, &name);
  EXPECT_EQ(name, "renamed");
  EXPECT_EQ(host.refreshes, 1);
  name = "Card A";
  // The name is passed by pointer and may be changed by the call, so the channel is compared with
  // what came back and not with the literal.
  cmd.ChannelChangeName(Card(first, 1, 1), &name);
  EXPECT_EQ(document->GetChannelByID(Card(first, 1, 1))->Name(), name);
}

TEST_F(ChannelCommandsTest, UsedDriverNumbersLeaveOutTheAskingSystemAndZeros) {
  auto other = std::make_shared<FakeMeasuringSystem>();
  auto third = std::make_shared<FakeMeasuringSystem>();
  measuring->driver = 5;
  other->driver = 3;
  third->driver = 0;
  document->SetTR5120s(1, other);
  document->SetTR5120s(2, third);
  ChannelCommands cmd(*document);
  // The drivers are 5, 3 and 0. System 0 does not see its own 5, and the 0 of the third is left
  // out, which leaves "3". For system 2, both other numbers are listed in device order.
  EXPECT_EQ(cmd.GetUsedTR5120DriverNumbers(0), "3");
  EXPECT_EQ(cmd.GetUsedTR5120DriverNumbers(2), "5,3");
}

// Turns the 14 flags into the set of indices that are on, so a failed comparison prints the
// command numbers.
std::set<int> Allowed(const AllowedCommands& a) {
  std::set<int> on;
  for (int i = 0; i < 14; ++i) {
    if (a[static_cast<size_t>(i)]) on.insert(i);
  }
  return on;
}

TEST_F(ChannelCommandsTest, AllowedCommandsPerFamily) {
  ChannelCommands cmd(*document);
  // Only channels 1 and 2 accept the clipboard. Channel 3 therefore stands for a logger channel
  // that refuses it, and its expected set lacks 6.
  std::static_pointer_cast<FakeCardChannel>(first->Slots(1)->channels(1))->can_paste = true;
  std::static_pointer_cast<FakeCardChannel>(first->Slots(1)->channels(2))->can_paste = true;
  gantner->list.answer = true;  // balances, cannot tare
  egate->can_tare = true;       // tares, cannot balance
  // With this clipboard kind a bus channel may paste and a measuring system may not; command 6 is
  // the difference.
  Program().settings_clipboard_kind = 2;
  struct Case {
    const char* name;
    std::vector<int32_t> selection;
    std::set<int> expected;
  } cases[] = {
      {"empty", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"logger", {Card(first, 1, 1)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}},
      {"two logger channels", {Card(first, 1, 1), Card(first, 1, 2)},
       {0, 1, 2, 3, 4, 6, 9, 10, 11, 13}},
      {"logger refusing the clipboard", {Card(first, 1, 3)},
       {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13}},
      {"bus with its clipboard", {0x21000001}, {0, 1, 2, 5, 6, 7, 8}},
      {"measuring system without its clipboard", {0x22000001}, {0, 1, 2, 5, 7, 8, 12}},
      {"gantner", {0x23000001}, {0, 1}},
      {"egate", {0x24000001}, {0, 2}},
      {"virtual", {virtual_id}, {}},
      {"logger and virtual", {Card(first, 1, 1), virtual_id}, {}},
      {"unknown only", {0x2F000001}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  // The result starts with everything allowed, and each known channel takes away what it cannot
  // do. That is why an empty or unknown selection keeps all 14, while one virtual channel beside a
  // logger leaves none. Two logger channels lose 5, 7 and 8, which need a single channel.
  for (Case& c : cases) {
    EXPECT_EQ(Allowed(cmd.ChannelsAllowedCommands(c.selection)), c.expected) << c.name;
  }
  // With another clipboard kind, the same bus channel that could paste before no longer can.
  Program().settings_clipboard_kind = 4;
  std::vector<int32_t> bus_only = {0x21000001};
  EXPECT_FALSE(cmd.ChannelsAllowedCommands(bus_only)[kCmdPasteSettings]);
}

}  // namespace
}  // namespace mv::testing
