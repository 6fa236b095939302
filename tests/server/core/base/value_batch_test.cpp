#include "server/core/base/value_batch.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv {
namespace {

constexpr FileTime kT0 = 130'000'000'000'000'000ull;

TEST(ValueBatchTest, RejectsArraysOfWrongLength) {
  ValueBatch b;
  EXPECT_EQ(ValidateBatch(b), E_INVALIDARG);
  b.values = {1, 2, 3};
  b.ids = {1, 2};
  b.times = {1};
  b.qualities = {0xC0};
  EXPECT_EQ(ValidateBatch(b), E_INVALIDARG);
  b.ids = {1, 2, 3};
  EXPECT_EQ(ValidateBatch(b), S_OK);
}

TEST(ValueBatchTest, SortsByChannelThenTimeAndTheLaterDuplicateWins) {
  ValueBatch b;
  b.ids = {7, 5, 7, 5, 7};
  b.values = {1, 2, 3, 4, 5};
  b.times = {kT0 + 2, kT0 + 1, kT0 + 1, kT0 + 1, kT0 + 2};
  b.qualities = {0xC0};
  const std::vector<ValueEntry> e = OrderBatch(b);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].id, 5u);
  EXPECT_EQ(e[0].record.value, 4.0f);  // given after value 2 at the same time
  EXPECT_EQ(e[1].record.value, 3.0f);
  EXPECT_EQ(e[2].record.value, 5.0f);
}

TEST(ValueBatchTest, SingleTimeKeepsEveryValueOfAChannel) {
  ValueBatch b;
  b.ids = {9};
  b.values = {1, 2, 3};
  b.times = {kT0};
  b.qualities = {0xC0, 0x40, 0xC0};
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
    ValueBatch b;
    b.ids = c.ids;
    b.times = c.times;
    for (size_t i = 0; i < c.values; ++i) b.values.push_back(static_cast<float>(i));
    b.qualities = {0xC0};
    ASSERT_EQ(ValidateBatch(b), S_OK) << c.name;
    std::vector<ValueEntry> given;
    for (size_t i = 0; i < b.values.size(); ++i) given.push_back(ValueEntry{IdAt(b, i), RecordAt(b, i)});
    EXPECT_EQ(BatchInOrder(b), c.in_order) << c.name;
    EXPECT_EQ(OrderBatch(b) == given, c.in_order) << c.name;
  }
}

}  // namespace
}  // namespace mv
