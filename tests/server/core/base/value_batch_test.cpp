#include "server/core/base/value_batch.h"

#include <gtest/gtest.h>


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

}  // namespace
}  // namespace mv
