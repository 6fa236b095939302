/*
 * Checks how a card channel takes a new scan interval, with the same tests run for both card
 * types. PutScanInterval stores the value and asks the logger to configure its datalog, and the
 * outcome shows in IntervalSetError. The tests watch the stored interval, that error and the test
 * logger's count of configurations.
 */
#include <gtest/gtest.h>

#include "card_channel_fixture.h"

namespace mv::testing {
namespace {

// Both card classes follow one scan-interval rule; the parameter is the
// slot of the Vantrel holding the card (1 TX2B, 3 TX4V).
class CardScanIntervalTest : public CardChannelFixture,
                             public ::testing::WithParamInterface<int16_t> {
 protected:
  void SetUp() override {
    CardChannelFixture::SetUp();
    logger_ = Vantrel();
    channel_ = ChannelOf(logger_, GetParam(), 1);
    ASSERT_NE(nullptr, channel_);
    channel_->PutScanInterval(1000);
    // The first interval may itself reach the logger, so the count is cleared afterwards and each
    // test starts at 1000 with no requests.
    logger_->datalog_configurations = 0;
  }
  std::shared_ptr<TestLogger> logger_;
  ChannelPtr channel_;
};

TEST_P(CardScanIntervalTest, NewIntervalIsStoredAndSentToTheLogger) {
  channel_->PutScanInterval(250);
  EXPECT_EQ(250, channel_->ScanInterval());
  EXPECT_EQ(1, logger_->datalog_configurations);
  EXPECT_EQ(0, channel_->IntervalSetError());
  // A value at or below 0 is stored as 0.
  channel_->PutScanInterval(-5);
  EXPECT_EQ(0, channel_->ScanInterval());
}

TEST_P(CardScanIntervalTest, SameIntervalClearsTheErrorAndAsksNothing) {
  // The 7 is a leftover error, set to show that an unchanged interval still clears it.
  channel_->SetIntervalSetError(7);
  channel_->PutScanInterval(1000);
  EXPECT_EQ(0, channel_->IntervalSetError());
  EXPECT_EQ(0, logger_->datalog_configurations);
}

TEST_P(CardScanIntervalTest, RunningDatalogRefusesTheChange) {
  logger_->log_active = true;
  channel_->PutScanInterval(500);
  EXPECT_EQ(1000, channel_->IntervalSetError());
  EXPECT_EQ(1000, channel_->ScanInterval());
  EXPECT_EQ(0, logger_->datalog_configurations);
}

TEST_P(CardScanIntervalTest, WhileLoadingNothingChangesNotEvenTheError) {
  document_->IsLoadingConfiguration = true;
  channel_->SetIntervalSetError(7);
  channel_->PutScanInterval(500);
  EXPECT_EQ(7, channel_->IntervalSetError());
  EXPECT_EQ(1000, channel_->ScanInterval());
  EXPECT_EQ(0, logger_->datalog_configurations);
  // The "Channel" record still gives the channel its interval.
  PropertyBag bag;
  // Storing first fills the bag with a complete record, in which just the interval is then
  // replaced. Loading must take it although the loading flag is still set.
  ASSERT_EQ(S_OK, channel_->StoreProperties(&bag));
  ASSERT_EQ(S_OK, bag.WriteProperty("ScanInterval", Variant(2500.0)));
  ASSERT_EQ(S_OK, channel_->LoadProperties(bag));
  EXPECT_EQ(2500, channel_->ScanInterval());
}

TEST_P(CardScanIntervalTest, LoggerAnswerGivesTheRefusedPositionPlusOne) {
  struct Row {
    int16_t answer;
    int16_t error;
  };
  double interval = 100;
  // Any negative answer means the list was taken.
  for (const Row& row : {Row{-1, 0}, Row{-2, 0}, Row{0, 1}, Row{9, 10}}) {
    logger_->datalog_answer = row.answer;
    // Each step needs a new value, 101 to 104, because an unchanged interval would not ask the
    // logger. A refused interval is stored all the same.
    channel_->PutScanInterval(++interval);
    EXPECT_EQ(row.error, channel_->IntervalSetError()) << row.answer;
    EXPECT_EQ(interval, channel_->ScanInterval());
  }
}

TEST_P(CardScanIntervalTest, ChannelWithoutItsLoggerStoresTheInterval) {
  // Files nothing under the logger's connect string, so the channel finds no logger to ask.
  document_->SetAsDevs(logger_->ConnectString(), nullptr);
  channel_->PutScanInterval(300);
  EXPECT_EQ(300, channel_->ScanInterval());
  EXPECT_EQ(0, logger_->datalog_configurations);
}

INSTANTIATE_TEST_SUITE_P(BothCards, CardScanIntervalTest, ::testing::Values(1, 3),
                         [](const auto& info) { return info.param == 1 ? "TX2B" : "TX4V"; });

}  // namespace
}  // namespace mv::testing
