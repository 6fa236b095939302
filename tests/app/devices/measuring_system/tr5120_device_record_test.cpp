// The measuring system's record, text export, channel-settings clipboard
// and settings files.
#include <gtest/gtest.h>

#include <fstream>

#include "common/confirm.h"
#include "platform/file_util.h"
#include "tests/app/devices/measuring_system/device_fixture.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing {
namespace {

using namespace tr5120;

using Tr5120RecordTest = DeviceFixture;

// Reads at most 1 MiB. A failed read is reported as a test failure with its error text, but the
// caller still gets whatever text there is and carries on.
std::string ReadFile(const std::string& path) {
  std::string text, error;
  EXPECT_EQ(ReadResult::kOk, ReadWholeFile(path, 1 << 20, &text, &error)) << error;
  return text;
}

TEST_F(Tr5120RecordTest, RecordKeepsNameDescriptionsAndControlData) {
  // The slot number is zero-based and the default name counts from one, so slot 1 becomes Cor_2.
  auto device = Add(1);
  device->SetDescription(1, 2, 0, "left");
  // Code 33 is channel 1, mux 1 (1 * 32 + 1). The code is written undivided into the property
  // name, giving ChnDesc_1_2_33.
  device->SetDescription(1, 2, 33, "right");
  device->SetDescription(0, 1, 0, "gone");
  // Clearing a description removes its record, so no ChnDesc_0_1_0 may show up in the bag below.
  device->SetDescription(0, 1, 0, "");
  device->SetChannelName(0, 1, 0, 0, "Force");
  PropertyBag bag;
  ASSERT_EQ(S_OK, device->WriteProperties(&bag));
  EXPECT_EQ((std::vector<std::string>{"Name", "ChnDesc_1_2_0", "ChnDesc_1_2_33", "ControlData"}),
            bag.Names());
  EXPECT_EQ(Variant("Cor_2"), bag.ReadProperty("Name"));

  // Read back into a new system; a second one with the same name keeps it.
  auto other = Make();
  document_->SetTR5120s(0, other);
  other->SetName("Cor_2");
  auto loaded = Make();
  document_->SetTR5120s(2, loaded);
  // Emptied so that the count below covers only what reading the record sends: one message for
  // each of the two restored descriptions.
  server_.descriptions.clear();
  ASSERT_EQ(S_OK, loaded->ReadProperties(bag));
  EXPECT_EQ("Cor_2", loaded->Name());
  EXPECT_EQ("right", loaded->Description(1, 2, 33));
  EXPECT_EQ("Force", loaded->ChannelNameEx(0, 1, 0, 0));
  EXPECT_EQ(2u, server_.descriptions.size());
  // Restoring a record asks the control once to compare the stored modules with the ones on the
  // bus.
  EXPECT_EQ(1, ControlOf(*loaded).Count(kCheckCardLocations));

  // A description of a channel the restored system no longer uses is
  // dropped; damaged control data leaves the control as it was.
  device->ChannelInUseEx(1, 2, 0, false);
  PropertyBag changed;
  ASSERT_EQ(S_OK, device->WriteProperties(&changed));
  std::vector<uint8_t> bytes;
  const Variant control_data = changed.ReadProperty("ControlData");
  const auto elements = control_data.Array().Elements<uint8_t>();
  // Copied out of the byte array so that the data can be cut short further down.
  bytes.assign(elements.begin(), elements.end());
  auto again = Make();
  ASSERT_EQ(S_OK, again->ReadProperties(changed));
  EXPECT_EQ("", again->Description(1, 2, 0));
  // Saving again shows that the dropped description is gone from the device's own records and not
  // merely hidden by the getter.
  PropertyBag resaved;
  ASSERT_EQ(S_OK, again->WriteProperties(&resaved));
  EXPECT_FALSE(resaved.Contains("ChnDesc_1_2_0"));

  bytes.resize(bytes.size() - 3);
  ASSERT_EQ(S_OK, changed.WriteProperty("ControlData", Variant(SafeArray::FromVector(VT_UI1, bytes))));
  auto damaged = Make();
  // Reading still answers S_OK with the last three bytes missing. The failure shows only in the
  // system having no channels.
  ASSERT_EQ(S_OK, damaged->ReadProperties(changed));
  EXPECT_EQ(0, damaged->TotalChannelCount());
  PropertyBag unnamed;
  // A system that was never named writes no Name entry, although Name() would answer with the
  // display name.
  ASSERT_EQ(S_OK, Make()->WriteProperties(&unnamed));
  EXPECT_FALSE(unnamed.Contains("Name"));
}

TEST_F(Tr5120RecordTest, ConfigurationFileRoundTrip) {
  auto device = Add(0);
  device->SetDescription(0, 2, 33, "mux");
  // Noted before the cleanup, which takes the old device's channels away.
  const int32_t channels = device->TotalChannelCount();
  ScopedTempDir dir("ms");
  const std::string path = dir.path() + "/system.tvs";
  ASSERT_TRUE(document_->StoreConfigurationToFile(path));
  ASSERT_TRUE(document_->Cleanup());
  ASSERT_TRUE(document_->LoadConfigurationFromFile(path, false));
  // The document hands out a more general type, so the cast also checks that the loaded device is
  // of the right kind.
  auto loaded = std::dynamic_pointer_cast<clsTR5120Device>(document_->TR5120s(0));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ("Cor_1", loaded->Name());
  EXPECT_EQ("mux", loaded->Description(0, 2, 33));
  EXPECT_EQ(channels, loaded->TotalChannelCount());
  // The test's own pointer keeps the old object alive, which makes its state after the cleanup
  // observable.
  EXPECT_EQ(0, device->TotalChannelCount());  // the emptied document killed it
}

TEST_F(Tr5120RecordTest, ExportWritesTheHeadingOnceAndARowPerChannelInUse) {
  auto device = Add(0);
  std::string out;
  // Nothing in use: only the system's two lines.
  for (const ChannelAt& at : device->calls().ChannelAddressList()) {
    device->ChannelInUseEx(at.port, at.address, MeasuringSystemDevice::MakeChannel(at.channel, at.mux), false);
  }
  device->ExportAsText(&out);
  EXPECT_EQ("Network Name\tBus Speed (bps)\r\nCor_1\t1000000\r\n", out);

  // Put in use in the reverse of the expected order: the rows below come out by address, with
  // channel 0, mux 3 before channel 1, mux 0.
  ASSERT_EQ(S_OK, device->calls().Put(kChannelInUse, {0, 2, 1, 0}, Variant(true)));
  ASSERT_EQ(S_OK, device->calls().Put(kChannelInUse, {0, 2, 0, 3}, Variant(true)));
  ASSERT_EQ(S_OK, device->calls().Put(kMeasMethod, {0, 2, 0, 3}, Variant(int16_t{1})));
  // A tab inside a description would shift the columns after it, so the export has to turn it into
  // a blank.
  device->SetDescription(0, 2, 3, "tab\there");
  Program().language_id = 7;
  out.clear();
  device->ExportAsText(&out);
  std::vector<std::string> lines;
  // Splits at CR LF. The last line must end with one too, because the loop advances by the
  // position that find returns.
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find("\r\n", start);
    lines.push_back(out.substr(start, end - start));
    start = end + 2;
  }
  // Two lines for the system, one heading and two channel rows.
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(0u, lines[2].find("CAN Port\tCAN Address\tChannel #\tMux #\tName\t"));
  EXPECT_NE(std::string::npos, lines[2].find("TripTimeout_4 (msec.)\t"));
  // The heading ends in a tab as well, so counting tabs is the same as counting fields.
  EXPECT_EQ('\t', lines[2].back());
  // The number columns are zero-based while the name counts channel and mux from one: port 0,
  // address 2, channel 0, mux 3 is shown as A2.1.4.
  EXPECT_EQ(0u, lines[3].find("0\t2\t0\t3\tChannel_A2.1.4\t1000\t"));
  EXPECT_NE(std::string::npos, lines[3].find("\tMaximum\t"));
  EXPECT_NE(std::string::npos, lines[3].find("\ttab here\t"));
  EXPECT_EQ(0u, lines[4].find("0\t2\t1\t0\t"));
  // Every row has as many fields as the heading.
  const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), '\t'); };
  EXPECT_EQ(fields(lines[2]), fields(lines[3]));
}

TEST_F(Tr5120RecordTest, CopyOnceAndPasteOnThreeChannels) {
  auto device = Add(0);
  ASSERT_EQ(S_OK, device->calls().Put(kKFactor, {0, 2, 0, 0}, Variant(2.15f)));
  ASSERT_EQ(S_OK, device->calls().Put(kExcitation, {0, 2, 0, 0}, Variant(int16_t{7})));
  device->CopyChannelSettingsToClipboard(0, 2, 0);
  EXPECT_EQ(kTr5120ClipboardKind, Program().settings_clipboard_kind);
  Tr5120Ctrl& control = ControlOf(*device).inner();
  // Setting up the device may already have sent batches, so the pastes are counted from here.
  const int batches = control.local_param_calls();
  // Codes 1 to 3 are mux 1 to 3 of channel 0. Pasting does not use up the copy, and each paste is
  // a batch of its own.
  for (int16_t code : {1, 2, 3}) EXPECT_TRUE(device->PasteChannelSettingsFromClipboard(0, 2, code));
  EXPECT_EQ(batches + 3, control.local_param_calls());
  EXPECT_EQ(batches + 3, control.send_all_calls());
  EXPECT_EQ(2.15f, device->calls().R4(kKFactor, {0, 2, 0, 3}));
  EXPECT_EQ(7, device->calls().I2(kExcitation, {0, 2, 0, 3}));

  Program().settings_clipboard_kind = 1;  // a card channel was copied since
  // Pasting checks the kind of the last copy first, so settings copied from another family are not
  // applied here.
  EXPECT_FALSE(device->PasteChannelSettingsFromClipboard(0, 2, 4));
  // A copy whose reads fail leaves the clipboard as it was.
  device->CopyChannelSettingsToClipboard(0, 9, 0);
  EXPECT_EQ(1, Program().settings_clipboard_kind);
}

TEST_F(Tr5120RecordTest, SettingsFilesCarryTypeDescriptionAndTheControlsText) {
  auto device = Add(0);
  ScopedTempDir dir("mf");
  std::string chosen = dir.path() + "/bridge.tvsch";
  // Takes the place of the file dialog for saving and loading alike. It holds chosen by reference,
  // so the string must outlive these calls.
  Program().choose_settings_file = [&chosen](bool) { return chosen; };
  ASSERT_EQ(S_OK, device->calls().Put(kKFactor, {0, 2, 0, 0}, Variant(2.05f)));
  // A line break would split the quoted entry over two lines of the file, so it is written as a
  // blank and also comes back as one.
  device->SetDescription(0, 2, 0, "line one\nline two");
  device->SaveChannelSettingsToFile(0, 2, 0);
  const std::string text = ReadFile(chosen);
  EXPECT_EQ(0u, text.find("Type = \"TR5120\"\r\nDescription = \"line one line two\"\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("KFactor = 2.05\r\n"));

  // Loaded into another module: code 5 is channel 0, mux 5 on port 1, address 2. Both the
  // description and the control's values have to arrive there.
  device->LoadChannelSettingsFromFile(1, 2, 5);
  EXPECT_EQ("line one line two", device->Description(1, 2, 5));
  EXPECT_EQ(2.05f, device->calls().R4(kKFactor, {1, 2, 0, 5}));

  // Replacing a file is asked first; No keeps it.
  ASSERT_EQ(S_OK, device->calls().Put(kKFactor, {0, 2, 0, 0}, Variant(3.0f)));
  host_.answer = kAnswerNo;
  device->SaveChannelSettingsToFile(0, 2, 0);
  EXPECT_EQ(text, ReadFile(chosen));
  EXPECT_NE(std::string::npos, host_.messages.back().find("already exists"));
  host_.answer = kAnswerYes;
  device->SaveChannelSettingsToFile(0, 2, 0);
  EXPECT_NE(std::string::npos, ReadFile(chosen).find("KFactor = 3\r\n"));
}

TEST_F(Tr5120RecordTest, UnsuitableSettingsFilesAreRefused) {
  auto device = Add(0);
  ScopedTempDir dir("mu");
  const std::string path = dir.path() + "/big.tvsch";
  // The beginning is a well-formed settings file with another factor, so only the length of 4001
  // characters can be the reason for the refusal.
  std::string big = "Type = \"TR5120\"\r\nKFactor = 7\r\n";
  big.resize(4001, ' ');
  ASSERT_TRUE(WriteFileAtomically(path, big, nullptr));
  Program().choose_settings_file = [&path](bool) { return path; };
  device->LoadChannelSettingsFromFile(0, 2, 0);
  EXPECT_EQ((std::vector<std::string>{"No suitable data available in the file!"}), host_.messages);
  EXPECT_EQ(2.0f, device->calls().R4(kKFactor, {0, 2, 0, 0}));

  // When embedded, the file is refused just the same but without a message: the count stays at 1
  // and the factor at 2.
  Program().embedded = true;
  device->LoadChannelSettingsFromFile(0, 2, 0);
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ(2.0f, device->calls().R4(kKFactor, {0, 2, 0, 0}));

  // A file of another family, and one whose values the control refuses.
  Program().embedded = false;
  ASSERT_TRUE(WriteFileAtomically(path, "Type = \"NODREX24\"\r\n", nullptr));
  device->LoadChannelSettingsFromFile(0, 2, 0);
  EXPECT_EQ(2u, host_.messages.size());
  // The description stands before the refused value in the file and is still not stored. Nor is a
  // message added, as the count of 2 at the end shows.
  ASSERT_TRUE(WriteFileAtomically(path, "Type = \"TR5120\"\r\nDescription = \"d\"\r\nRange = 9\r\n", nullptr));
  device->LoadChannelSettingsFromFile(0, 2, 0);
  EXPECT_EQ("", device->Description(0, 2, 0));
  // Cancelled dialog: nothing.
  Program().choose_settings_file = [](bool) { return std::string(); };
  device->LoadChannelSettingsFromFile(0, 2, 0);
  EXPECT_EQ(2u, host_.messages.size());
}

}  // namespace
}  // namespace mv::testing
