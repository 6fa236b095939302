/*
 * Checks how parallel columns of ids, values, times and qualities become a batch, when such a
 * batch is valid and how it is ordered. BatchOfColumns builds it, ValidateBatch judges the column
 * lengths, and OrderBatch gives the entries sorted by channel and time. BatchInOrder must answer
 * true exactly when OrderBatch would change nothing, since a reader may then take the batch as it
 * stands.
 */
#include "server/core/base/value_batch.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv {
namespace {

// Big enough that kT0 and kT0 + 1 would round to the same double, so a time that lost precision on
// the way would show.
constexpr FileTime kT0 = 130'000'000'000'000'000ull;

TEST(ValueBatchTest, RejectsArraysOfWrongLength) {
  EXPECT_EQ(ValidateBatch(ValueBatch()), E_INVALIDARG);
  // Ids, times and qualities need one entry or as many as there are values: two ids for three
  // values fit neither.
  EXPECT_EQ(ValidateBatch(BatchOfColumns({1, 2}, {1, 2, 3}, {1}, {0xC0})), E_INVALIDARG);
  EXPECT_EQ(ValidateBatch(BatchOfColumns({1, 2, 3}, {1, 2, 3}, {1, 2}, {0xC0})), E_INVALIDARG);
  EXPECT_EQ(ValidateBatch(BatchOfColumns({1, 2, 3}, {1, 2, 3}, {1}, {0xC0, 0x40})), E_INVALIDARG);
  EXPECT_EQ(ValidateBatch(BatchOfColumns({1, 2, 3}, {1, 2, 3}, {1}, {0xC0})), S_OK);
}

// Columns of one entry apply to every value; the records keep the order given.
TEST(ValueBatchTest, ColumnsOfOneEntryApplyToEveryValue) {
  const ValueBatch b = BatchOfColumns({4}, {1, 2}, {kT0}, {0xC0, 0x40});
  ASSERT_EQ(ValidateBatch(b), S_OK);
  EXPECT_TRUE(b.one_time);
  EXPECT_EQ(b.records, (std::vector<ValueRecord>{{1, kT0, 0xC0}, {2, kT0, 0x40}}));
  const ValueBatch c = BatchOfColumns({4}, {1, 2}, {kT0, kT0 + 1}, {0xC0});
  EXPECT_FALSE(c.one_time);
  EXPECT_EQ(c.records, (std::vector<ValueRecord>{{1, kT0, 0xC0}, {2, kT0 + 1, 0xC0}}));
}

TEST(ValueBatchTest, SortsByChannelThenTimeAndTheLaterDuplicateWins) {
  // By channel and time the values fall into 5 at +1: 2 and 4; 7 at +1: 3; 7 at +2: 1 and 5. The
  // later of each pair stays, leaving 4, 3, 5.
  const ValueBatch b = BatchOfColumns({7, 5, 7, 5, 7}, {1, 2, 3, 4, 5},
                                      {kT0 + 2, kT0 + 1, kT0 + 1, kT0 + 1, kT0 + 2}, {0xC0});
  const std::vector<ValueEntry> e = OrderBatch(b);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].id, 5u);
  EXPECT_EQ(e[0].record.value, 4.0f);  // given after value 2 at the same time
  EXPECT_EQ(e[1].record.value, 3.0f);
  EXPECT_EQ(e[2].record.value, 5.0f);
}

TEST(ValueBatchTest, SingleTimeKeepsEveryValueOfAChannel) {
  // With one time for the batch, the repeats of channel 9 are not duplicates to drop; the three
  // values stay in the order given.
  const ValueBatch b = BatchOfColumns({9}, {1, 2, 3}, {kT0}, {0xC0, 0x40, 0xC0});
  const std::vector<ValueEntry> e = OrderBatch(b);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].record.quality, 0x40);
}

// A batch found in order is read as given, so the answer must agree with
// what ordering does to it, for every shape of arrays.
TEST(ValueBatchTest, InOrderExactlyWhenOrderingGivesTheValuesAsTheyAre) {
  struct Case {
    const char* name;
    std::vector<ChannelID> ids;
    std::vector<FileTime> times;
    size_t values;
    bool in_order;
  };
  const Case cases[] = {
      {"runs of channels, each in time order", {1, 1, 2, 2}, {kT0, kT0 + 1, kT0, kT0 + 1}, 4, true},
      {"a channel out of order", {2, 2, 1, 1}, {kT0, kT0 + 1, kT0, kT0 + 1}, 4, false},
      {"a time out of order", {1, 1, 2, 2}, {kT0 + 1, kT0, kT0, kT0 + 1}, 4, false},
      {"a channel and time twice", {1, 1, 2}, {kT0, kT0, kT0}, 3, false},
      {"the same time on two channels", {1, 2, 3}, {kT0, kT0, kT0}, 3, true},
      {"one channel, times in order, one twice", {4}, {kT0, kT0, kT0 + 1}, 3, true},
      {"one channel, times out of order", {4}, {kT0 + 1, kT0, kT0 + 2}, 3, false},
      {"one time, channels in order, one twice", {1, 1, 3}, {kT0}, 3, true},
      {"one time, channels out of order", {3, 1, 2}, {kT0}, 3, false},
      {"one channel, one time", {4}, {kT0}, 3, true},
      {"one value", {4}, {kT0}, 1, true},
  };
  for (const Case& c : cases) {
    // The values are their own positions, so a moved or dropped entry cannot equal the given one.
    std::vector<float> values;
    for (size_t i = 0; i < c.values; ++i) values.push_back(static_cast<float>(i));
    const ValueBatch b = BatchOfColumns(c.ids, values, c.times, {0xC0});
    ASSERT_EQ(ValidateBatch(b), S_OK) << c.name;
    std::vector<ValueEntry> given;
    for (size_t i = 0; i < b.records.size(); ++i) given.push_back(ValueEntry{IdAt(b, i), b.records[i]});
    EXPECT_EQ(BatchInOrder(b), c.in_order) << c.name;
    EXPECT_EQ(OrderBatch(b) == given, c.in_order) << c.name;
  }
}

}  // namespace
}  // namespace mv
