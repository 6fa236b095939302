/*
 * Follows a logger's datalog from the settings string it receives to the retrieval of the stored
 * data. ProcessDatalogSettingsEvent is the centre: it splits the string into a status, a set of
 * flags and one interval per channel position, and updates the flags and channels from them.
 * Depending on the state it also offers to save data, starts the datalog or ends a retrieval.
 * Hooks in services_ stand in for dialogs and the archive, and the recording control supplies the
 * device's answers.
 */
#include <gtest/gtest.h>

#include "tests/app/devices/logger/logger_fixture.h"

namespace mv {
namespace {

// A Korvin over the recording control with a TX2B in slot 1 and slot 2
// empty.
class DatalogTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    logger_ = Recorded();
    logger_->SetDeviceType(kLoggerTypeTwoSlots);
    logger_->Slots(1)->SetCard(kCardTX2B);
    recording_->calls.clear();
    logger_->AddListener({nullptr, [this](const std::string& s) { raised_.push_back(s); }});
  }
  ChannelPtr Channel(int16_t n) const { return logger_->Slots(1)->channels(n); }

  VantrelPtr logger_;
  std::vector<std::string> raised_;
};

TEST_F(DatalogTest, SettingsStringSetsFlagsAndIntervals) {
  Channel(1)->PutScanInterval(1000);
  Channel(2)->PutScanInterval(1000);
  const int refreshes = host_.refreshes;
  // Status 0, flags 1, then intervals by position. Flag 1 means logging is active, 2 that there is
  // measurement data, 4 that the start time is missing. Channel 1 gets 2, and channel 2, which has
  // no entry, drops from 1000 to 0.
  logger_->ProcessDatalogSettingsEvent("0,1,2");
  EXPECT_TRUE(logger_->LogActive());
  EXPECT_FALSE(logger_->HasMeasurementData());
  EXPECT_FALSE(logger_->MissingLogStartTime());
  EXPECT_EQ(2, Channel(1)->ScanInterval());
  EXPECT_EQ(0, Channel(2)->ScanInterval());
  EXPECT_EQ(refreshes + 1, host_.refreshes);
  EXPECT_EQ((std::vector<std::string>{"0,1,2"}), raised_);

  // A negative status changes nothing, but is still passed on.
  logger_->ProcessDatalogSettingsEvent("-1,7,1,1");
  EXPECT_TRUE(logger_->LogActive());
  EXPECT_FALSE(logger_->HasMeasurementData());
  EXPECT_EQ(2, Channel(1)->ScanInterval());
  EXPECT_EQ(refreshes + 1, host_.refreshes);

  // Flags and values beyond their integer range are held to it.
  logger_->ProcessDatalogSettingsEvent("0,99999999999,.5");
  // The oversized number is held to the largest integer, which has all its value bits set, so
  // flags 1 and 4 both read as on.
  EXPECT_TRUE(logger_->LogActive());
  EXPECT_TRUE(logger_->MissingLogStartTime());
  EXPECT_EQ(0.5, Channel(1)->ScanInterval());
  logger_->ProcessDatalogSettingsEvent("99999,4");
  EXPECT_FALSE(logger_->LogActive());
  EXPECT_TRUE(logger_->MissingLogStartTime());

  // An empty string clears every interval.
  logger_->ProcessDatalogSettingsEvent("");
  EXPECT_EQ(0, Channel(1)->ScanInterval());
  EXPECT_FALSE(logger_->MissingLogStartTime());
}

TEST_F(DatalogTest, UnsavedDataIsOfferedOnceRightAfterTheFirmwareWasRead) {
  recording_->Raise(kd7400::kEventCommStatusChanges, {{Variant(int16_t{2}), false}});
  ASSERT_NE(0, logger_->FirmwareReadTime());
  // Six seconds after the firmware was read is too late for the offer, though the data flag is
  // still taken. Further down, four seconds is still in time.
  clock_.AdvanceMillis(6000);
  logger_->ProcessDatalogSettingsEvent("0,2");
  EXPECT_TRUE(logger_->HasMeasurementData());
  EXPECT_TRUE(host_.messages.empty());

  // Again connected: the version text was lost and comes back.
  recording_->values[kd7400::kFirmware] = Variant("");
  recording_->Raise(kd7400::kEventCommStatusChanges, {{Variant(int16_t{2}), false}});
  recording_->values[kd7400::kFirmware] = Variant("V2.10");
  recording_->Raise(kd7400::kEventCommStatusChanges, {{Variant(int16_t{2}), false}});
  clock_.AdvanceMillis(4000);
  host_.answer = kAnswerNo;
  // The first call makes the offer and sets the firmware read time back to 0, so the second, with
  // the same string, does not ask again.
  logger_->ProcessDatalogSettingsEvent("0,2");
  logger_->ProcessDatalogSettingsEvent("0,2");
  ASSERT_EQ(1u, host_.messages.size());
  EXPECT_EQ("Device 'Korvin 0' contains unsaved measurement data. Save now?", host_.messages[0]);
  EXPECT_EQ(0, logger_->FirmwareReadTime());
}

TEST_F(DatalogTest, WhileAManualLogRunsOnlyTheDatalogIsStarted) {
  document_->SetManualLogActiveQuietly(true);
  Channel(1)->PutScanInterval(1000);
  logger_->ProcessDatalogSettingsEvent("0,0,5");
  logger_->ProcessDatalogSettingsEvent("0,1,5");
  logger_->ProcessDatalogSettingsEvent("0,0");
  // Three strings lead to one start. Their intervals are ignored as well: channel 1 keeps 1000 and
  // takes neither the 5 nor the 0 that a missing entry would otherwise mean.
  EXPECT_EQ((std::vector<std::string>{""}), recording_->CallsOf(kd7400::kStartDatalog));
  EXPECT_EQ(1000, Channel(1)->ScanInterval());
  EXPECT_FALSE(logger_->LogActive());
  // No retrieval is ended while the manual log runs.
  EXPECT_TRUE(recording_->CallsOf(kd7400::kAllowRetrieval).empty());
}

TEST_F(DatalogTest, IntervalListAndTheDevicesAnswers) {
  Channel(1)->PutScanInterval(1);
  Channel(2)->PutScanInterval(0.5);
  // A non-negative answer is the zero-based position the device refused, so 1 means channel 2,
  // whose interval is cleared. The list sent has four positions for each of the two slots, with 0
  // where there is no channel.
  recording_->interval_answer = 1;
  EXPECT_EQ(1, logger_->SetDatalogConfiguration());
  EXPECT_EQ((std::vector<std::string>{"1,.5,0,0,0,0,0,0"}),
            recording_->CallsOf(kd7400::kSetIntervals));
  EXPECT_EQ(0, Channel(2)->ScanInterval());

  // A refused position without a channel changes nothing.
  Channel(2)->PutScanInterval(0.5);
  recording_->interval_answer = 6;
  EXPECT_EQ(6, logger_->SetDatalogConfiguration());
  EXPECT_EQ(0.5, Channel(2)->ScanInterval());

  // Accepted: the device's own intervals are taken.
  recording_->interval_answer = -1;
  // Only the first two positions have channels; 7, 7 and 9 belong to none and are passed over.
  recording_->values[kd7400::kIntervalsInUse] = Variant("2,1,7,7,9");
  EXPECT_EQ(-1, logger_->SetDatalogConfiguration());
  EXPECT_EQ(2, Channel(1)->ScanInterval());
  EXPECT_EQ(1, Channel(2)->ScanInterval());
}

TEST_F(DatalogTest, RetrievalAsksForANameForcesArchivingAndWritesMarkers) {
  std::vector<std::string> steps;
  services_->force_archiving = [&](int32_t id, int32_t mask, bool on) {
    steps.push_back("force " + std::to_string(id) + " " + std::to_string(mask) + " " +
                    (on ? "on" : "off"));
    return S_OK;
  };
  services_->most_recent_archive_timestamp = [&](int32_t, int32_t, int64_t* time) {
    *time = 777;
    return S_OK;
  };
  LogStartRequest asked;
  bool confirm = false;
  services_->ask_log_start = [&](LogStartRequest* request) {
    // Copied before the hook fills in its answer, so asked shows what the logger proposed: Run 7,
    // counted up from Run 6.
    asked = *request;
    request->name = "Run 7";
    // CURRENCY counts in ten-thousandths, so these 5000 units reach the control as 5000 / 10000 =
    // 0.5.
    request->time = 5000;
    return confirm;
  };
  services_->show_retrieval_progress = [&](const VantrelPtr& shown) {
    EXPECT_EQ(shown, logger_);
    steps.push_back("window");
  };
  services_->store_log_start_marker = [&](int32_t rule, int64_t time) {
    steps.push_back("start " + std::to_string(rule) + " " + std::to_string(time));
  };
  services_->store_log_stop_marker = [&](int32_t rule, int64_t time, const std::string& name) {
    steps.push_back("stop " + std::to_string(rule) + " " + std::to_string(time) + " " + name);
  };
  recording_->values[kd7400::kChannelId] = Variant(int32_t{0x1000});
  recording_->values[kd7400::kChannelMask] = Variant(int32_t{-4096});
  document_->ManualLogName = "Run 6";

  // Cancelled: nothing starts, the name stays.
  logger_->StartRetrieveDatalog();
  EXPECT_EQ("Run 7", asked.name);
  EXPECT_FALSE(asked.ask_time);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ("Run 6", document_->ManualLogName);

  // Start time unknown: the newest archived time is the least one allowed.
  logger_->ProcessDatalogSettingsEvent("0,6");
  steps.clear();
  recording_->calls.clear();
  confirm = true;
  logger_->StartRetrieveDatalog();
  EXPECT_TRUE(asked.ask_time);
  EXPECT_EQ(777, asked.min_time);
  EXPECT_EQ("Run 7", document_->ManualLogName);
  // Archiving is forced before the progress window appears. The channel id 0x1000 shows up as
  // 4096.
  EXPECT_EQ((std::vector<std::string>{"force 4096 -4096 on", "window"}), steps);
  // 5000 FILETIME units as CURRENCY bits.
  EXPECT_EQ((std::vector<std::string>{"0.5"}), recording_->CallsOf(kd7400::kRetrieveStart));
  EXPECT_EQ((std::vector<std::string>{"True"}), recording_->CallsOf(kd7400::kAllowRetrieval));

  // The device reports no more data: the retrieval ends with its markers.
  steps.clear();
  recording_->range_start = 100;
  recording_->range_stop = 200;
  logger_->ProcessDatalogSettingsEvent("0,0");
  EXPECT_EQ((std::vector<std::string>{"force 4096 -4096 off", "start -1 100", "stop -1 200 Run 7"}),
            steps);

  // A retrieval without a start time writes no markers.
  steps.clear();
  recording_->range_start = 0;
  // The stop time is still 200, so the zero start time alone suppresses both markers. Forced
  // archiving has to be switched off all the same.
  logger_->StopRetrieving();
  EXPECT_EQ((std::vector<std::string>{"force 4096 -4096 off"}), steps);
}

TEST_F(DatalogTest, LogGroupStatusOnlyRaisesLogActive) {
  std::vector<int32_t> asked;
  services_->channel_log_activation = [&](const std::vector<int32_t>& ids, std::vector<bool>* on) {
    asked = ids;
    on->assign(ids.size(), false);
    if (!on->empty()) on->back() = true;
    return S_OK;
  };
  Channel(2)->PutScanInterval(10);
  logger_->UpdateLogGroupStatus();
  // Only channel 2 is asked about, the one that was given an interval.
  EXPECT_EQ((std::vector<int32_t>{Channel(2)->id()}), asked);
  EXPECT_TRUE(logger_->LogActive());
  services_->channel_log_activation = [&](const std::vector<int32_t>& ids, std::vector<bool>* on) {
    on->assign(ids.size(), false);
    return S_OK;
  };
  // Every answer is now off, yet LogActive stays set; clearing it is left to the device's settings
  // string.
  logger_->UpdateLogGroupStatus();
  EXPECT_TRUE(logger_->LogActive());
}

}  // namespace
}  // namespace mv
