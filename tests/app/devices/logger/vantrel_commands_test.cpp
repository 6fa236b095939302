/*
 * Drives a logger over a recording control and compares the exact calls it makes, written as the
 * member's number, a colon and the arguments. An entry with nothing after the colon had no
 * arguments, which for a property is a read; CallsOf gives just the argument part for one member.
 * Setup makes calls of its own, so the tests clear the list before the step they check. The
 * address tests also follow the change into the channels and the document.
 */
#include <gtest/gtest.h>

#include "tests/app/devices/logger/logger_fixture.h"

namespace mv {
namespace {

TEST_F(LoggerTest, CommandsSendTheirExactStrings) {
  VantrelPtr logger = Recorded();
  logger->Slots(1)->SetCard(kCardTX2B);
  logger->Slots(3)->SetCard(kCardTX4V);
  recording_->calls.clear();

  logger->BalanceChannels(",0,1,4");
  logger->DynamicBalanceChannels(",5");
  logger->CalibrateChannels(",8");
  logger->CentralDynamicBalance();
  logger->CentralBalance();
  logger->CentralCalibrate();
  logger->StoreAllChannelsInFlash();
  logger->LoadAllChannelFromFlash();
  logger->ResetPeakValues();
  logger->SynchronizeTime();
  logger->SetPeakActive(1);
  // The central dynamic balance builds its own channel list. Numbers are zero-based with four to a
  // slot: the TX2B in slot 1 gives 0 and 1, the TX4V in slot 3 starts at 2 * 4 = 8 and gives 8 to
  // 11. Each number has a comma before it, the first one too.
  EXPECT_EQ((std::vector<std::string>{"17:,0,1,4", "1033:,5", "16:,8", "1033:,0,1,8,9,10,11",
                                      "13:", "12:", "14:", "15:", "12:", "28:", "1010:", "11:1"}),
            recording_->calls);
  EXPECT_EQ(1, logger->PeakActive());

  // A logger without channels balances nothing.
  logger->SetDeviceType(kLoggerTypeThirteenSlots);
  recording_->calls.clear();
  logger->CentralDynamicBalance();
  EXPECT_EQ((std::vector<std::string>{""}), recording_->CallsOf(kd7400::kDynamicBalance));
}

TEST_F(LoggerTest, DatalogFilterIsWrittenUnlessBothAreZero) {
  VantrelPtr logger = Recorded();
  recording_->values[kd7400::kDatalogFilter] = Variant(int16_t{0});
  logger->SetDatalogFilter(0);
  EXPECT_TRUE(recording_->CallsOf(kd7400::kDatalogFilter) == std::vector<std::string>{""});
  // The control already holds 2 and is asked for 2, yet the write still happens: the value is read
  // first, but equality does not skip the write, only zero on both sides does.
  recording_->values[kd7400::kDatalogFilter] = Variant(int16_t{2});
  recording_->calls.clear();
  logger->SetDatalogFilter(2);
  EXPECT_EQ((std::vector<std::string>{"", "2"}), recording_->CallsOf(kd7400::kDatalogFilter));
  EXPECT_EQ(2, logger->DatalogFilter());
}

TEST_F(LoggerTest, AddressChangeSelectsAgainKeepingTheLogicalNumber) {
  VantrelPtr logger = Recorded();
  logger->Slots(1)->SetCard(kCardTX2B);
  recording_->values[kd7400::kLogicalNumber] = Variant(int16_t{4});
  logger->SelectDeviceEx(1, 1, 3, false);
  recording_->calls.clear();
  const int refreshes = host_.refreshes;

  logger->ChangeAddress(1, 1, 9);
  // The logical number is read (4), set to -1 for the change, and written back after the device
  // has been selected at address 9. The order matters: reading it any later would give back -1.
  EXPECT_EQ((std::vector<std::string>{"1001:", "1001:-1", "1008:1|1|9", "25:", "1001:4"}),
            recording_->calls);
  EXPECT_EQ(9, logger->Address());
  EXPECT_EQ(9, logger->Slots(1)->channels(1)->Address());
  EXPECT_EQ(refreshes + 1, host_.refreshes);

  recording_->calls.clear();
  logger->ChangeAddress(2, 5, 9);  // only the port
  EXPECT_EQ((std::vector<std::string>{"1012:2|5"}), recording_->calls);
}

// The connection page changes the control's address and port; the logger
// reads the change from the control and the document moves it.
TEST_F(LoggerTest, PropertyFrameAddressChangeMovesTheLoggerInTheDocument) {
  VantrelPtr logger = Recorded();
  recording_->values[kd7400::kCommType] = Variant(int32_t{1});
  recording_->values[kd7400::kCommNumber] = Variant(int32_t{1});
  recording_->values[kd7400::kAddress] = Variant(int16_t{3});
  logger->SelectDeviceEx(1, 1, 3, false);
  document_->SetAsDevs("C1_1_3", logger);
  std::string caption;
  // Plays the user's part: the address changes in the control while the frame is open, and the
  // logger has to notice it afterwards.
  services_->show_property_frame = [&](const std::shared_ptr<ControlObject>& control,
                                       const std::string& title) {
    EXPECT_EQ(control.get(), recording_.get());
    caption = title;
    recording_->values[kd7400::kAddress] = Variant(int16_t{5});
  };
  logger->ShowPropertyFrame();
  EXPECT_EQ(logger->Name(), caption);
  EXPECT_EQ(nullptr, document_->asDevs("C1_1_3"));
  EXPECT_EQ(logger, document_->asDevs("C1_1_5"));
  EXPECT_EQ(5, logger->Address());

  // Nothing changed: nothing moves.
  recording_->calls.clear();
  services_->show_property_frame = [](const std::shared_ptr<ControlObject>&, const std::string&) {};
  logger->ShowPropertyFrame();
  EXPECT_TRUE(recording_->CallsOf(kd7400::kSelect).empty());
  EXPECT_EQ(logger, document_->asDevs("C1_1_5"));
}

}  // namespace
}  // namespace mv
