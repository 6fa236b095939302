/*
 * Checks how a logger is kept outside the program: as keys in a property bag, as an exported text
 * block and inside a stored configuration. The first tests preset a recording control, store from
 * it or load into it, and look at the values and calls that arrive there. The last one takes a
 * logger from the simulated bus through the document's file and back. Key names, their order and
 * the defaults for absent keys are compared literally, so a change to any of them shows up here.
 */
#include <gtest/gtest.h>

#include "tests/app/devices/logger/logger_fixture.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

TEST_F(LoggerTest, DeviceRecordKeysAndDefaults) {
  VantrelPtr logger = Recorded();
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  recording_->values[kd7400::kCommType] = Variant(int32_t{1});
  recording_->values[kd7400::kCommNumber] = Variant(int32_t{2});
  // The RS232 speed is preset too, but the record has no key for it; only the RS485 speed is
  // stored.
  recording_->values[kd7400::kRs232Speed] = Variant(int16_t{19200});
  recording_->values[kd7400::kRs485Speed] = Variant(int16_t{9600});
  recording_->values[kd7400::kSerialNumber] = Variant(int32_t{0});
  recording_->values[kd7400::kLogicalNumber] = Variant(int16_t{3});
  // Only the output at index 1 has an input. Output 0 has none, and the list of names below
  // accordingly holds no AO_ keys for it.
  recording_->outputs[1] = {2, 0.5f, 1.5f, 2.5f, 3.5f};
  logger->SelectDeviceEx(1, 2, 7, false);
  PropertyBag bag;
  ASSERT_EQ(S_OK, logger->StoreProperties(&bag));
  EXPECT_EQ((std::vector<std::string>{
                "DeviceType", "Name", "Address", "CommType", "CommNumber", "LogicalNumber",
                "ProcessorCard", "Type", "Slots", "FWVersion", "RS485Speed", "SerialNumber",
                "MaxChannel", "ValueUnit", "PeakValueActive", "DatalogFilter", "AO_Input1",
                "AO_ScaleIn1_1", "AO_ScaleOut1_1", "AO_ScaleIn2_1", "AO_ScaleOut2_1"}),
            bag.Names());
  EXPECT_EQ(Variant(int32_t{0}), bag.ReadProperty("DeviceType"));
  // The text is "Vantrel" although this logger is the two-slot model, so it cannot be used to tell
  // the models apart.
  EXPECT_EQ(Variant("Vantrel"), bag.ReadProperty("Type"));
  EXPECT_EQ(Variant(""), bag.ReadProperty("Name"));
  EXPECT_EQ(Variant(int16_t{2}), bag.ReadProperty("Slots"));

  // Read into a new logger: a Korvin with the same outputs and speeds.
  VantrelPtr copy = Recorded();
  // From here recording_ is the control of the copy: a single select call is expected in it, not
  // the one made for the first logger as well.
  ASSERT_EQ(S_OK, copy->LoadProperties(bag));
  EXPECT_EQ(kLoggerTypeTwoSlots, copy->DeviceType());
  EXPECT_EQ(2, copy->slotCount());
  EXPECT_EQ(7, copy->Address());
  EXPECT_EQ((std::vector<std::string>{"1|2|7"}), recording_->CallsOf(kd7400::kSelect));
  EXPECT_EQ(Variant(int16_t{9600}), recording_->values[kd7400::kRs485Speed]);
  EXPECT_EQ(2, recording_->outputs[1].input);
  EXPECT_EQ(3.5f, recording_->outputs[1].scale_out2);
  // Output 0 had no keys, so these are the load's defaults: no input, and a scale that begins at 0
  // and ends at 1.
  EXPECT_EQ(0, recording_->outputs[0].input);
  EXPECT_EQ(0.0f, recording_->outputs[0].scale_in1);
  EXPECT_EQ(1.0f, recording_->outputs[0].scale_out2);
}

TEST_F(LoggerTest, MissingKeysReadAsTheirDefaults) {
  VantrelPtr logger = Recorded();
  // Preset to values other than 0, so that a load which wrote 0 for the absent keys would be
  // noticed.
  recording_->values[kd7400::kSerialNumber] = Variant(int32_t{42});
  recording_->values[kd7400::kValueUnit] = Variant(int16_t{3});
  PropertyBag bag;
  // Address is the only key in the bag; everything else has to come from defaults.
  ASSERT_EQ(S_OK, bag.WriteProperty("Address", Variant(int16_t{2})));
  ASSERT_EQ(S_OK, logger->LoadProperties(bag));
  // No CommType and CommNumber: -1 and -1.
  EXPECT_EQ((std::vector<std::string>{"-1|-1|2"}), recording_->CallsOf(kd7400::kSelect));
  // A missing serial number or value unit leaves the control's own.
  EXPECT_EQ(Variant(int32_t{42}), recording_->values[kd7400::kSerialNumber]);
  EXPECT_EQ(Variant(int16_t{3}), recording_->values[kd7400::kValueUnit]);
  // The filter stays untouched when both are 0.
  EXPECT_EQ((std::vector<std::string>{""}), recording_->CallsOf(kd7400::kDatalogFilter));
  // No ProcessorCard: 0 is sent later.
  recording_->calls.clear();
  logger->SendProcessorCard();
  EXPECT_EQ((std::vector<std::string>{"0"}), recording_->CallsOf(kd7400::kProcessorCard));

  // A value of the wrong kind fails the load.
  PropertyBag bad;
  // A text that is no number cannot become an address, and the load reports this instead of
  // falling back to the default for an absent key.
  ASSERT_EQ(S_OK, bad.WriteProperty("Address", Variant("near the door")));
  EXPECT_TRUE(FAILED(logger->LoadProperties(bad)));
}

TEST_F(LoggerTest, ExportBlockHoldsOneChannelHeader) {
  VantrelPtr logger = Recorded();
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  logger->Slots(1)->SetCard(kCardTX2B);
  logger->Slots(2)->SetCard(kCardTX4V);
  logger->SelectDeviceEx(-1, 0, 1, false);
  recording_->values[kd7400::kSerialNumber] = Variant(int32_t{17});
  // Tab and line end are put in on purpose: in the export they separate columns and rows. Each
  // such character becomes one blank, so the line end leaves two blanks after "beta" and the table
  // keeps its shape.
  recording_->values[kd7400::kFirmware] = Variant("V2.10\tbeta\r\n");
  recording_->values[kd7400::kDisplayTime] = Variant(int16_t{5});
  recording_->values[kd7400::kRs232Speed] = Variant(int16_t{19200});
  std::string text;
  logger->ExportAsText(&text);
  // The slot rows give the card codes, 0 for the TX2B and 2 for the TX4V. The channel rows follow
  // under one header, two for the first card and four for the second; their numbers start again at
  // 1 for each slot, and no column names the slot.
  EXPECT_EQ(
      "DeviceName\tAddress\tCF Master\tDisplay Time\tFirmware Version\tRS232 Speed\tRS485 "
      "Speed\tSerial Number\tValue Unit\tDatalogFilter\r\n"
      "Korvin 17\t1\t0\t5\tV2.10 beta  \t19200\t0\t17\t0\t0\r\n"
      "SlotNumber\tCard Type\r\n1\t0\r\n2\t2\r\n"
      "Channel\tName\r\n1\t\r\n2\t\r\n1\t\r\n2\t\r\n3\t\r\n4\t\r\n",
      text);
}

// A Korvin read from the device, stored with the document and read back.
TEST_F(LoggerTest, ConfigurationWithALoggerLoadsAgain) {
  VantrelPtr logger = Selected(kKorvin);
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  ASSERT_TRUE(logger->GetActualSlotConfiguration());
  document_->SetAsDevs(logger->ConnectString(), logger);
  logger->SetName("Bench");
  ScopedTempDir dir("logger");
  const std::string path = dir.path() + "/bench.tvs";
  ASSERT_TRUE(document_->StoreConfigurationToFile(path));
  // Gives up the test's own reference, so that after Cleanup the logger can only come from the
  // file.
  logger.reset();

  ASSERT_TRUE(document_->Cleanup());
  ASSERT_TRUE(document_->LoadConfigurationFromFile(path, false))
      << ::testing::PrintToString(host_.messages);
  // The loaded logger is found under a key rebuilt from its stored connection: comm type 1, comm
  // number 1, address 4.
  const LoggerPtr loaded = document_->asDevs("C1_1_4");
  ASSERT_NE(loaded, nullptr);
  // A plain pointer into the object that loaded owns; it is valid only while loaded is held.
  auto* korvin = dynamic_cast<clsVantrelDevice*>(loaded.get());
  ASSERT_NE(korvin, nullptr);
  EXPECT_EQ(kLoggerTypeTwoSlots, korvin->DeviceType());
  EXPECT_EQ("Bench", korvin->Name());
  EXPECT_EQ(kCardTX4B, korvin->Slots(1)->card());
  EXPECT_EQ(4, korvin->Slots(1)->ChannelCount());
  EXPECT_EQ(0, korvin->ProcessorCard());
  // The connection state is asked for only after the bus has had a chance to report it.
  bus_->Poll();
  EXPECT_TRUE(korvin->Connected());
  SimLogger sim;
  ASSERT_TRUE(bus_->Inspect(kKorvin, &sim));
  EXPECT_EQ("2,1,255", sim.configured_slots);
  std::vector<int32_t> ids;
  korvin->GetAllChannelIDs(&ids);
  // Four channels from the TX4B in slot 1, none from the empty slot 2.
  EXPECT_EQ(4u, ids.size());
}

}  // namespace
}  // namespace mv
