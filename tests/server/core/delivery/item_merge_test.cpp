/*
 * Sorts small hand-made lists of trip events and value entries in place and compares the resulting
 * order with one worked out by hand.
 */
#include "server/core/delivery/item_merge.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace mv {
namespace {

TEST(ItemSortTest, TripEventsOrderBySignedIdentifierThenTime) {
  // 0x80000001 is negative as a signed number, so it must come before 1; an unsigned comparison
  // would put it last.
  std::vector<TripEvent> events = {
      {5, 0, 1, 30, 0}, {0x80000001u, 1, 1, 20, 0}, {5, 1, 0, 10, 0}, {1, 2, 1, 99, 0}, {5, 2, 1, 20, 0},
  };
  SortTripEvents(&events);
  const std::vector<std::pair<ChannelID, FileTime>> expected = {
      {0x80000001u, 20}, {1, 99}, {5, 10}, {5, 20}, {5, 30}};
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].id, expected[i].first);
    EXPECT_EQ(events[i].time, expected[i].second);
  }
  // The identifier order left times 20 and 30 at the ends; by time alone they are 10 and 99.
  SortTripEvents(&events, /*by_identifier=*/false);
  EXPECT_EQ(events.front().time, 10u);
  EXPECT_EQ(events.back().time, 99u);
}

TEST(ItemSortTest, ValueEntriesOrderByIdentifierThenTimeKeepingEqualKeysInOrder) {
  // Values 2 and 4 share channel 1 and time 9, so only a stable sort is sure to keep 2 first.
  std::vector<ValueEntry> entries = {
      {2, {1.0f, 5, 0}}, {1, {2.0f, 9, 0}}, {2, {3.0f, 1, 0}}, {1, {4.0f, 9, 0}}};
  SortValueEntries(&entries);
  const float expected[] = {2.0f, 4.0f, 3.0f, 1.0f};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i].record.value, expected[i]);
}

}  // namespace
}  // namespace mv
