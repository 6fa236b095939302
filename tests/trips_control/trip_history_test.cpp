/*
 * Checks the ring that keeps trip events in time order: how it grows, where a late event lands and
 * what is dropped when it is full. The slot at head is a sentinel, so a full ring of 200 slots
 * keeps 199 entries and reading starts one slot after head.
 */
#include "trips_control/trip_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv {
namespace {

HistoryEntry At(int64_t time, int32_t channel = 1) {
  HistoryEntry e;
  e.channel = channel;
  e.time = time;
  return e;
}

// The kept entries' times, oldest first.
std::vector<int64_t> Times(const TripHistory& h) {
  std::vector<int64_t> times;
  // Counts entries instead of comparing positions, and wraps the position at the capacity.
  for (int p = (h.head() + 1) % h.capacity(), n = 0; n < h.size(); p = (p + 1) % h.capacity(), ++n) {
    times.push_back(h.Slot(p)->time);
  }
  return times;
}

TEST(TripHistory, GrowsByHalfRoundedToEvenUpTo200) {
  TripHistory h;
  EXPECT_EQ(0, h.size());
  EXPECT_EQ(1, h.Add(At(1)));
  std::vector<int> capacities{h.capacity()};
  for (int i = 2; i <= 250; ++i) {
    h.Add(At(i));
    if (capacities.back() != h.capacity()) capacities.push_back(h.capacity());
    if (i == 9) {
      EXPECT_EQ(10, h.capacity()) << "9 entries fit the first 10 slots";
    }
  }
  // Halves round to even: 15 grows to 22.5 and becomes 22, 33 grows to 49.5 and becomes 50. 168
  // would give 252 and is capped at 200.
  EXPECT_EQ((std::vector<int>{10, 15, 22, 33, 50, 75, 112, 168, 200}), capacities);
  EXPECT_EQ(199, h.size());
  // Of the times 1 to 250 the last 199 remain, so the oldest is 250 - 199 + 1 = 52.
  EXPECT_EQ(52, Times(h).front());
  EXPECT_EQ(250, Times(h).back());
}

TEST(TripHistory, OlderEventTakesItsPlaceAfterEqualTimes) {
  TripHistory h;
  h.Add(At(10, 1));
  h.Add(At(30, 2));
  h.Add(At(20, 3));
  // Goes behind the earlier 20, so equal times keep their order of arrival, and the 30 moves on to
  // slot 4.
  h.Add(At(20, 4));
  EXPECT_EQ((std::vector<int64_t>{10, 20, 20, 30}), Times(h));
  EXPECT_EQ(3, h.Slot(2)->channel);
  EXPECT_EQ(4, h.Slot(3)->channel);
  EXPECT_EQ(2, h.Slot(4)->channel);
}

TEST(TripHistory, FullRingDropsOldestOrAnEventOlderThanAll) {
  TripHistory h;
  for (int i = 1; i <= 199; ++i) h.Add(At(100 + i));
  ASSERT_EQ(200, h.capacity());
  ASSERT_EQ(199, h.size());
  const std::vector<int64_t> before = Times(h);

  // Older than every kept entry: lands in the sentinel and is dropped.
  const int slot = h.Add(At(5));
  EXPECT_EQ(h.head(), slot);
  EXPECT_EQ(before, Times(h));

  // A new newest entry drops the oldest.
  h.Add(At(1000));
  std::vector<int64_t> expected(before.begin() + 1, before.end());
  expected.push_back(1000);
  EXPECT_EQ(expected, Times(h));
}

TEST(TripHistory, FlagsCarryNumberRaiseAndType) {
  HistoryEntry e;
  e.flags = HistoryFlags(2, 3, true);
  // The raise flag adds 256 and the type counts in steps of 512, above the trip number: 256 + 1536
  // + 2 = 1794.
  EXPECT_EQ(256 + 3 * 512 + 2, e.flags);
  EXPECT_EQ(2, e.trip_number());
  EXPECT_TRUE(e.raise());
  EXPECT_EQ(3, e.trip_type());
}

}  // namespace
}  // namespace mv
