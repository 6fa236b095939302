// The bus network's record, the older record's conversion and the export.
#include <gtest/gtest.h>

#include "app/devices/busnet/nodrex_device.h"
#include "busnet_test_support.h"
#include "platform/safe_array.h"

namespace mv::testing {
namespace {

// Each test gets a new control and device on the fixture's simulation. Fresh() makes a second pair
// on that same simulation, so a test can write a record from one device and read it into another.
// fresh_control holds the control of the latest Fresh() call only, so a test that needs two copies
// must keep the first control itself.
class NodrexRecordTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    control = NodrexCtrl::Create(simulation_);
    device = clsNodrexDevice::Create(control, program_.Services());
  }
  std::shared_ptr<clsNodrexDevice> Fresh() {
    fresh_control = NodrexCtrl::Create(simulation_);
    return clsNodrexDevice::Create(fresh_control, program_.Services());
  }
  // An ASSERT inside a helper ends the helper, not the test, so after a failed Edit the calling
  // test still runs on. Both flags are set because the export below prints interval 0 for a
  // channel that is in use but not active.
  void Use(int16_t p, int16_t n, int16_t c) {
    ASSERT_TRUE(control->Edit(p, n, c, [](NodrexChannelState& s) {
      s.in_use = true;
      s.active = true;
    }));
  }

  std::shared_ptr<NodrexCtrl> control, fresh_control;
  std::shared_ptr<clsNodrexDevice> device;
};

TEST_F(NodrexRecordTest, RecordRestoresStateNameAndDescriptionsOfChannelsInUse) {
  Use(0, 1, 2);
  ASSERT_TRUE(control->Edit(0, 1, 2, [](NodrexChannelState& s) {
    s.name = "Left";
    s.kfac = 2.1f;
    s.interval_ms = 250;
  }));
  device->SetDescription(0, 1, 2, "left bridge");
  // Channel 3 has a description but was never put in use. Its text must not reach the record,
  // which the empty description and the count of one at the end confirm.
  device->SetDescription(0, 1, 3, "not in use");
  PropertyBag bag;
  ASSERT_EQ(S_OK, device->WriteProperties(&bag));
  EXPECT_FALSE(bag.Contains("Name"));  // the default name writes nothing
  EXPECT_TRUE(bag.Contains("ChnDesc_0_1_2"));
  EXPECT_TRUE(bag.Contains("ControlData"));

  // Descriptions are held by the program, not by the device. Without this clear the copy would
  // find the texts the first device left there, and the checks below would pass even if nothing
  // had been read.
  program_.descriptions.clear();
  auto copy = Fresh();
  ASSERT_EQ(S_OK, copy->ReadProperties(bag));
  EXPECT_EQ("Tenrix Network", copy->Name());
  EXPECT_EQ("Left", copy->ChannelNameEx(0, 1, 2));
  EXPECT_FLOAT_EQ(2.1f, fresh_control->State(0, 1, 2).kfac);
  EXPECT_EQ(250, fresh_control->State(0, 1, 2).interval_ms);
  EXPECT_EQ("left bridge", copy->Description(0, 1, 2));
  EXPECT_EQ("", copy->Description(0, 1, 3));
  ASSERT_EQ(1u, program_.descriptions.size());
}

// The bag is built by hand with just a name and the control's block. ControlData is present as in
// a record from WriteProperties, whereas the two older-record tests leave it out.
TEST_F(NodrexRecordTest, StoredNameIsReadBackUnchanged) {
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("Name", Variant("Hall A")));
  ASSERT_EQ(S_OK, bag.WriteProperty("ControlData", Variant(SafeArray::FromVector(
                                                       VT_UI1, control->GetControlData()))));
  auto copy = Fresh();
  ASSERT_EQ(S_OK, copy->ReadProperties(bag));
  EXPECT_EQ("Hall A", copy->Name());
}

// A damaged block does not fail the load: ReadProperties still answers S_OK and the network keeps
// its zero channels. The last line gives the same bytes straight to the control to show that they
// really are refused there, with E_INVALIDARG.
TEST_F(NodrexRecordTest, DamagedControlDataLeavesTheNetworkAsItWas) {
  std::vector<uint8_t> bytes = control->GetControlData();
  bytes.resize(bytes.size() / 2);
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("ControlData", Variant(SafeArray::FromVector(VT_UI1, bytes))));
  auto copy = Fresh();
  EXPECT_EQ(S_OK, copy->ReadProperties(bag));
  EXPECT_EQ(0, copy->TotalChannelCount());
  EXPECT_EQ(E_INVALIDARG, fresh_control->SetControlData(bytes));
}

// Without a ControlData block the values come from single keys, and here no channel has any.
// Reading must still succeed and leave known defaults on the channels.
TEST_F(NodrexRecordTest, OlderRecordWithoutChannelKeysGetsTheDefaults) {
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("Interface", Variant(int16_t{1})));
  // Older files could name any log file; it is kept beside the configuration.
  ASSERT_EQ(S_OK, bag.WriteProperty("LogFileName", Variant("/etc/cron.d/x")));
  ASSERT_EQ(S_OK, device->ReadProperties(bag));
  EXPECT_EQ(1000000, control->BusSpeed());
  EXPECT_EQ("", control->LogFileName());  // no configuration folder yet
  EXPECT_EQ(2, control->OperatingMode());
  // Port 1 has no keys at all in this bag, so channel 1 of each of its nodes must show pure
  // defaults. Note that units_tx defaults to the text "0", not to an empty string, while the trip
  // names are empty.
  for (int16_t n = 0; n < control->NodesPerPort(); ++n) {
    const NodrexChannelState s = control->State(1, n, 1);
    EXPECT_FALSE(s.in_use);
    EXPECT_FLOAT_EQ(1, s.bridge);
    EXPECT_FLOAT_EQ(2, s.kfac);
    EXPECT_TRUE(s.buse);
    EXPECT_EQ(1000, s.interval_ms);
    EXPECT_FLOAT_EQ(0, s.lin[0]);
    EXPECT_FLOAT_EQ(1, s.lin[1]);
    EXPECT_EQ("0", s.units_tx);
    for (const NodrexTrip& trip : s.trips) {
      EXPECT_EQ(0, trip.type);
      EXPECT_EQ("", trip.name);
    }
  }
}

// The numbers in a key are port, node and channel, and the trip keys add the trip's index.
// ChnTT_0_1_2_3 is therefore read back with GetTrip(0, 1, 2, 3).
TEST_F(NodrexRecordTest, OlderRecordChannelKeysAreApplied) {
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("BusSpeed", Variant(int32_t{500000})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnInUse_0_1_2", Variant(true)));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnName_0_1_2", Variant("Old")));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnInterval_0_1_2", Variant(int32_t{500})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnDesc_0_1_2", Variant("kept")));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnTT_0_1_2_3", Variant(int16_t{2})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnTN_0_1_2_3", Variant("low")));
  // A value of the wrong kind must not stop the other keys or fail the read. The factor's default
  // is 2, so finding 2 afterwards means the default stayed, where a failed conversion stored as
  // zero would show up.
  ASSERT_EQ(S_OK, bag.WriteProperty("ChnKFac_0_1_2", Variant("not a number")));
  ASSERT_EQ(S_OK, device->ReadProperties(bag));
  EXPECT_EQ(500000, control->BusSpeed());
  EXPECT_EQ("Old", device->ChannelNameEx(0, 1, 2));
  EXPECT_EQ(500, control->State(0, 1, 2).interval_ms);
  EXPECT_FLOAT_EQ(2, control->State(0, 1, 2).kfac);  // the wrong value is skipped
  EXPECT_EQ("kept", device->Description(0, 1, 2));
  EXPECT_EQ(2, control->GetTrip(0, 1, 2, 3).type);
  EXPECT_EQ("low", control->GetTrip(0, 1, 2, 3).name);
  // The speed and the channel keys together cost two batches, not one for each key.
  EXPECT_EQ(2, control->BatchesSent());
}

// The part after the last slash or backslash is joined to the configuration folder, so
// "../../etc/x" becomes "/data/cfg/x". The answer is empty when that part is "..", when nothing
// follows the last slash, or when there is no folder.
TEST(ConfinedLogFileNameTest, KeepsOnlyTheFileBesideTheConfiguration) {
  EXPECT_EQ("/data/cfg/log.txt", ConfinedLogFileName("C:\\temp\\log.txt", "/data/cfg/"));
  EXPECT_EQ("/data/cfg/x", ConfinedLogFileName("../../etc/x", "/data/cfg/"));
  EXPECT_EQ("", ConfinedLogFileName("..", "/data/cfg/"));
  EXPECT_EQ("", ConfinedLogFileName("dir/", "/data/cfg/"));
  EXPECT_EQ("", ConfinedLogFileName("log.txt", ""));
}

// Splits one export line into its tab-separated fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    // The piece after the last tab is stored too, even when empty, so a line with 25 tabs gives 26
    // fields and "a\t" gives two. The column counts below depend on this.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Only text closed by CR LF counts as a line: "a\r\nb" gives just "a". A lone line feed does not
// split, so one left in a description would stay visible in its field.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(NodrexRecordTest, ExportWritesNetworkLineAndTwentySixFieldsPerChannel) {
  std::string empty;
  device->ExportAsText(&empty);
  // With no channel in use the export ends after the network's two lines, without a channel
  // header.
  EXPECT_EQ("Network Name\tBus Speed (bps)\r\nTenrix Network\t1000000\r\n", empty);

  Use(0, 1, 2);
  ASSERT_TRUE(control->Edit(0, 1, 2, [](NodrexChannelState& s) {
    s.meas_type = 7;
    s.gain = 4;
    s.kfac = 2.05f;
    s.units_tx = "µm/m";
    s.trips[0] = NodrexTrip{1, 1.5f, 0.25f, "high"};
  }));
  Use(1, 0, 0);
  ASSERT_TRUE(control->Edit(1, 0, 0, [](NodrexChannelState& s) {
    s.meas_type = 36;
    s.gain = 1;
    s.active = false;
  }));
  device->SetDescription(0, 1, 2, "line\nbreak");
  // The export follows the program's decimal separator, so 2.05 is expected as "2,05" and 1.5 as
  // "1,5". The comma cannot be taken for a field border because the fields are separated by tabs.
  Program().locale.decimal_separator = ",";
  std::string text;
  device->ExportAsText(&text);
  const std::vector<std::string> lines = Lines(text);
  // Two network lines, the channel header and one line for each of the two channels in use.
  ASSERT_EQ(5u, lines.size());
  const std::vector<std::string> header = Fields(lines[2]);
  // Ten columns describe the channel and four more describe each of the four trips: 10 + 4 * 4 =
  // 26. Trip 2 therefore starts at column 14 with its name and has its type in column 15.
  ASSERT_EQ(26u, header.size());
  EXPECT_EQ("Interval (msec.)", header[4]);
  EXPECT_EQ("Trip 4 Hysteresis", header[25]);
  const std::vector<std::string> first = Fields(lines[3]);
  ASSERT_EQ(26u, first.size());
  // No name was set, so the default built from the place appears: port 0 is A, then node 1 and
  // channel 2.
  EXPECT_EQ("Channel_A1.2", first[0]);
  EXPECT_EQ("None", first[1]);
  // Column 2 is empty for measurement type 7 with gain 4, while type 36 with gain 1 gives "10 mV"
  // in the second line.
  EXPECT_EQ("", first[2]);
  EXPECT_EQ("µm/m", first[3]);
  EXPECT_EQ("1000", first[4]);
  EXPECT_EQ("1", first[6]);
  EXPECT_EQ("2,05", first[7]);
  EXPECT_EQ("line break", first[9]);
  EXPECT_EQ("high", first[10]);
  EXPECT_EQ("Overflow", first[11]);
  EXPECT_EQ("1,5", first[12]);
  EXPECT_EQ("None", first[15]);
  const std::vector<std::string> second = Fields(lines[4]);
  EXPECT_EQ("Strain 1/1 bridge", second[1]);
  EXPECT_EQ("10 mV", second[2]);
  EXPECT_EQ("0", second[4]);  // not active
}

}  // namespace
}  // namespace mv::testing
