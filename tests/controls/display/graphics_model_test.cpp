/*
 * Drives the graph's model against the fake server and a clock that the tests move by hand. Adding
 * a channel opens the connection and registers the channel; delivered batches come back through
 * the sink into one trend per channel, and the visible time range follows from those trends or
 * from a range set by the caller. The remaining tests cover the events raised to the host and the
 * settings bag, including bags with old or damaged contents.
 */
#include <gtest/gtest.h>

#include "controls/display/channel_id_mapping.h"
#include "controls/display/graphics_model.h"
#include "platform/filetime.h"
#include "tests/controls/display/fake_display_server.h"

namespace mv {
namespace {

// Keeps one list across all events, so a test can check their order as well as that nothing extra
// was raised.
struct RecordedEvents : GraphicsEvents {
  std::vector<std::string> seen;
  std::vector<std::pair<int64_t, int64_t>> exports;
  void NameChanged() override { seen.push_back("NameChanged"); }
  void ExportRequest(int64_t start, int64_t end, bool, int32_t) override {
    seen.push_back("ExportRequest");
    exports.emplace_back(start, end);
  }
  void SettingsChanged() override { seen.push_back("SettingsChanged"); }
};

class GraphicsModelTest : public ::testing::Test {
 protected:
  // The channels have to be known before a test adds them, since the graph takes names and units
  // from the server.
  GraphicsModelTest() : graph(FakeServerFactory(server), clock) {
    server->channels[101] = {"Force", "", "kN"};
    server->channels[102] = {"Strain", "", "m/m"};
    graph.SetEvents(&events);
  }

  // The order of these members matters: graph is built from server and clock, and keeps a pointer
  // to events. Declared last, it is built after them and destroyed before them.
  std::shared_ptr<FakeServerState> server = std::make_shared<FakeServerState>();
  ManualClock clock;
  RecordedEvents events;
  GraphicsModel graph;
};

TEST_F(GraphicsModelTest, ObtainsTheValuesOfItsChannelsThroughItsOwnSink) {
  EXPECT_EQ(server->connections, 0) << "no connection before a channel is shown";
  ASSERT_TRUE(graph.AddGraphChannel(101));
  // A channel can be in the graph only once; the second add is refused and changes nothing.
  EXPECT_FALSE(graph.AddGraphChannel(101));
  ASSERT_TRUE(graph.AddGraphChannel(102));
  EXPECT_EQ(server->connections, 1);
  EXPECT_EQ(server->mask, 0x69);
  EXPECT_EQ(server->min_interval_ms, 0);
  EXPECT_EQ(server->registered, (std::set<int32_t>{101, 102}));
  EXPECT_EQ(graph.channels()[0].name, "Force");
  EXPECT_EQ(graph.channels()[1].units, "m/m");

  // Channel 999 is not in the graph. Its value is skipped, while those before and after it in the
  // same batch still reach their trends, two for 101 and one for 102.
  server->Deliver({101, 101, 999, 102}, {1.5, 2.5, 7, -3}, {10, 20, 20, 20},
                  {0xC0, 0xC0, 0xC0, 0xC0});
  ASSERT_EQ(graph.Trend(101)->size(), 2u);
  EXPECT_EQ(graph.Trend(101)->newest().value, 2.5f);
  EXPECT_EQ(graph.Trend(102)->newest().value, -3.0f);
  EXPECT_EQ(graph.Trend(999), nullptr);
  EXPECT_EQ(graph.GraphChannelCount(), 2);

  ASSERT_TRUE(graph.RemoveGraphChannel(101));
  // Only the removed channel is unregistered; 102 keeps receiving.
  EXPECT_EQ(server->registered, (std::set<int32_t>{102}));
  graph.ClearGraph();
  EXPECT_EQ(graph.GraphChannelCount(), 0);
  EXPECT_TRUE(server->registered.empty());
}

TEST_F(GraphicsModelTest, AnUnreachableServerIsTriedAgainOnlyAfterAPause) {
  server->refuse = true;
  // Adding succeeds although the connection fails: the channel is kept and registered once a
  // connection exists.
  ASSERT_TRUE(graph.AddGraphChannel(101));
  EXPECT_FALSE(graph.connection().connected());
  EXPECT_EQ(graph.connection().last_error(), "refused");
  server->refuse = false;
  // The server would accept now, but the clock has not moved since the failed attempt, so no new
  // one is made.
  ASSERT_TRUE(graph.AddGraphChannel(102));
  EXPECT_EQ(server->connections, 0);
  clock.AdvanceMillis(DisplayConnection::kRetryMillis);
  // After the pause one Sync connects and registers both channels that were added in the meantime.
  EXPECT_TRUE(graph.connection().Sync());
  EXPECT_EQ(server->registered, (std::set<int32_t>{101, 102}));
}

TEST_F(GraphicsModelTest, TheMovingTimeAxisEndsAtTheNewestValue) {
  ASSERT_TRUE(graph.AddGraphChannel(101));
  const int64_t t0 = 1'000'000'000;
  server->Deliver({101}, {1}, {t0}, {0xC0});
  graph.SetTimeSpanSeconds(10);
  // The right end is the newest value's time and the left end lies the time span, ten seconds,
  // before it.
  EXPECT_EQ(graph.VisibleTimeRange(),
            (std::pair<int64_t, int64_t>{t0 - 10 * int64_t{kTicksPerSecond}, t0}));
  // A zoom step halves the span, 10 to 5 seconds, and ZoomBack returns to the span before it.
  graph.ZoomInX();
  EXPECT_EQ(graph.TimeSpanSeconds(), 5);
  graph.ZoomBack();
  EXPECT_EQ(graph.TimeSpanSeconds(), 10);
}

TEST_F(GraphicsModelTest, RepeatedZoomInStopsAtTheShortestSpanOnAStoppedOrMovingAxis) {
  ASSERT_TRUE(graph.AddGraphChannel(101));
  const int64_t t0 = 1'000'000'000;
  server->Deliver({101, 101}, {1, 2}, {t0, t0 + 10 * int64_t{kTicksPerSecond}}, {0xC0, 0xC0});
  constexpr double kShortestTicks = 0.001 * kTicksPerSecond;  // one millisecond
  graph.SetMovingXAxis(false);
  // Far more steps than are needed, so the range has to stay at the limit instead of collapsing to
  // zero.
  for (int i = 0; i < 40; ++i) graph.ZoomInX();
  const auto [first, last] = graph.VisibleTimeRange();
  EXPECT_NEAR(static_cast<double>(last - first), kShortestTicks, 1.0);
  // Still centred where the values are (each step may cut a tick off).
  EXPECT_NEAR(static_cast<double>(first + last) / 2, t0 + 5.0 * kTicksPerSecond, kShortestTicks / 2);

  graph.SetMovingXAxis(true);
  graph.SetTimeSpanSeconds(10);
  // From 10 seconds, 13 halvings give about 0.00122 and the 14th would give 0.00061, so the span
  // stops at 0.001 from there on.
  for (int i = 0; i < 40; ++i) graph.ZoomInX();
  EXPECT_EQ(graph.TimeSpanSeconds(), 0.001);
}

TEST_F(GraphicsModelTest, PropertiesRaiseTheirEventsOnlyOnAChange) {
  graph.SetShowGrid(false);
  // Setting the value it already has raises nothing.
  graph.SetShowGrid(false);
  graph.SetName("Graph 1");
  graph.SetName("Graph 1");
  // Choosing an axis only directs the axis calls that follow and raises no event. The second
  // SettingsChanged comes from the autoscale call.
  graph.SetAxisSelect(kAxisLeftY);
  graph.SetAxisAutoscale(false);
  graph.SetAxisSelect(7);  // ignored
  EXPECT_EQ(graph.AxisSelect(), kAxisLeftY);
  EXPECT_EQ(events.seen,
            (std::vector<std::string>{"SettingsChanged", "NameChanged", "SettingsChanged"}));
}

TEST_F(GraphicsModelTest, ATimeRangeLocksTheTimeAxisAndAsksForArchivedValues) {
  ASSERT_TRUE(graph.AddGraphChannel(101));
  // A live value from before the range was asked for; it must not remain among the archived ones.
  server->Deliver({101}, {1}, {500}, {0xC0});
  graph.ShowTimeRange(1000, 2000, "Run 7");
  EXPECT_TRUE(graph.XAxisLocked());
  EXPECT_EQ(graph.TitleText(), "Run 7");
  EXPECT_EQ(graph.VisibleTimeRange(), (std::pair<int64_t, int64_t>{1000, 2000}));
  // One request for the one channel, with the range passed on unchanged.
  ASSERT_EQ(server->archive_requests.size(), 1u);
  EXPECT_EQ(server->archive_requests[0].id, 101);
  EXPECT_EQ(server->archive_requests[0].start, 1000);
  EXPECT_EQ(server->archive_requests[0].end, 2000);
  EXPECT_TRUE(graph.Trend(101)->empty()) << "live values are dropped";

  // Live values wait; the archive's answer fills the graph.
  server->Deliver({101}, {5}, {3000}, {0xC0});
  EXPECT_TRUE(graph.Trend(101)->empty());
  const double values[] = {1, 2};
  const int64_t times[] = {1100, 1200};
  const uint8_t qualities[] = {0xC0, 0xC0};
  // Called on the sink directly, because Deliver sends live values only.
  server->events->OnArchiveValues(101, values, times, qualities);
  EXPECT_EQ(graph.Trend(101)->size(), 2u);

  // Locked: the time axis cannot be moved or autoscaled.
  graph.SetMovingXAxis(true);
  graph.SetAxisSelect(kAxisX);
  graph.SetAxisAutoscale(true);
  EXPECT_FALSE(graph.MovingXAxis());
  EXPECT_FALSE(graph.AxisAutoscale());

  // The export takes what is visible, which on the locked axis is the range 1000 to 2000.
  graph.ExportVisible();
  EXPECT_EQ(events.exports, (std::vector<std::pair<int64_t, int64_t>>{{1000, 2000}}));

  // Clearing also ends the lock, so the graph can go back to live values.
  graph.ClearGraph();
  EXPECT_FALSE(graph.XAxisLocked());
}

TEST_F(GraphicsModelTest, SettingsGoIntoTheHostsBagAndBack) {
  graph.SetName("Graph 3");
  graph.SetTitleText("Bridge test");
  graph.SetShowLegend(false);
  graph.SetPointsOnly(true);
  graph.SetTimeSpanSeconds(30);
  graph.SetAxisRange(kAxisRightY, -5, 5);
  ASSERT_TRUE(graph.AddGraphChannel(101));
  ASSERT_TRUE(graph.AddGraphChannel(102));
  PropertyBag bag;
  graph.SaveToBag(bag);

  // Built without a server, so everything checked below comes out of the bag alone.
  GraphicsModel loaded;
  RecordedEvents loaded_events;
  // Attached before loading, to show that a load reports the new name but no SettingsChanged.
  loaded.SetEvents(&loaded_events);
  loaded.LoadFromBag(bag);
  EXPECT_EQ(loaded.Name(), "Graph 3");
  EXPECT_EQ(loaded_events.seen, (std::vector<std::string>{"NameChanged"}));
  EXPECT_EQ(loaded.TitleText(), "Bridge test");
  EXPECT_FALSE(loaded.ShowLegend());
  EXPECT_TRUE(loaded.PointsOnly());
  EXPECT_EQ(loaded.TimeSpanSeconds(), 30);
  EXPECT_EQ(loaded.Axis(kAxisRightY), (GraphAxis{false, -5, 5}));
  ASSERT_EQ(loaded.GraphChannelCount(), 2);
  EXPECT_EQ(loaded.channels()[1].id, 102);
  EXPECT_EQ(loaded.channels()[1].colour, graph.channels()[1].colour);
}

TEST_F(GraphicsModelTest, AnOlderFilesChannelsMoveToTheLoggersSourceNow) {
  PropertyBag bag;
  // The count covers four slots, of which only two yield a channel.
  ASSERT_EQ(bag.WriteProperty("NumChannels", Variant(int32_t{4})), S_OK);
  // The top byte is zero, so the id names no source and gets the one passed in: 0x41 becomes
  // 0x09000041.
  ASSERT_EQ(bag.WriteProperty("ChID_1", Variant(int32_t{0x00000041})), S_OK);
  // This id already names another source and stays as it is.
  ASSERT_EQ(bag.WriteProperty("ChID_2", Variant(int32_t{0x06000002})), S_OK);
  // An empty slot is skipped, as is the missing fourth, and the channels found move up to indexes
  // 0 and 1.
  ASSERT_EQ(bag.WriteProperty("ChID_3", Variant(int32_t{-1})), S_OK);
  // ChID_4 missing.
  graph.LoadFromBagMapped(bag, kUnknownBaseId, 0x09000000);
  ASSERT_EQ(graph.GraphChannelCount(), 2);
  EXPECT_EQ(graph.channels()[0].id, 0x09000041);
  EXPECT_EQ(graph.channels()[1].id, 0x06000002);

  // A damaged count or axis range falls back to what is safe.
  PropertyBag damaged;
  // Each bad setting is handled by itself: a count this large loads no channels, a minimum of 5
  // above a maximum of 1 resets the whole axis to its default, and a negative span is replaced by
  // a positive one. The two channels from the load before are gone too.
  ASSERT_EQ(damaged.WriteProperty("NumChannels", Variant(int32_t{1'000'000})), S_OK);
  ASSERT_EQ(damaged.WriteProperty("LYMin", Variant(5.0)), S_OK);
  ASSERT_EQ(damaged.WriteProperty("LYMax", Variant(1.0)), S_OK);
  ASSERT_EQ(damaged.WriteProperty("TimeSpan", Variant(-3.0)), S_OK);
  graph.LoadFromBag(damaged);
  EXPECT_EQ(graph.GraphChannelCount(), 0);
  EXPECT_EQ(graph.Axis(kAxisLeftY), GraphAxis{});
  EXPECT_GT(graph.TimeSpanSeconds(), 0);
}

}  // namespace
}  // namespace mv
