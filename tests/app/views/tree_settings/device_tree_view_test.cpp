/*
 * Runs the device tree view between a fake document, window and host. Input arrives as menu
 * members, mouse and key events or label edits; the view decodes the node key into kind, device,
 * slot or channel, asks where needed and passes the command to the document. The tests read the
 * result from the shared call log, the recorded menu states and the node list. Mouse events have
 * an order: a press records the node, and the release, move or double-click after it acts on it.
 * The last test runs the view with no document.
 */
#include "app/views/tree_settings/device_tree_view.h"

#include <gtest/gtest.h>

#include "app/document/slot.h"
#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/views/tree_settings/tree_drag.h"
#include "device_tree_fakes.h"

namespace mv {
namespace {

using Calls = std::vector<std::string>;

// The view is declared last because it gets the addresses of the three fakes, which must exist
// before it and outlive it. The log is connected before Load, so the questions and refreshes of
// the host appear between the calls of the document.
class DeviceTreeViewTest : public ::testing::Test {
 protected:
  DeviceTreeViewTest() : view(&document, &window, &host) {
    host.log = &document.calls;
    view.Load();
  }
  // Selects a node the way a command meets it: the tree's selected node.
  void Select(const std::string& key) { ASSERT_TRUE(window.SelectKey(key)) << key; }
  // Clears the log first, so the result holds just what this one command caused and nothing from
  // selecting or pressing a node before it.
  Calls Run(std::string_view member) {
    document.calls.clear();
    EXPECT_TRUE(view.HandleMenuCommand(member)) << member;
    return document.calls;
  }

  testing::FakeTreeDocument document;
  testing::FakeTreeWindow window;
  testing::FakeTreeHost host;
  DeviceTreeView view;
};

TEST_F(DeviceTreeViewTest, AnswersEveryMemberOfItsKind) {
  // These three are queries, answered through MenuState and not through HandleMenuCommand, so they
  // are entered by hand.
  std::vector<std::string_view> answered = {menu_member::kDevicePeakActiveActive,
                                            menu_member::kDeviceStoreMeasurementEnabled,
                                            menu_member::kDeviceSynchronizeTimeEnabled};
  for (std::string_view member : {menu_member::kCardTX2B, menu_member::kPeakValueStop}) {
    EXPECT_TRUE(view.HandleMenuCommand(member));
  }
  // Every table entry is answered by a member of the view.
  const std::vector<std::string_view> all = {
      menu_member::kCardTX2B, menu_member::kCardTX4B, menu_member::kCardTX4V,
      menu_member::kCardEmpty, menu_member::kChannels, menu_member::kChannelModify,
      menu_member::kChannelDelete, menu_member::kChannelsBalance, menu_member::kChannelsTare,
      menu_member::kChannelsCalibrate, menu_member::kChannelsMeasureSensor,
      menu_member::kChannelsDynamicBalance, menu_member::kChannelCopySettings,
      menu_member::kChannelPasteSettings, menu_member::kChannelSaveSettings,
      menu_member::kChannelLoadSettings, menu_member::kChannelSaveFlash,
      menu_member::kChannelsLoadFlash, menu_member::kChannelsLoadDefault,
      menu_member::kDeviceProperties, menu_member::kDeviceDelete,
      menu_member::kDeviceStoreMeasurement, menu_member::kDeviceSynchronizeTime,
      menu_member::kDeviceCentralBalance, menu_member::kDeviceCentralCalibrate,
      menu_member::kDeviceCentralDynamicBalance, menu_member::kDevicePeakActive,
      menu_member::kDeviceResetPeak, menu_member::kDeviceGetConfig,
      menu_member::kDeviceLoadChannelFlash, menu_member::kDeviceStoreAllChannelsFlash,
      menu_member::kNodrexDevice, menu_member::kNodrexDeviceProperties,
      menu_member::kNodrexDeviceDelete, menu_member::kPeakValueStart,
      menu_member::kPeakValueStop};
  // With No as the answer the asking commands stop at their question, and yet they must report
  // that they were handled.
  host.answer = false;
  for (std::string_view member : all) {
    EXPECT_TRUE(view.HandleMenuCommand(member)) << member;
    answered.push_back(member);
  }
  EXPECT_FALSE(view.HandleMenuCommand("mnuGfxZoomIn_Click"));
  // Compares the collected names with the table of the shell: a table entry for this view that is
  // missing from the list would be returned here.
  EXPECT_TRUE(MembersWithoutReceiver(kDeviceTreeView, answered).empty());
}

TEST_F(DeviceTreeViewTest, LoadBuildsTheTreeAndRebuildKeepsTheSelectedNode) {
  // One top node, 7 devices, 8 modules with a node and 18 channels with a valid id make 34.
  EXPECT_EQ(window.nodes.size(), 34u);
  Select("S300259");
  // The fake window forgets its selection when it is filled, so a selection that survives was
  // restored by the view.
  view.RefreshContents();
  EXPECT_EQ(window.selected, "S300259");
  std::erase_if(document.snapshot.devices,
                [](const ViewDevice& d) { return d.kind == kDeviceKindMeasuringSystem; });
  // The selected module went away with its device, so there is no key left to select again.
  view.RefreshContents();
  EXPECT_FALSE(window.selected.has_value());
}

TEST_F(DeviceTreeViewTest, ChannelCommandsReachTheDocumentWithTheirQuestions) {
  struct Case {
    std::string_view member;
    Calls calls;
  };
  // Channel 1011 is in slot 2 of Logger A. Copying, pasting and saving run at once, as do loading
  // settings from a file and the dialog; the commands that delete, balance, calibrate, measure or
  // load stored values ask first.
  const Case cases[] = {
      {menu_member::kChannelCopySettings, {"CopySettings 1011"}},
      {menu_member::kChannelLoadSettings, {"LoadSettings 1011"}},
      {menu_member::kChannelSaveSettings, {"SaveSettings 1011"}},
      {menu_member::kChannelModify, {"ConfigureChannel 1011"}},
      {menu_member::kChannelPasteSettings, {"PasteSettings [1011]"}},
      {menu_member::kChannelSaveFlash, {"SaveFlash [1011]"}},
      {menu_member::kChannelDelete, {"Ask", "Delete [1011]"}},
      {menu_member::kChannelsBalance, {"Ask", "Balance0 [1011]"}},
      {menu_member::kChannelsTare, {"Ask", "Balance1 [1011]"}},
      {menu_member::kChannelsDynamicBalance, {"Ask", "Balance3 [1011]"}},
      {menu_member::kChannelsCalibrate, {"Ask", "Calibrate [1011]"}},
      {menu_member::kChannelsLoadDefault, {"Ask", "LoadDefault [1011]"}},
      {menu_member::kChannelsLoadFlash, {"Ask", "LoadFlash [1011]"}},
      {menu_member::kChannelsMeasureSensor, {"Ask", "MeasureSensor [1011]"}},
  };
  for (const Case& c : cases) {
    Select("C0001011");
    EXPECT_EQ(Run(c.member), c.calls) << c.member;
    // On a device node the asking commands still ask, then do nothing.
    Select("D0");
    // Accepts both forms because the question comes before the node is decoded: an asking command
    // leaves "Ask", the others leave nothing.
    const Calls on_device = Run(c.member);
    EXPECT_TRUE(on_device.empty() || on_device == Calls{"Ask"}) << c.member;
    // A No stops them.
    host.answer = false;
    Select("C0001011");
    // A command without a question runs in spite of the No and logs its usual call, so that result
    // is accepted as well.
    const Calls refused = Run(c.member);
    // Set back before the next round, which would otherwise be refused at its first run.
    host.answer = true;
    EXPECT_TRUE(refused == c.calls || refused == Calls{"Ask"}) << c.member;
  }
}

TEST_F(DeviceTreeViewTest, DeviceCommandsReachTheDeviceWithTheirQuestions) {
  struct Case {
    std::string key;
    std::string_view member;
    Calls calls;
  };
  // The numbers after a command are device kind, device index and, where it applies, slot. A
  // device node has slot -1, so D259 gives "KillDevice 4 0 -1", while S0051 gives "KillDevice 1 5
  // 1". The central commands work on the whole device even from a module node: S300259 gives 6 0.
  // Refresh follows a central command only if the document returned true, so D265 and its kind 3
  // end without one. D260 asks about the flash and then does nothing, since it is not a logger.
  const Case cases[] = {
      {"S0002", menu_member::kCardTX2B, {"SetCard 0 2 0", "Refresh"}},
      {"S0002", menu_member::kCardTX4B, {"SetCard 0 2 1", "Refresh"}},
      {"S0002", menu_member::kCardTX4V, {"SetCard 0 2 2", "Refresh"}},
      {"S0002", menu_member::kCardEmpty, {"SetCard 0 2 255", "Refresh"}},
      {"D0", menu_member::kCardTX2B, {}},
      {"D5", menu_member::kDeviceStoreMeasurement, {"Logger7 5"}},
      {"D5", menu_member::kDeviceSynchronizeTime, {"Ask", "Logger0 5"}},
      {"D5", menu_member::kDeviceCentralBalance, {"Ask", "CentralBalance 1 5", "Refresh"}},
      {"D260", menu_member::kDeviceCentralBalance, {"Ask", "CentralBalance 2 0", "Refresh"}},
      {"S300259", menu_member::kDeviceCentralBalance, {"Ask", "CentralBalance 6 0", "Refresh"}},
      {"D265", menu_member::kDeviceCentralBalance, {"Ask", "CentralBalance 3 0"}},
      {"D5", menu_member::kDeviceCentralDynamicBalance, {"Ask", "Logger2 5", "Refresh"}},
      {"D5", menu_member::kDeviceCentralCalibrate, {"Ask", "CentralCalibrate 1 5", "Refresh"}},
      {"D300", menu_member::kDeviceCentralCalibrate, {"Ask", "CentralCalibrate 6 0", "Refresh"}},
      {"D260", menu_member::kDeviceCentralCalibrate, {"Ask", "CentralCalibrate 2 0"}},
      {"D5", menu_member::kDeviceGetConfig, {"Ask", "Logger4 5", "Refresh"}},
      {"D5", menu_member::kDeviceLoadChannelFlash, {"Ask", "Logger5 5", "Refresh"}},
      {"D5", menu_member::kDeviceStoreAllChannelsFlash, {"Ask", "Logger6 5"}},
      {"D260", menu_member::kDeviceStoreAllChannelsFlash, {"Ask"}},
      {"S0051", menu_member::kDeviceDelete, {"Ask", "KillDevice 1 5 1", "Refresh"}},
      {"S2821", menu_member::kNodrexDeviceDelete, {"Ask", "KillDevice 5 2 1", "Refresh"}},
      {"D259", menu_member::kDeviceDelete, {"Ask", "KillDevice 4 0 -1", "Refresh"}},
      {"Top", menu_member::kDeviceDelete, {}},
      {"Top", menu_member::kDeviceResetPeak, {"Ask", "ResetPeak 0 -1"}},
      {"D260", menu_member::kDeviceResetPeak, {"Ask", "ResetPeak 2 0"}},
      {"D300", menu_member::kPeakValueStart, {"PeakValues 6 0 1"}},
      {"D300", menu_member::kPeakValueStop, {"PeakValues 6 0 0"}},
      {"D260", menu_member::kPeakValueStart, {}},
      {"S2652", menu_member::kDeviceProperties, {"ConfigureDevice 3 0 2"}},
      {"D260", menu_member::kNodrexDeviceProperties, {"ConfigureDevice 2 0 -1"}},
      {"Top", menu_member::kDeviceProperties, {"ConfigureDevice 0 -1 -1"}},
  };
  for (const Case& c : cases) {
    Select(c.key);
    EXPECT_EQ(Run(c.member), c.calls) << c.key << " " << c.member;
  }
  // The questions asked before the decode stop the command on No.
  host.answer = false;
  // Both commands would reach the document on Yes, as the table shows for a logger, so the lone
  // "Ask" proves that the No stopped them.
  Select("D5");
  EXPECT_EQ(Run(menu_member::kDeviceCentralBalance), Calls{"Ask"});
  EXPECT_EQ(Run(menu_member::kDeviceDelete), Calls{"Ask"});
}

TEST_F(DeviceTreeViewTest, PeakModeAlternatesAndQueriesAnswerForLoggersOnly) {
  // A slot node is enough to find its logger: S0051 leads to device 5.
  Select("S0051");
  document.peak_active = 0;
  EXPECT_EQ(Run(menu_member::kDevicePeakActive), Calls{"SetPeakActive 5 1"});
  // The fake kept the 1 written by the first run, so the second run reads it and writes 0.
  EXPECT_EQ(Run(menu_member::kDevicePeakActive), Calls{"SetPeakActive 5 0"});
  document.has_data = document.has_clock = true;
  document.peak_active = 1;
  // Device, slot and channel of the same logger must give the same answers. The channel finds its
  // logger through the place stored for 5000.
  for (const char* key : {"D5", "S0051", "C0015000"}) {
    Select(key);
    EXPECT_EQ(view.MenuState(menu_member::kDeviceStoreMeasurementEnabled), true) << key;
    EXPECT_EQ(view.MenuState(menu_member::kDevicePeakActiveActive), true) << key;
    EXPECT_EQ(view.MenuState(menu_member::kDeviceSynchronizeTimeEnabled), true) << key;
  }
  // The flags are still set here, so a false must come from the kind of the device and not from
  // the document.
  for (const char* key : {"Top", "D260", "C0033000"}) {
    Select(key);
    EXPECT_EQ(view.MenuState(menu_member::kDeviceStoreMeasurementEnabled), false) << key;
    EXPECT_EQ(view.MenuState(menu_member::kDevicePeakActiveActive), false) << key;
    EXPECT_EQ(view.MenuState(menu_member::kDeviceSynchronizeTimeEnabled), false) << key;
  }
  // An unknown member gives no value at all, which is different from an item that is off.
  EXPECT_EQ(view.MenuState("mnuOther"), std::nullopt);
}

TEST_F(DeviceTreeViewTest, ChannelMenuFollowsTheAllowedCommandTable) {
  document.allowed[kCmdBalance] = true;
  document.allowed[kCmdLoadSettings] = true;
  document.allowed[kCmdDynamicBalance] = true;
  // Switched on beforehand to show that opening the channel menu does not turn it off.
  host.enabled["mnuChannelModify"] = true;
  view.MousePress(kTreeRightButton, "C0001011");
  Run(menu_member::kChannels);
  // One query for the pressed channel serves the whole menu. The log was cleared after the press,
  // so it was made when the menu opened.
  EXPECT_EQ(document.calls, Calls{"Allowed [1011]"});
  const std::map<std::string, bool> expected = {
      {"mnuChannelsBalance", true},        {"mnuChannelsTare", false},
      {"mnuChannelsCalibrate", false},     {"mnuChannelsMeasureSensor", false},
      {"mnuChannelCopySettings", false},   {"mnuChannelPasteSettings", false},
      {"mnuChannelSaveSettings", false},   {"mnuChannelLoadSettings", true},
      {"mnuChannelSaveFlash", false},      {"mnuChannelsLoadFlash", false},
      {"mnuChannelsLoadDefault", false},   {"mnuChannelsDynamicBalance", true},
      {"mnuChannelsHide", false},          {"mnuChannelsShowAll", false},
      {"mnuChannelModify", true}};
  // Compares the whole map, so an item written by mistake fails the test just like a wrong state.
  EXPECT_EQ(host.enabled, expected);
  // After a press on a device node every item is off, without asking.
  view.MousePress(kTreeRightButton, "D0");
  Run(menu_member::kChannels);
  EXPECT_TRUE(document.calls.empty());
  EXPECT_FALSE(host.enabled["mnuChannelsBalance"]);
  EXPECT_FALSE(host.enabled["mnuChannelsDynamicBalance"]);
  // Peak items of the network-device menu: on for a measuring system only.
  view.MousePress(kTreeLeftButton, "D260");
  Run(menu_member::kNodrexDevice);
  EXPECT_FALSE(host.enabled["mnuNodrexPeakValueStart"]);
  // A module counts as its device, so the peak items are on from a node below the measuring system
  // too.
  view.MousePress(kTreeLeftButton, "S3003");
  Run(menu_member::kNodrexDevice);
  EXPECT_TRUE(host.enabled["mnuNodrexPeakValueStart"]);
  EXPECT_TRUE(host.enabled["mnuNodrexPeakValueStop"]);
}

TEST_F(DeviceTreeViewTest, DeviceMenusFollowTheSelection) {
  view.MousePress(kTreeLeftButton, "D5");
  EXPECT_TRUE(host.visible["mnuDevice"]);
  EXPECT_FALSE(host.visible["mnuNodrexDevice"]);
  EXPECT_FALSE(host.visible["mnuChannels"]);
  EXPECT_EQ(host.captions["mnuDevice"], "Logger B");
  // The count is taken after the caption of Logger B was set, and the next press lands on a
  // channel of that same logger.
  const int writes = host.caption_writes;
  view.MousePress(kTreeLeftButton, "C0015000");  // same device: caption untouched
  EXPECT_EQ(host.caption_writes, writes);
  EXPECT_TRUE(host.visible["mnuChannels"]);
  view.MousePress(kTreeLeftButton, "S300259");
  EXPECT_FALSE(host.visible["mnuDevice"]);
  EXPECT_TRUE(host.visible["mnuNodrexDevice"]);
  EXPECT_EQ(host.captions["mnuNodrexDevice"], "Corvalo 2600");
  // Virtual channels get neither device menu in the bar, although a right click on the same node
  // does open a popup.
  view.MousePress(kTreeLeftButton, "D259");
  EXPECT_FALSE(host.visible["mnuDevice"]);
  EXPECT_FALSE(host.visible["mnuNodrexDevice"]);
  // The key has the form of a channel, but 9999 has no place in the document, so there is no
  // device whose menu could be shown.
  view.MousePress(kTreeLeftButton, "C0009999");  // unknown channel: only the channel menu
  EXPECT_TRUE(host.visible["mnuChannels"]);
  EXPECT_FALSE(host.visible["mnuNodrexDevice"]);
  view.FocusLost();
  EXPECT_FALSE(host.visible["mnuChannels"]);
  // Brings back the menus of the last pressed node without a new press.
  view.Activated();
  EXPECT_TRUE(host.visible["mnuChannels"]);
  EXPECT_EQ(host.active_menus, 1);
}

TEST_F(DeviceTreeViewTest, PopupPerNodeKind) {
  // Allows two of the cards in slot 2, the slot of S0002, for the checks after the loop.
  document.cards_allowed[{kCardTX2B, 2}] = true;
  document.cards_allowed[{kCardTX4V, 2}] = true;
  // Each expected text is the menu and its default item. Channels of the Gantner network and the
  // e.gate open nothing, while a press beside the nodes acts like one on the top node.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"D0", "mnuDevice/mnuDeviceProperties"},
      {"S0002", "mnuPopupCards/mnuCardEmpty"},
      {"C0001011", "mnuChannels/mnuChannelModify"},
      {"D260", "mnuNodrexDevice/mnuNodrexDeviceProperties"},
      {"C0022001", "mnuChannels/mnuChannelModify"},
      {"D259", "mnuNodrexDevice/mnuNodrexDeviceProperties"},
      {"C0067000", "mnuChannels/mnuChannelModify"},
      {"S300259", "mnuNodrexDevice/mnuNodrexDeviceProperties"},
      {"C0033000", "mnuChannels/mnuChannelModify"},
      {"S2651", "mnuNodrexDevice/mnuNodrexDeviceProperties"},
      {"D282", "mnuNodrexDevice/mnuNodrexDeviceProperties"},
      {"C0044000", ""},
      {"C0056001", ""},
      {"Top", "mnuGlobal/mnuLoggingRules"},
      {std::nullopt, "mnuGlobal/mnuLoggingRules"},
  };
  for (const auto& [key, popup] : cases) {
    host.popups.clear();
    view.MousePress(kTreeRightButton, key);
    view.MouseRelease(kTreeRightButton);
    EXPECT_EQ(host.popups.empty() ? "" : host.popups.front(), popup) << key.value_or("<none>");
    // A press beside the nodes has no key to compare with the selection.
    if (key) {
      EXPECT_EQ(window.selected, key);  // the popup's commands meet this node
    }
  }
  // The press itself sets the card items, before the release opens the popup. TX4B has no entry in
  // the fake and is refused.
  view.MousePress(kTreeRightButton, "S0002");
  EXPECT_TRUE(host.enabled["mnuCardTX2B"]);
  EXPECT_FALSE(host.enabled["mnuCardTX4B"]);
  EXPECT_TRUE(host.enabled["mnuCardTX4V"]);
  // The item for an empty slot is not written at all, so it keeps whatever state the menu gave it.
  EXPECT_EQ(host.enabled.count("mnuCardEmpty"), 0u);
  host.popups.clear();
  // The buttons are a bit mask, and both bits together do not count as a right click.
  view.MouseRelease(kTreeLeftButton | kTreeRightButton);  // not the right button alone
  EXPECT_TRUE(host.popups.empty());
}

TEST_F(DeviceTreeViewTest, KeysDoubleClickAndLabelEdit) {
  // Delete: a channel, a device, nothing on a logger slot.
  Select("C0015000");
  document.calls.clear();
  view.KeyUp(kTreeKeyDelete, 0);
  // The key takes the same way as the menu command, question included.
  EXPECT_EQ(document.calls, (Calls{"Ask", "Delete [5000]"}));
  Select("S0051");
  document.calls.clear();
  view.KeyUp(kTreeKeyDelete, 1);
  EXPECT_TRUE(document.calls.empty());
  Select("S2821");
  document.calls.clear();
  view.KeyUp(kTreeKeyDelete, 0);
  // A module outside the loggers can be deleted by key, and the call names its slot: kind 5,
  // device 2, slot 1.
  EXPECT_EQ(document.calls, (Calls{"Ask", "KillDevice 5 2 1", "Refresh"}));
  // F2: devices and channels only; Shift+F2 nothing.
  for (const auto& [key, edits] : std::vector<std::pair<std::string, int>>{
           {"Top", 0}, {"S0001", 0}, {"S3003", 0}, {"D0", 1}, {"C0001000", 1}}) {
    Select(key);
    window.label_edits = 0;
    view.KeyUp(kTreeKeyF2, 0);
    EXPECT_EQ(window.label_edits, edits) << key;
  }
  view.KeyUp(kTreeKeyF2, 1);
  // C0001000 is still selected and its one edit was counted in the loop, so 1 means that Shift+F2
  // added none.
  EXPECT_EQ(window.label_edits, 1);
  // Rename: the document hands back the name as stored.
  Select("C0001000");
  ASSERT_TRUE(view.BeforeLabelEdit());
  std::string text = "Load";
  document.calls.clear();
  view.AfterLabelEdit(&text);
  // The log has the name as typed and the text has the name as the document changed it; the view
  // must pass the text on by pointer for the label to show the stored name.
  EXPECT_EQ(document.calls, Calls{"ChannelName Load 1000"});
  EXPECT_EQ(text, "Load_1");
  Select("D260");
  ASSERT_TRUE(view.BeforeLabelEdit());
  text = "Bus";
  document.calls.clear();
  view.AfterLabelEdit(&text);
  EXPECT_EQ(document.calls, Calls{"DeviceName Bus 2 0"});
  // Double-click.
  const std::pair<std::string, Calls> clicks[] = {
      {"D260", {"ConfigureDevice 2 0 -1"}},
      {"C0001000", {"ConfigureChannel 1000"}},
      {"S2651", {"ConfigureDevice 3 0 1"}},
      {"S0001", {}},
      {"Top", {}},
  };
  for (const auto& [key, calls] : clicks) {
    // Press and selection are set to the same node, as a real click leaves them, before the
    // double-click is sent.
    view.MousePress(kTreeLeftButton, key);
    Select(key);
    document.calls.clear();
    view.DoubleClick();
    EXPECT_EQ(document.calls, calls) << key;
  }
}

// Reads the ids back from the drag bytes: a four-byte count, then four bytes for each id, lowest
// first. The highest byte is widened to unsigned before the shift, so that 0x80 does not run into
// the sign of an int; -2147483647 is stored as 01 00 00 80 and needs this. A rest of fewer than
// four bytes is left out.
std::vector<int32_t> IdsOf(const DragData& data) {
  std::vector<int32_t> ids;
  for (size_t at = 4; at + 4 <= data.bytes.size(); at += 4) {
    ids.push_back(static_cast<int32_t>(data.bytes[at] | data.bytes[at + 1] << 8 |
                                       data.bytes[at + 2] << 16 |
                                       static_cast<uint32_t>(data.bytes[at + 3]) << 24));
  }
  return ids;
}

TEST_F(DeviceTreeViewTest, DragCarriesChannelListsInTheDragFormat) {
  // A device collects the channels of its modules in order. D0 leaves out id -1, and D282 includes
  // 6000, whose module has no node. S0052 has no node either, and its slot holds no channels. An
  // empty list means that no drag may start.
  const std::pair<std::optional<std::string>, std::vector<int32_t>> cases[] = {
      {"D0", {1000, 1001, 1010, 1011, 1013}},
      {"S0002", {1010, 1011, 1013}},
      {"C0001011", {1011}},
      {"D260", {2000, 2001}},
      {"C0022001", {2001}},
      {"D300", {3000}},
      {"S3003", {3000}},
      {"S300259", {}},
      {"D265", {4000, 4001, 4002}},
      {"S2652", {4002}},
      {"D282", {6000, 6001}},
      {"D259", {7000, -2147483647}},
      {"S0052", {}},
      {"Top", {}},
      {std::nullopt, {}},
  };
  for (const auto& [key, ids] : cases) {
    window.drags.clear();
    view.MousePress(kTreeLeftButton, key);
    view.MouseMove(kTreeLeftButton);
    // The fake returns from RunDrag at once, so the view must have taken its dragging flag down
    // again by now.
    EXPECT_FALSE(view.dragging());
    if (ids.empty()) {
      EXPECT_TRUE(window.drags.empty()) << key.value_or("<none>");
      continue;
    }
    ASSERT_EQ(window.drags.size(), 1u) << *key;
    EXPECT_EQ(window.drags[0].format, "Quovex NT Data");
    EXPECT_EQ(window.drags[0].bytes.size(), 4 + 4 * ids.size());
    // The first byte is the low part of the count, which is enough here because no list reaches
    // 256 ids.
    EXPECT_EQ(window.drags[0].bytes[0], ids.size());
    EXPECT_EQ(IdsOf(window.drags[0]), ids) << *key;
  }
  // One channel: exactly eight bytes, little-endian.
  view.MousePress(kTreeLeftButton, "C0067000");
  // Cleared after the press, so the one drag counted below comes from the move. The right button
  // starts a drag as well.
  window.drags.clear();
  view.MouseMove(kTreeRightButton);
  ASSERT_EQ(window.drags.size(), 1u);
  // A count of 1, then 7000, which is 0x1B58 and so 0x58 before 0x1B.
  EXPECT_EQ(window.drags[0].bytes,
            (std::vector<uint8_t>{1, 0, 0, 0, 0x58, 0x1B, 0, 0}));
  window.drags.clear();
  view.MouseMove(0);
  EXPECT_TRUE(window.drags.empty());
  // An empty virtual-channel group refuses the drag.
  document.Device(kDeviceKindVirtualGroup).channels.clear();
  view.MousePress(kTreeLeftButton, "D259");
  view.MouseMove(kTreeLeftButton);
  EXPECT_TRUE(window.drags.empty());
}

TEST_F(DeviceTreeViewTest, RefreshConnectionRecoloursDevicesAndModules) {
  // The key must exist, since Find gives null for an unknown one. The image is returned as a copy,
  // so the reading is not tied to the node.
  auto image = [&](const char* key) { return window.Find(key)->image; };
  // The states changed: the families give the images of the new ones.
  document.snapshot.devices[0].image = LoggerImage(false);
  document.Device(kDeviceKindBusNetwork).image = StatusImage(2);
  ViewDevice& system = document.Device(kDeviceKindMeasuringSystem);
  system.image = StatusImage(0);
  // Modules are recoloured from the refresh image, not from the image used when the tree is built.
  system.modules[0].refresh_image = ModuleCommImage(4);
  system.modules[1].refresh_image = ModuleCommImage(16);
  ViewDevice& gantner = document.Device(kDeviceKindGantnerNetwork);
  gantner.image = ConnectStateImage(1);
  // State 7 gives an empty image, so S2651 has to stay GOOD from the build.
  gantner.modules[0].refresh_image = ConnectStateImage(7);  // keeps its image
  gantner.modules[1].refresh_image = ConnectStateImage(1);
  ViewDevice& egate = document.Device(kDeviceKindEGate);
  egate.image = ConnectStateImage(2);
  // The refresh image of this module is empty, so the new build image must not reach the node:
  // S2821 stays LINE.
  egate.modules[1].image = kImageBad;  // a module image of the build only
  view.RefreshConnection();
  EXPECT_EQ(image("D0"), "BAD");
  EXPECT_EQ(image("D5"), "BAD");
  EXPECT_EQ(image("D260"), "GOOD");
  EXPECT_EQ(image("D300"), "BAD");
  EXPECT_EQ(image("S3003"), "POKER");
  EXPECT_EQ(image("S300259"), "GOOD");
  EXPECT_EQ(image("D265"), "POKER");
  EXPECT_EQ(image("S2651"), "GOOD");
  EXPECT_EQ(image("S2652"), "POKER");
  EXPECT_EQ(image("D282"), "GOOD");
  EXPECT_EQ(image("S2821"), "LINE");
  EXPECT_EQ(image("D259"), "LINE");
  // A Gantner state outside 0..2 keeps the image.
  document.Device(kDeviceKindGantnerNetwork).image = ConnectStateImage(3);
  view.RefreshConnection();
  EXPECT_EQ(image("D265"), "POKER");
}

TEST_F(DeviceTreeViewTest, RecordRoundTrip) {
  window.place = {120, 240, 4000, 3000};
  PropertyBag bag;
  view.StoreProperties(bag);
  // A window in the normal state stores no WindowState key, and its absence must load as normal
  // again.
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"Section", "Left", "Top", "Width", "Height"}));
  std::string section;
  ASSERT_EQ(bag.ReadProperty("Section").ToString(&section), S_OK);
  EXPECT_EQ(section, "WindowDeviceView");
  testing::FakeTreeWindow other;
  DeviceTreeView restored(&document, &other, &host);
  restored.LoadProperties(bag);
  EXPECT_EQ(other.place.left, 120);
  EXPECT_EQ(other.place.top, 240);
  EXPECT_EQ(other.place.width, 4000);
  EXPECT_EQ(other.place.height, 3000);
  EXPECT_EQ(other.state, kTreeWindowNormal);

  window.state = kTreeWindowMaximized;
  PropertyBag maximized;
  view.StoreProperties(maximized);
  EXPECT_EQ(maximized.Names(), (std::vector<std::string>{"Section", "WindowState", "Left", "Top",
                                                         "Width", "Height"}));
  testing::FakeTreeWindow third;
  // A place unlike the stored one, so that an applied position would show.
  third.place = {1, 2, 3, 4};
  DeviceTreeView again(&document, &third, &host);
  again.LoadProperties(maximized);
  EXPECT_EQ(third.state, kTreeWindowMaximized);
  EXPECT_EQ(third.place.left, 1);  // the stored position is ignored
}

TEST(DeviceTreeViewWithoutDocument, EmptyTreeAndCommandsDoNothing) {
  testing::FakeTreeWindow window;
  testing::FakeTreeHost host;
  // Without a document the window and host are still needed, as loading, menus and closing go
  // through them.
  DeviceTreeView view(nullptr, &window, &host);
  view.Load();
  EXPECT_TRUE(window.nodes.empty());
  view.RefreshConnection();
  // The host answers Yes by default, so the missing refresh below comes from the missing document
  // and not from a refusal. The members still count as handled.
  EXPECT_TRUE(view.HandleMenuCommand(menu_member::kDeviceDelete));
  EXPECT_TRUE(view.HandleMenuCommand(menu_member::kChannels));
  EXPECT_TRUE(view.HandleMenuCommand(menu_member::kDeviceProperties));
  EXPECT_EQ(host.refreshes, 0);
  view.SilentClose();
  EXPECT_TRUE(window.closed);
}

}  // namespace
}  // namespace mv
