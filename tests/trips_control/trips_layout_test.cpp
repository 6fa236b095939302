#include "trips_control/trips_layout.h"

#include <gtest/gtest.h>

#include "tests/trips_control/control_fixture.h"
#include "trips_control/scroll_layout.h"

namespace mv {
namespace {

// Ten units per character, twenty per line.
TextMetrics Mono() {
  return {[](std::string_view text) { return static_cast<int32_t>(text.size()) * 10; }, 20};
}

using LayoutTest = ControlTest;

TEST_F(LayoutTest, StatusPlacesColumnsByPreviousWidthsAndColoursTrips) {
  server_->Trip(kA, 0, 1, "Hi", 12000, true);
  server_->Trip(kA, 2, 2, "Lo", 100, false);
  VX_Trips& c = Make();
  c.AddValue(kA, 12500);
  ColumnWidths widths;
  widths.fill(500);  // the surface width at creation
  const TripsDrawing first = LayoutStatus(c, &widths, Mono(), 0, 0);
  // Header at one surface width apart, then one row per channel.
  ASSERT_GE(first.runs.size(), 4u);
  EXPECT_EQ(" Trip #1 ", first.runs[0].text);
  EXPECT_EQ(500, first.runs[0].x);
  EXPECT_EQ(1000, first.runs[1].x);
  EXPECT_EQ(80, first.height);  // header + three rows of 20
  const TextRun& cell = first.runs[4];
  EXPECT_EQ(" Force 1 (+12.50 kN) ", cell.text);
  EXPECT_EQ(20, cell.y);
  EXPECT_EQ(" Hi (> +12.00 kN) ", first.runs[5].text);
  EXPECT_EQ(TripsColour::kRed, first.runs[5].colour);
  EXPECT_EQ(" Lo (< +0.100 kN) ", first.runs[6].text);
  EXPECT_EQ(TripsColour::kGrey, first.runs[6].colour);
  EXPECT_EQ(1500, first.runs[6].x) << "trip 1 without a type keeps its column";
  EXPECT_EQ(widths[0] + widths[1] + widths[2] + widths[3] + widths[4], first.width);

  // The next drawing uses the widths just measured.
  const ColumnWidths measured = widths;
  const TripsDrawing second = LayoutStatus(c, &widths, Mono(), 0, 0);
  EXPECT_EQ(measured[0], second.runs[0].x);
  EXPECT_EQ(measured[0] + measured[1] + measured[2], second.runs[6].x);

  // HideTripless drops rows without trips but keeps the header.
  c.SetHideTripless(true);
  const TripsDrawing hidden = LayoutStatus(c, &widths, Mono(), 0, 0);
  EXPECT_EQ(40, hidden.height);
  EXPECT_EQ(7u, hidden.runs.size());
}

TEST_F(LayoutTest, HistoryNewestFirstRaisesRedAndNeverShrinks) {
  server_->Trip(kA, 0, 1, "Hi", 12000);
  VX_Trips& c = Make();
  const TripsDrawing empty = LayoutHistory(c, Mono(), 0, 0, 300, 200);
  EXPECT_TRUE(empty.runs.empty());
  EXPECT_EQ(300, empty.width);
  EXPECT_EQ(200, empty.height);

  Trip(kA, 0, true, 100);
  Trip(kA, 0, false, 200);
  ASSERT_EQ(S_OK, c.AddHistoryValue(kD, "Gone", 1, 2, 1, true, 0, 150));  // channel not listed
  const TripsDrawing d = LayoutHistory(c, Mono(), 5, 0, 10, 10);
  ASSERT_EQ(3u, d.runs.size());
  EXPECT_EQ(TripsColour::kBlack, d.runs[0].colour);  // the lower at 200
  EXPECT_EQ(" " + c.MakeLogLine(3) + " ", d.runs[0].text);
  EXPECT_EQ(TripsColour::kRed, d.runs[1].colour);
  EXPECT_NE(std::string::npos, d.runs[1].text.find(": Raise  ")) << "only time and word";
  EXPECT_EQ(5, d.runs[2].x);
  EXPECT_EQ(60, d.height);
  EXPECT_GT(d.width, 10);
}

TEST(SurfaceMustResize, ToleranceBand) {
  EXPECT_FALSE(SurfaceMustResize(1000, 1000, 1010, 1000));
  EXPECT_TRUE(SurfaceMustResize(1000, 1000, 1011, 1000));
  EXPECT_FALSE(SurfaceMustResize(1000, 1000, 800, 800));
  EXPECT_TRUE(SurfaceMustResize(1000, 1000, 1000, 799));
}

TEST(ScrollLayout, BarsShowOnlyWhereTheSurfaceIsLarger) {
  ScrollLayout small = ComputeScrollLayout(30, 400, 16, 16, 1000, 1000);
  EXPECT_TRUE(small.too_small);
  EXPECT_EQ((LayoutRect{0, 0, 30, 400}), small.frame);

  ScrollLayout fits = ComputeScrollLayout(400, 300, 16, 16, 200, 100);
  EXPECT_FALSE(fits.horizontal.visible);
  EXPECT_FALSE(fits.vertical.visible);
  EXPECT_EQ((LayoutRect{0, 0, 400, 300}), fits.frame);

  ScrollLayout tall = ComputeScrollLayout(400, 300, 16, 16, 200, 1000);
  EXPECT_TRUE(tall.vertical.visible);
  EXPECT_FALSE(tall.horizontal.visible);
  EXPECT_EQ((LayoutRect{0, 0, 384, 300}), tall.frame);
  EXPECT_EQ((LayoutRect{384, 0, 16, 300}), tall.vertical.rect);
  EXPECT_EQ(1000 - 284, tall.vertical.maximum);
  EXPECT_EQ(284, tall.vertical.large_change);
  EXPECT_EQ(72, tall.vertical.small_change);  // 71.6 rounded

  ScrollLayout huge = ComputeScrollLayout(400, 300, 16, 16, 100000, 100);
  EXPECT_EQ(32767, huge.horizontal.maximum);
}

// Two bar widths (or heights) exactly still leave room; one pixel less does
// not. A tenth of the range rounds halves to even.
TEST(ScrollLayout, EdgesAndRounding) {
  EXPECT_FALSE(ComputeScrollLayout(32, 32, 16, 16, 1000, 1000).too_small);
  EXPECT_TRUE(ComputeScrollLayout(31, 32, 16, 16, 1000, 1000).too_small);
  EXPECT_TRUE(ComputeScrollLayout(32, 31, 16, 16, 1000, 1000).too_small);

  struct Row {
    int32_t surface_height;
    int32_t maximum;
    int32_t small_change;
  };
  const Row rows[] = {
      {309, 25, 2},  // 284 high above the bar's room; 2.5 to the even 2
      {319, 35, 4},  // 3.5 to the even 4
      {320, 36, 4},  // 3.6
      {300, 20, 2},  // within 20 of the frame: the range is 20
  };
  for (const Row& r : rows) {
    const ScrollLayout layout = ComputeScrollLayout(400, 300, 16, 16, 100, r.surface_height);
    ASSERT_TRUE(layout.vertical.visible) << r.surface_height;
    EXPECT_EQ(r.maximum, layout.vertical.maximum) << r.surface_height;
    EXPECT_EQ(r.small_change, layout.vertical.small_change) << r.surface_height;
  }
}

// The header of each trip column comes from the control's table in the
// host's language.
TEST_F(LayoutTest, TripColumnHeadersAreInTheHostsLanguage) {
  const std::pair<int32_t, const char*> languages[] = {
      {9, " Trip #2 "}, {7, " Grenzwert #2 "}, {19, " Trip #2 "}, {12, " Trip #2 "}};
  for (const auto& [language, header] : languages) {
    VX_Trips& c = Make(language);
    ColumnWidths widths;
    widths.fill(500);
    const TripsDrawing drawing = LayoutStatus(c, &widths, Mono(), 0, 0);
    ASSERT_GE(drawing.runs.size(), 4u);
    EXPECT_EQ(header, drawing.runs[1].text) << language;
  }
}

}  // namespace
}  // namespace mv
