/*
 * Stands in for the three partners of the device tree view: the document it reads and commands,
 * the tree window it fills, and the host that owns menus and questions. Commands become short text
 * lines in one log, and a host pointed at that log adds its questions and refreshes, so a test can
 * compare the whole sequence of a command. Answers come from public fields that a test sets
 * beforehand. The demo document gives the node, command and drag tests one common set of devices,
 * so a change to it shifts the expected keys and counts in those tests.
 */
#ifndef MV_TESTS_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_FAKES_H_
#define MV_TESTS_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_FAKES_H_

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/document/device_families.h"
#include "app/views/tree_settings/device_tree_document.h"
#include "app/views/tree_settings/device_tree_window.h"

namespace mv::testing {

// A document of every device kind: what the tree reads comes from
// `snapshot`, every command is written into `calls`.
class FakeTreeDocument : public DeviceTreeDocument {
 public:
  FakeTreeDocument();

  DeviceTreeSnapshot snapshot;
  // Maps a channel id to device kind, device index and slot. An id without an entry counts as
  // unknown, even if the snapshot holds a channel of that id.
  std::map<int32_t, TreeChannelPlace> places;
  std::vector<std::string> calls;
  // Value-initialized, so every command starts out as not allowed. The same table is returned
  // whatever channels are asked about.
  AllowedCommands allowed{};
  // One value shared by all loggers of the fake; the logger number passed in is ignored when it is
  // read.
  int16_t peak_active = 0;
  bool has_data = false;
  bool has_clock = false;
  std::map<std::pair<int32_t, int16_t>, bool> cards_allowed;  // (card, slot)

  DeviceTreeSnapshot Snapshot() override { return snapshot; }
  int16_t MaxAddress() override;
  TreeChannelPlace LocateDevice(int16_t number) override;
  bool DeviceExists(int32_t kind, int16_t index) override;
  // What the document's own families answer.
  DeviceMenus Menus(int32_t kind) override {
    // Uses the real families, so the menu rules under test are the program's own. A kind without a
    // family gets default menus.
    const DeviceFamily* family = families_.Find(kind);
    return family != nullptr ? family->Menus() : DeviceMenus{};
  }
  // The snapshot's device of a kind, for a test to change.
  ViewDevice& Device(int32_t kind) {
    // Returns the first match, so for loggers this is Logger A. The reference points into the
    // snapshot and ends when its device list is replaced or resized.
    for (ViewDevice& device : snapshot.devices)
      if (device.kind == kind) return device;
    throw std::out_of_range("no device of that kind");
  }
  std::string DeviceName(int32_t kind, int16_t index) override;
  TreeChannelPlace LocateChannel(int32_t id) override;

  void ChannelCopySettingsToClipboard(int32_t id) override { Call("CopySettings", id); }
  void ChannelLoadSettings(int32_t id) override { Call("LoadSettings", id); }
  void ChannelSaveSettings(int32_t id) override { Call("SaveSettings", id); }
  void ConfigureChannel(int32_t id) override { Call("ConfigureChannel", id); }
  void ChannelsPasteSettingsFromClipboard(std::span<const int32_t> ids) override {
    List("PasteSettings", ids);
  }
  void ChannelsSaveFlash(std::span<const int32_t> ids) override { List("SaveFlash", ids); }
  void ChannelsDelete(std::span<const int32_t> ids) override { List("Delete", ids); }
  // The mode becomes part of the name, so mode 3 on channel 1011 is logged as "Balance3 [1011]".
  void ChannelsBalance(std::span<const int32_t> ids, int16_t mode) override {
    List("Balance" + std::to_string(mode), ids);
  }
  void ChannelsCalibrate(std::span<const int32_t> ids) override { List("Calibrate", ids); }
  void ChannelsLoadDefault(std::span<const int32_t> ids) override { List("LoadDefault", ids); }
  void ChannelsLoadFromFlash(std::span<const int32_t> ids) override { List("LoadFlash", ids); }
  void ChannelsMeasureSensor(std::span<const int32_t> ids) override {
    List("MeasureSensor", ids);
  }
  AllowedCommands ChannelsAllowedCommands(std::span<const int32_t> ids) override {
    // Even this query is logged, which lets a test prove that the view asked once, or not at all.
    List("Allowed", ids);
    return allowed;
  }
  void ChannelChangeName(int32_t id, std::string* name) override {
    // Logged before the suffix is added, so the log shows the name as typed while the caller gets
    // the stored one: "Load" is logged and "Load_1" comes back.
    Call("ChannelName " + *name, id);
    *name += "_1";
  }
  void KillDevice(int32_t kind, int16_t device, int16_t slot) override {
    Call("KillDevice", kind, device, slot);
  }
  void ConfigureDevice(int32_t kind, int16_t device, int16_t slot) override {
    Call("ConfigureDevice", kind, device, slot);
  }
  void ResetPeakValues(int32_t kind, int16_t device) override {
    Call("ResetPeak", kind, device);
  }
  void DeviceChangeName(int32_t kind, int16_t device, std::string* name) override {
    Call("DeviceName " + *name, kind, device);
  }
  void SetSlotCard(int16_t logger, int16_t slot, int32_t card) override {
    Call("SetCard", logger, slot, card);
  }
  bool IsCardAllowed(int16_t, int32_t card, int16_t slot) override {
    // A pair without an entry reads as false, so a card is refused unless a test has allowed it
    // for that slot. The logger is not looked at.
    return cards_allowed[{card, slot}];
  }
  void RunLoggerCommand(int16_t logger, LoggerCommand command) override {
    // The digit in the log is the numeric value of the command: command 7 on logger 5 gives
    // "Logger7 5".
    Call("Logger" + std::to_string(static_cast<int>(command)), logger);
  }
  int16_t LoggerPeakActive(int16_t) override { return peak_active; }
  void SetLoggerPeakActive(int16_t logger, int16_t active) override {
    Call("SetPeakActive", logger, active);
    // Kept so that the next read sees it. Without this a toggle that reads the old mode would
    // write the same value twice.
    peak_active = active;
  }
  bool LoggerHasMeasurementData(int16_t) override { return has_data; }
  bool LoggerHasRealtimeClock(int16_t) override { return has_clock; }
  // Loggers, bus networks and measuring systems have a central balance;
  // loggers and measuring systems a central calibration.
  bool CentralBalance(int32_t kind, int16_t device) override {
    // Logged before the answer is worked out, so a refused device leaves a line too. The view asks
    // for a refresh only on true, which the tests see as a missing "Refresh" for the Gantner
    // network.
    Call("CentralBalance", kind, device);
    return kind == kDeviceKindLogger || kind == kDeviceKindBusNetwork ||
           kind == kDeviceKindMeasuringSystem;
  }
  bool CentralCalibrate(int32_t kind, int16_t device) override {
    Call("CentralCalibrate", kind, device);
    return kind == kDeviceKindLogger || kind == kDeviceKindMeasuringSystem;
  }
  void SetPeakValueDetection(int32_t kind, int16_t device, bool on) override {
    Call("PeakValues", kind, device, on ? 1 : 0);
  }

 private:
  DeviceFamilies families_;
  // Appends each argument after a space through a fold expression, so Call("KillDevice", 1, 5, 1)
  // gives "KillDevice 1 5 1". Arguments must be numbers that std::to_string accepts.
  template <typename... Args>
  void Call(const std::string& name, Args... args) {
    std::string text = name;
    ((text += " " + std::to_string(args)), ...);
    calls.push_back(text);
  }
  void List(const std::string& name, std::span<const int32_t> ids) {
    std::string text = name + " [";
    // The comma goes before each id but the first: 1010 and 1011 give "[1010,1011]", and an empty
    // list gives "[]".
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    calls.push_back(text + "]");
  }
};

// The tree control as a node list; the selected key is set by the test.
class FakeTreeWindow : public DeviceTreeWindow {
 public:
  std::vector<TreeNode> nodes;
  std::optional<std::string> selected;
  std::vector<DragData> drags;
  int label_edits = 0;
  int focus_taken = 0;
  int state = kTreeWindowNormal;
  TreeWindowPlace place{80, 80, 3150, 2550};
  bool closed = false;

  void SetNodes(const std::vector<TreeNode>& list) override {
    nodes = list;
    // A refill drops the selection, so a view that wants to keep the selected node has to select
    // it again afterwards.
    selected.reset();
  }
  std::optional<std::string> SelectedKey() const override { return selected; }
  bool SelectKey(const std::string& key) override {
    // An unknown key leaves the old selection as it is and reports false.
    if (Find(key) == nullptr) return false;
    selected = key;
    return true;
  }
  // Direct children only, in list order; channels below a module are not among the children of the
  // device.
  std::vector<std::string> ChildKeys(const std::string& key) const override {
    std::vector<std::string> keys;
    for (const TreeNode& node : nodes)
      if (node.parent_key == key) keys.push_back(node.key);
    return keys;
  }
  void SetNodeImage(const std::string& key, const std::string& image) override {
    // An unknown key is ignored, but an empty image is written like any other. Keeping the old
    // image for an empty one is therefore up to the view.
    if (TreeNode* node = Find(key)) node->image = image;
  }
  void StartLabelEdit() override { ++label_edits; }
  void RunDrag(const DragData& data) override { drags.push_back(data); }
  void TakeFocus() override { ++focus_taken; }
  std::string Title() const override { return "Device View"; }
  int WindowState() const override { return state; }
  void SetWindowState(int s) override { state = s; }
  TreeWindowPlace Place() const override { return place; }
  void Move(const TreeWindowPlace& p) override { place = p; }
  void Show() override {}
  bool Visible() const override { return true; }
  void ShowAndActivate() override {}
  void Close() override { closed = true; }

  // The pointer goes into the node list and is invalid after the next SetNodes.
  TreeNode* Find(const std::string& key) {
    auto it = std::find_if(nodes.begin(), nodes.end(),
                           [&](const TreeNode& n) { return n.key == key; });
    return it == nodes.end() ? nullptr : &*it;
  }
};

// The main window's menus as a record of their states.
class FakeTreeHost : public DeviceTreeHost {
 public:
  std::map<std::string, bool> visible;
  std::map<std::string, std::string> captions;
  // Holds just the items that were written, so a test can tell an item switched off from one never
  // touched.
  std::map<std::string, bool> enabled;
  std::vector<std::string> popups;  // "menu/default"
  // Counts each write, even one that repeats the caption, so that needless writes show up.
  int caption_writes = 0;
  int refreshes = 0;
  int questions = 0;
  bool answer = true;
  int active_menus = 0;
  int closed = 0;
  // Set to the document's call list to get questions, commands and refreshes in one order. While
  // it is null they are merely counted.
  std::vector<std::string>* log = nullptr;  // questions go into the command log too

  void SetMenuVisible(const std::string& menu, bool v) override { visible[menu] = v; }
  std::string MenuCaption(const std::string& menu) const override {
    auto it = captions.find(menu);
    return it == captions.end() ? "" : it->second;
  }
  void SetMenuCaption(const std::string& menu, const std::string& caption) override {
    captions[menu] = caption;
    ++caption_writes;
  }
  void SetMenuEnabled(const std::string& item, bool e) override { enabled[item] = e; }
  void ShowPopup(const std::string& menu, const std::string& default_item) override {
    popups.push_back(menu + "/" + default_item);
  }
  void ShowActiveViewMenus() override { ++active_menus; }
  void RequestRefresh() override {
    ++refreshes;
    if (log) log->push_back("Refresh");
  }
  bool Confirm() override {
    ++questions;
    if (log) log->push_back("Ask");
    return answer;
  }
  void ViewClosed() override { ++closed; }
};

// The demo document: two loggers, a bus network, a measuring system, the
// Gantner module network, an e.gate and two virtual channels, with the
// images their families give their states.

inline FakeTreeDocument::FakeTreeDocument() {
  DeviceTreeSnapshot& s = snapshot;
  s.has_document = true;
  s.product_name = "Tessavo 7400";
  // A logger slot has the line image, no refresh image and a node of its own.
  auto slot = [](int32_t number, std::string text, std::vector<ViewChannel> channels) {
    return ViewModule{number, std::move(text), kImageLine, "", true, std::move(channels)};
  };
  ViewDevice logger_a{kDeviceKindLogger, 0, 0, "Logger A", kImageGood, {}, {}};
  // Id -1 marks a channel that must show up neither as a node nor in a drag list.
  logger_a.modules = {slot(1, "TX2B", {{1000, "Force"}, {1001, "Torque"}}),
                      slot(2, "TX4V 2", {{1010, "V1"}, {1011, "V2"}, {-1, "gone"}, {1013, "V4"}})};
  ViewDevice logger_b{kDeviceKindLogger, 5, 5, "Logger B", kImageBad, {}, {}};
  logger_b.modules = {slot(1, "TX4B", {{5000, "B1"}, {5001, "B2"}, {5002, "B3"}, {5003, "B4"}}),
                      slot(2, "Empty 2", {})};
  logger_b.modules[1].has_node = false;  // under the four-channel card
  ViewDevice bus{kDeviceKindBusNetwork, 0, 260, "Tenrix Network", kImagePoker,
                 {{2000, "Channel_A0.0"}, {2001, "Strain"}}, {}};
  ViewDevice system{kDeviceKindMeasuringSystem, 0, 300, "Corvalo 2600", kImageGood, {}, {}};
  // The refresh images differ from the build images, so a connection refresh changes these nodes
  // even when no test has altered a state.
  system.modules = {{3, "Addr. A3 (SN11)", kImageGood, kImageBad, true, {{3000, "M1"}}},
                    {259, "Bridge (B3, SB1234)", kImageBad, kImagePoker, true, {}}};
  ViewDevice gantner{kDeviceKindGantnerNetwork, 0, 265, "ISM Network", "", {}, {}};
  gantner.modules = {{1, "Q.bloxx A1", kImageGood, kImageGood, true, {{4000, "G1"}, {4001, "G2"}}},
                     {2, "Q.bloxx A2", kImageBad, kImageBad, true, {{4002, "G3"}}}};
  ViewDevice egate{kDeviceKindEGate, 2, 282, "e.gate", kImagePoker, {}, {}};
  // Module 0 has no node, so its channel is missing from the tree, yet the drag list of the whole
  // device still carries 6000.
  egate.modules = {{0, "", kImageLine, "", false, {{6000, "Loose"}}},
                   {1, "Mod 1", kImageLine, "", true, {{6001, "E1"}}}};
  // The large negative id checks that keys and drag bytes keep the sign.
  ViewDevice group{kDeviceKindVirtualGroup, 0, 259, "Virtual Channels", kImageLine,
                   {{7000, "Sum"}, {-2147483647, "Neg"}}, {}};
  s.devices = {logger_a, logger_b, bus, system, gantner, egate, group};
  // Written as kind, device index and slot, so 1011 lies on kind 1, device 0, slot 2. Just the
  // channels that tests locate are listed.
  places = {{1000, {1, 0, 1}}, {1011, {1, 0, 2}}, {5000, {1, 5, 1}}, {2001, {2, 0, 1}},
            {3000, {6, 0, 3}}, {4000, {3, 0, 0}}, {6001, {5, 2, 0}}, {7000, {4, 0, 0}}};
}

// Equal to the index of Logger B, the highest logger of the demo document.
inline int16_t FakeTreeDocument::MaxAddress() { return 5; }

inline TreeChannelPlace FakeTreeDocument::LocateDevice(int16_t number) {
  const DeviceFamily* family = families_.FindByDeviceNumber(number);
  if (family == nullptr || (family->kind() == kDeviceKindLogger && number > MaxAddress()))
    return {kDeviceKindNone, -1, 0};
  return {family->kind(), static_cast<int16_t>(number - family->first_device_number()), 0};
}

// Compares the index, not the device number, so the e.gate is found as 2 and not as 282.
inline bool FakeTreeDocument::DeviceExists(int32_t kind, int16_t index) {
  for (const ViewDevice& device : snapshot.devices)
    if (device.kind == kind && device.index == index) return true;
  return false;
}

inline std::string FakeTreeDocument::DeviceName(int32_t kind, int16_t index) {
  for (const ViewDevice& device : snapshot.devices)
    if (device.kind == kind && device.index == index) return device.name;
  return "";
}

inline TreeChannelPlace FakeTreeDocument::LocateChannel(int32_t id) {
  auto it = places.find(id);
  // The index -1 tells the caller that no device belongs to this id.
  if (it == places.end()) return {0, -1, 0};
  return it->second;
}

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_FAKES_H_
