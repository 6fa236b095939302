/*
 * Drives trips through the fixture's server and compares the activations recorded by the fake core
 * with the expected ones. The parameterized test sets outputs directly at chosen clock times, so
 * hysteresis and hold time can be followed sample by sample. The other two tests cover replacing a
 * channel's settings and the effect of a result's quality. The server has no thread, so each step
 * runs within the test's own calls.
 */
#include "server/vchannels/vchannel_trips.h"

#include <gtest/gtest.h>

#include "tests/server/vchannels/vchannel_test_fixture.h"

namespace mv {
namespace {

struct TripCase {
  const char* label;
  int16_t type;
  double level;
  double hysteresis;
  // In clock ticks, while the samples count whole seconds.
  int64_t hold_time;
  // (seconds, value) pairs fed in order, and the expected activations.
  std::vector<std::pair<int, double>> samples;
  std::vector<std::pair<int, uint8_t>> events;  // (sample index, activation)
};

class VChannelTripTest : public VChannelServerTest,
                         public ::testing::WithParamInterface<TripCase> {};

TEST_P(VChannelTripTest, RaisesAndClearsAsTheTypeSays) {
  const TripCase& c = GetParam();
  const ChannelID id = Formula("t", "");
  TripSetting trips[1];
  trips[0].type = c.type;
  trips[0].name = c.label;
  trips[0].level = c.level;
  trips[0].hysteresis = c.hysteresis;
  trips[0].hold_time = c.hold_time;
  ASSERT_TRUE(server.SetChannelTrips(id, trips));
  const FileTime start = clock.Now();
  std::vector<std::pair<int, uint8_t>> seen;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    // Set from the fixed start, so the 200 ms added below never accumulate over the samples.
    clock.Set(start + c.samples[i].first * kSecond);
    const size_t before = core.trips.size();
    ASSERT_TRUE(server.SetOutput(id, c.samples[i].second));
    server.RunCalculationPeriod();
    clock.AdvanceMillis(200);
    server.RunCalculationPeriod();
    // Events from both calculation periods count for this sample, whose index is what the table
    // expects.
    for (size_t e = before; e < core.trips.size(); ++e) {
      EXPECT_EQ(core.trips[e].trip_number, 0);
      // A clearing event carries the value that cleared the trip, 7.9 in the first case, not the
      // one that raised it.
      EXPECT_EQ(core.trips[e].value, c.samples[i].second);
      seen.emplace_back(static_cast<int>(i), core.trips[e].activation);
    }
  }
  EXPECT_EQ(seen, c.events) << c.label;
}

// Reaching the level is enough to raise: 10 does so for both hysteresis types. Clearing needs the
// value beyond the band: with level 10 and hysteresis 2, 8.5 keeps the high trip and 7.9 clears
// it. With a hold time of 5 s, the high trip raised at 0 s outlasts the 3s fed from 2 s on and
// clears at 5 s. In the renewed case the 9 at 3 s restarts the hold, so the trip survives 7 s and
// clears at 8 s.
std::vector<TripCase> TripCases() {
  return {
    {"high with hysteresis", 1, 10, 2, 0,
     {{0, 9}, {1, 10}, {2, 9}, {3, 8.5}, {4, 7.9}}, {{1, 1}, {4, 0}}},
    {"low with hysteresis", 2, 10, 2, 0,
     {{0, 11}, {1, 10}, {2, 11.5}, {3, 12.1}}, {{1, 1}, {3, 0}}},
    {"high with hold time", 3, 10, 0, 5 * kTicksPerSecond,
     {{0, 11}, {2, 3}, {4, 3}, {5, 3}, {6, 3}}, {{0, 1}, {3, 0}}},
    {"low with hold time, renewed", 4, 10, 0, 5 * kTicksPerSecond,
     {{0, 9}, {3, 9}, {7, 20}, {8, 20}}, {{0, 1}, {3, 0}}},
    {"other types are off", 7, 0, 0, 0, {{0, 1}, {1, -1}}, {}},
  };
}
INSTANTIATE_TEST_SUITE_P(Types, VChannelTripTest, ::testing::ValuesIn(TripCases()));

TEST_F(VChannelServerTest, SetTripsSwitchesTheRestOffAndPublishesAllFour) {
  const ChannelID id = Formula("t", "");
  TripSetting four[4] = {{1, "a", 1, 0, 0}, {2, "b", 2, 0, 0}, {3, "c", 3, 0, 7}, {4, "d", 4, 0, 8}};
  ASSERT_TRUE(server.SetChannelTrips(id, four));
  // Drops what the first call published, so the count below belongs to the second call alone.
  core.trip_definitions.clear();
  TripSetting one[1] = {{1, "only", 5.5, 0.5, 0}};
  ASSERT_TRUE(server.SetChannelTrips(id, one));
  ASSERT_EQ(core.trip_definitions.size(), 4u);
  EXPECT_EQ(core.trip_definitions[0].name, "only");
  EXPECT_EQ(core.trip_definitions[0].level, 5.5f);
  EXPECT_EQ(core.trip_definitions[0].hysteresis, 0.5f);
  for (int t = 1; t < 4; ++t) {
    EXPECT_EQ(core.trip_definitions[t].trip_number, t);
    EXPECT_EQ(core.trip_definitions[t].type, 0);
  }
  std::vector<TripSetting> read;
  // Asking for more than four pads the answer with entries that are off and have no name.
  ASSERT_TRUE(server.GetChannelTrips(id, 6, &read));
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[1].name, "b");  // switched off, name kept
  EXPECT_EQ(read[1].type, 0);
  EXPECT_EQ(read[3].hold_time, 8);
  EXPECT_EQ(read[4].type, 0);
  EXPECT_FALSE(read[5].name.has_value());
  EXPECT_FALSE(server.GetChannelTrips(kA, 2, &read));
  EXPECT_FALSE(server.SetChannelTrips(kA, one));
}

TEST_F(VChannelServerTest, OutOfServiceResultsLeaveTripsAlone) {
  // Both feeds give 101, well above the level of 10, so the value cannot explain why only the
  // second one raises the trip.
  const ChannelID id = Formula("t", "a + 100");
  TripSetting trips[1] = {{1, "hi", 10, 0, 0}};
  ASSERT_TRUE(server.SetChannelTrips(id, trips));
  Feed(kA, 1.0, 100, kQualityOutOfService + 0x20);  // not the marker: archived flag differs
  EXPECT_TRUE(core.trips.empty());
  Feed(kA, 1.0, 200);
  ASSERT_EQ(core.trips.size(), 1u);
  EXPECT_EQ(core.trips[0].time, 200u);
}

}  // namespace
}  // namespace mv
