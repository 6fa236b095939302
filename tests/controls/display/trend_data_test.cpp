/*
 * Tests the arithmetic beneath the graph, without a server or a widget. A TrendBuffer holds a
 * channel's values by time, BuildTraceColumns condenses them into one entry per column together
 * with the overall range, and PadRange and the tick functions turn ranges into axes. The mapping
 * of stored channel ids is tested here as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/display/axis_ticks.h"
#include "controls/display/channel_id_mapping.h"
#include "controls/display/display_server.h"
#include "controls/display/trace_columns.h"
#include "controls/display/trend_buffer.h"
#include "platform/filetime.h"

namespace mv {
namespace {

TEST(TrendBufferTest, KeepsTheNewestValuesInTimeOrder) {
  TrendBuffer trend(4);
  // Six values go into room for four, so times 10 and 20 are pushed out and 30 to 60 remain.
  for (int t = 1; t <= 6; ++t) trend.Append(t * 10, t, 0xC0);
  trend.Append(55, 99, 0xC0);  // older than the newest: dropped
  ASSERT_EQ(trend.size(), 4u);
  EXPECT_EQ(trend.oldest().time, 30);
  EXPECT_EQ(trend.newest().time, 60);
  EXPECT_EQ(trend.LowerBound(0), 0u);
  // Gives the index of the first value at or after the time: for 41 that is 50, at index 2. A time
  // after the newest gives the size, one past the last index.
  EXPECT_EQ(trend.LowerBound(41), 2u);
  EXPECT_EQ(trend.LowerBound(50), 2u);
  EXPECT_EQ(trend.LowerBound(61), 4u);
  trend.Append(60, 7, 0xC0);  // the same time is kept
  EXPECT_EQ(trend.newest().value, 7.0f);
}

TEST(TraceColumnsTest, EachColumnHoldsItsLowestHighestFirstAndLast) {
  TrendBuffer trend(100);
  // Columns of 10 ticks each from 0 to 40.
  const struct {
    int64_t time;
    double value;
    uint8_t quality;
  } samples[] = {{-5, 100, 0xC0}, {0, 3, 0xC0},  {4, -1, 0xC0}, {9, 2, 0xC0},
                 {25, 5, 0xE0},   {26, 6, 0xC0}, {40, 8, 0xC0}, {41, 9, 0xC0}};
  for (const auto& s : samples) trend.Append(s.time, s.value, s.quality);
  std::vector<TraceColumn> columns;
  // The samples at -5 and 41 lie outside the range, so neither their 100 nor their 9 shows up in a
  // column or in the overall range.
  const TraceRange range = BuildTraceColumns(trend, 0, 40, 4, false, &columns);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_TRUE(columns[0].used);
  // Times 0, 4 and 9 fall here with 3, -1 and 2: the extremes are -1 and 3, while first and last
  // follow time.
  EXPECT_EQ(columns[0].min, -1);
  EXPECT_EQ(columns[0].max, 3);
  EXPECT_EQ(columns[0].first, 3);
  EXPECT_EQ(columns[0].last, 2);
  // No sample lies between 10 and 20, and used is what tells this from a column of zeros.
  EXPECT_FALSE(columns[1].used);
  EXPECT_EQ(columns[2].min, 5);
  EXPECT_EQ(columns[2].max, 6);
  // The value at the range's end falls into the last column.
  EXPECT_EQ(columns[3].first, 8);
  EXPECT_TRUE(range.any);
  EXPECT_EQ(range.low, -1);
  EXPECT_EQ(range.high, 8);

  // Values not being archived are left out when only logged values count.
  BuildTraceColumns(trend, 0, 40, 4, true, &columns);
  // The 5 at time 25 is left out, so the 6 at time 26 becomes both lowest and first.
  EXPECT_EQ(columns[2].min, 6);
  EXPECT_EQ(columns[2].first, 6);

  // A range without length has no column width to divide by. The vector still holds the last
  // result, so the old entries must be reset.
  BuildTraceColumns(trend, 40, 40, 4, false, &columns);
  EXPECT_FALSE(columns[0].used);
}

TEST(TraceColumnsTest, PadRangeGivesRoomAndWidensAFlatLine) {
  // Each side gets a twentieth of the range, 0.5 of 10. A flat line has no range, so a tenth of
  // its value is used: 0.5 around 5 and 10 around 100.
  EXPECT_EQ(PadRange(0, 10), (std::pair<double, double>{-0.5, 10.5}));
  EXPECT_EQ(PadRange(5, 5), (std::pair<double, double>{4.5, 5.5}));
  EXPECT_EQ(PadRange(100, 100), (std::pair<double, double>{90, 110}));
}

TEST(ChannelIdMappingTest, MovesOnlyIdentifiersOfTheOldSource) {
  constexpr int32_t kMask = 0x0A000000;
  // A moved id keeps its lower three bytes and gets the top byte of the mask: 0x05001041 becomes
  // 0x0A001041. The casts are needed because 0xF8000001 is too large for a positive int32_t.
  const struct {
    int32_t id;
    int32_t base;
    int32_t mask;
    int32_t expected;
  } cases[] = {
      {0x00001041, kUnknownBaseId, kMask, 0x0A001041},  // no source part: moved
      {0x03001041, kUnknownBaseId, kMask, 0x03001041},  // another source: stays
      {0x05001041, 0x05000000, kMask, 0x0A001041},      // the saved source: moved
      {0x06000007, 0x05000000, kMask, 0x06000007},      // virtual channels: stay
      {0x05001041, 0x05000000, 0, 0x05001041},          // no logger channels now
      {static_cast<int32_t>(0xF8000001), static_cast<int32_t>(0xF8000000), kMask, 0x0A000001},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapStoredChannelId(c.id, c.base, c.mask), c.expected) << std::hex << c.id;
  }
}

TEST(AxisTicksTest, RoundStepsWithinTheRange) {
  // The count asked for is a guide, not a limit: a step of 2 gives six ticks for the five wanted.
  EXPECT_EQ(ValueTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(ValueTicks(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  EXPECT_TRUE(ValueTicks(1, 1, 5).empty());
  EXPECT_TRUE(ValueTicks(0, std::nan(""), 5).empty());

  const int64_t s = kTicksPerSecond;
  EXPECT_EQ(TimeTicks(0, 60 * s, 4), (std::vector<int64_t>{0, 15 * s, 30 * s, 45 * s, 60 * s}));
  // Ticks lie on multiples of the step, not at the range's start, so the first one after half a
  // second is at 1 s.
  EXPECT_EQ(TimeTicks(s / 2, 3 * s, 3), (std::vector<int64_t>{s, 2 * s, 3 * s}));
  EXPECT_TRUE(TimeTicks(5, 5, 3).empty());
}

}  // namespace
}  // namespace mv
