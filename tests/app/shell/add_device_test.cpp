// The Insert menu's add-device commands over a recorded device table.
#include "app/shell/add_device.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace mv {
namespace {

// Keeps the occupied places in a set and writes every call that acts on the tables into one
// ordered list, so that a test can compare the whole sequence at once. InUse and ShowLoggerDialog
// are plain questions and leave no entry, which is why a cancelled logger dialog leaves the list
// empty.
class FakeTables : public DeviceTables {
 public:
  bool InUse(AddedDevice kind, int index) const override {
    return used.count({kind, index}) != 0;
  }
  bool Create(AddedDevice kind, int index) override {
    Note("Create", kind, index);
    used.insert({kind, index});
    return true;
  }
  void SelectDefaultInterface(AddedDevice kind, int index) override {
    Note("SelectDefaultInterface", kind, index);
  }
  void SetName(AddedDevice kind, int index, const std::string& name) override {
    Note("SetName " + name, kind, index);
  }
  void PresetEGate(int index) override { Note("PresetEGate", AddedDevice::kEGate, index); }
  bool ShowProperties(AddedDevice kind, int index) override {
    Note("ShowProperties", kind, index);
    // Stands for the user's answer to the properties dialog: false plays Cancel, after which the
    // tests expect a KillDevice.
    return accept;
  }
  void KillDevice(AddedDevice kind, int index) override {
    Note("KillDevice", kind, index);
    // The place is given up as well as noted, so InUse tells afterwards whether the device is
    // really gone.
    used.erase({kind, index});
  }
  LoggerDialogResult ShowLoggerDialog() override { return logger; }
  void RegisterLogger(const std::string& conn) override { calls.push_back("Register " + conn); }
  void ProcessDatalogSettings(const std::string& conn, const std::string& text) override {
    calls.push_back("Datalog " + conn + " " + text);
  }
  void AddVirtualChannel() override { calls.push_back("AddVirtualChannel"); }
  void AddRosetteChannel() override { calls.push_back("AddRosetteChannel"); }

  // Writes the kind as its enum number followed by the index, so "Create 6/1" is a measuring
  // system at place 1. Renumbering AddedDevice therefore breaks the expected texts below.
  void Note(const std::string& call, AddedDevice kind, int index) {
    calls.push_back(call + " " + std::to_string(static_cast<int>(kind)) + "/" +
                    std::to_string(index));
  }

  std::set<std::pair<AddedDevice, int>> used;
  bool accept = true;
  LoggerDialogResult logger;
  std::vector<std::string> calls;
};

class AddDeviceTest : public ::testing::Test {
 protected:
  // Both callbacks write into the same list as the table calls, which lets the tests check when
  // "changed" and "refresh" come relative to them.
  AddDeviceTest()
      : commands_(&tables_, [this] { Mark("changed"); }, [this] { Mark("refresh"); }) {}
  void Mark(const std::string& what) { tables_.calls.push_back(what); }

  FakeTables tables_;
  AddDeviceCommands commands_;
};

TEST_F(AddDeviceTest, MeasuringSystemFillsTheFirstGapAndIsNamedByItsPlace) {
  // Places 0 and 2 are taken, so the search stops at 1. The name counts from one, which turns
  // index 1 into Cor_2.
  tables_.used = {{AddedDevice::kMeasuringSystem, 0}, {AddedDevice::kMeasuringSystem, 2}};
  tables_.accept = false;
  // Add returns the chosen index even when the dialog is refused and the device is removed again;
  // -1 is kept for a full table.
  EXPECT_EQ(1, commands_.Add(AddedDevice::kMeasuringSystem));
  EXPECT_EQ((std::vector<std::string>{"Create 6/1", "SetName Cor_2 6/1",
                                      "SelectDefaultInterface 6/1", "changed", "refresh",
                                      "ShowProperties 6/1", "KillDevice 6/1", "refresh"}),
            tables_.calls);
  EXPECT_TRUE(tables_.InUse(AddedDevice::kMeasuringSystem, 0));
  EXPECT_TRUE(tables_.InUse(AddedDevice::kMeasuringSystem, 2));
}

TEST_F(AddDeviceTest, FullTablesDoNothing) {
  for (AddedDevice kind : {AddedDevice::kBusNetwork, AddedDevice::kMeasuringSystem,
                           AddedDevice::kGantnerNetwork, AddedDevice::kEGate}) {
    // Fills each place from 0 to TableSize - 1, so no gap is left for Add to find.
    for (int k = 0; k < TableSize(kind); ++k) tables_.used.insert({kind, k});
    tables_.calls.clear();
    EXPECT_EQ(-1, commands_.Add(kind));
    EXPECT_TRUE(tables_.calls.empty());
  }
  EXPECT_EQ(1, TableSize(AddedDevice::kGantnerNetwork));
}

TEST_F(AddDeviceTest, CancelledEGateLeavesItsPlaceEmptyAndTheDocumentChanged) {
  for (int k = 0; k < 3; ++k) tables_.used.insert({AddedDevice::kEGate, k});
  tables_.accept = false;
  EXPECT_EQ(3, commands_.Add(AddedDevice::kEGate));
  EXPECT_FALSE(tables_.InUse(AddedDevice::kEGate, 3));
  EXPECT_EQ((std::vector<std::string>{"Create 5/3", "PresetEGate 5/3", "changed", "refresh",
                                      "ShowProperties 5/3", "KillDevice 5/3", "refresh"}),
            tables_.calls);
}

TEST_F(AddDeviceTest, AcceptedBusNetworkAndGantnerStay) {
  EXPECT_EQ(0, commands_.Add(AddedDevice::kBusNetwork));
  EXPECT_EQ(0, commands_.Add(AddedDevice::kGantnerNetwork));
  // The closing refresh follows an accepted dialog too. The Gantner network goes from Create
  // straight to "changed", with no default interface to select.
  EXPECT_EQ((std::vector<std::string>{"Create 2/0", "SelectDefaultInterface 2/0", "changed",
                                      "refresh", "ShowProperties 2/0", "refresh", "Create 3/0",
                                      "changed", "refresh", "ShowProperties 3/0", "refresh"}),
            tables_.calls);
}

TEST_F(AddDeviceTest, LoggerDialog) {
  commands_.AddLogger();  // cancelled
  EXPECT_TRUE(tables_.calls.empty());
  // Accepted, with a connection but empty datalog settings: the logger is registered and no
  // Datalog call follows.
  tables_.logger = {true, "COM1:9600", ""};
  commands_.AddLogger();
  EXPECT_EQ((std::vector<std::string>{"Register COM1:9600", "changed", "refresh"}),
            tables_.calls);
  tables_.calls.clear();
  tables_.logger.datalog_settings = "L1";
  commands_.AddLogger();
  // The settings are processed last, after the logger they belong to has been registered.
  EXPECT_EQ("Datalog COM1:9600 L1", tables_.calls.back());
}

}  // namespace
}  // namespace mv
