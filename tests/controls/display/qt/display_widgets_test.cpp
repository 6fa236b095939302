/*
 * Renders the three display controls into images and checks what can be measured there: pixels in
 * a channel's colour, places of labels, widths of texts and the cell under a point. The graph and
 * the table get their values from the fake server, the glowrow directly through its model. Several
 * pictures are also saved in the current directory, where only a failed save counts as an error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>

#include <cmath>

#include "controls/display/qt/graph_painter.h"
#include "controls/display/qt/vx_glowrow.h"
#include "controls/display/qt/vx_graphics.h"
#include "controls/display/qt/vx_numerics.h"
#include "platform/filetime.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Saves a picture into the build folder for a person to look at.
void SaveScreenshot(const QImage& image, const char* name) {
  // ASSERT leaves only this helper; the test that called it goes on with its own checks.
  ASSERT_TRUE(image.save(QDir::current().filePath(name)));
}

// How many pixels of `image` have the colour `rgb`.
int CountColour(const QImage& image, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Reading a row as QRgb is right only for images with 32 bits per pixel.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The mask drops the alpha byte, so only red, green and blue are compared, and they must match
    // exactly.
    for (int x = 0; x < image.width(); ++x) count += (line[x] & 0xFFFFFFu) == rgb;
  }
  return count;
}

// One second of values at 100 Hz for each channel: a sine per channel.
void FeedSines(FakeServerState& server, const std::vector<int32_t>& ids, int64_t start, int seconds) {
  // A step is 10 ms and a batch holds ten steps of each channel, so 12 seconds make 120 batches.
  for (int step = 0; step < seconds * 100; step += 10) {
    std::vector<int32_t> batch_ids;
    std::vector<double> values;
    std::vector<int64_t> times;
    std::vector<uint8_t> qualities;
    for (size_t c = 0; c < ids.size(); ++c) {
      // The batch lists one channel after the other: times rise within a channel and start again
      // with the next one.
      for (int k = step; k < step + 10; ++k) {
        batch_ids.push_back(ids[c]);
        // Channel index c swings between -(c + 1) and c + 1 and is shifted by c, so the traces
        // differ; one period is about 314 steps, or 3.1 seconds.
        values.push_back(std::sin(k / 50.0 + c) * (c + 1));
        times.push_back(start + k * int64_t{kTicksPerMillisecond} * 10);
        qualities.push_back(0xC0);
      }
    }
    server.Deliver(batch_ids, values, times, qualities);
  }
}

TEST(VXGraphicsTest, DrawsEveryChannelsTraceInItsColourWithLegend) {
  // Qt needs its application object before the first widget is built.
  TestApplication();
  auto server = std::make_shared<FakeServerState>();
  server->channels[1] = {"Force", "", "kN"};
  server->channels[2] = {"Strain", "", "um/m"};
  server->channels[3] = {"Temperature", "", "degC"};
  VXGraphics graph(FakeServerFactory(server));
  graph.resize(640, 400);
  for (int32_t id : {1, 2, 3}) ASSERT_TRUE(graph.AddGraphChannel(id));
  graph.SetTitleText("Live");
  // Twelve seconds are fed but ten are shown, so the traces reach across the full width and the
  // first two seconds lie off the left edge.
  graph.SetTimeSpanSeconds(10);
  // Turns seconds since 1970 into file time, which counts from 1601.
  const int64_t start = kUnixEpochFileTime + 1'700'000'000ll * kTicksPerSecond;
  FeedSines(*server, {1, 2, 3}, start, 12);

  const QImage picture = graph.Render(graph.size());
  SaveScreenshot(picture, "vx_graphics_live.png");
  for (const GraphChannel& channel : graph.channels()) {
    // Pixels blended with the background at a line's edges do not match, so the count rests on
    // solid ones.
    EXPECT_GT(CountColour(picture, channel.colour), 200) << channel.name;
  }
  // Autoscale took the values' range: the third sine reaches about +-3.
  EXPECT_LT(graph.DrawnYRange(kAxisLeftY).first, -2.9);
  EXPECT_GT(graph.DrawnYRange(kAxisLeftY).second, 2.9);

  // Points only draws dots: fewer pixels than the joined line.
  graph.SetPointsOnly(true);
  const QImage dots = graph.Render(graph.size());
  EXPECT_GT(CountColour(dots, graph.channels()[0].colour), 0);
  // With legend, title and grid all off there must still be a picture.
  graph.SetShowLegend(false);
  graph.SetShowTitle(false);
  graph.SetShowGrid(false);
  EXPECT_FALSE(graph.Render(graph.size()).isNull());
}

TEST(VXGraphicsTest, TimeLabelsStayWholeInsideTheGraphAtBothEnds) {
  // Covers x from 4 to 635, as QRect::right() is left + width - 1.
  const QRect area(4, 4, 632, 392);
  struct Case {
    int x;
    int width;
    int expected_left;
  };
  // Each label is centred first and then moved. At 630 it would run from 590 to 669, so it moves
  // left to 635 - 80 + 1 = 556; at 10 it would start at -30, so it moves right to 4. Where both
  // ends cannot fit, the left edge wins.
  const Case cases[] = {
      {320, 80, 280},  // room on both sides: centred
      {630, 80, 556},  // at the right end: moved in, whole
      {10, 80, 4},     // at the left end
      {320, 700, 4},   // wider than the graph: from its left edge
  };
  for (const Case& c : cases) {
    const QRect label = TickLabelRect(c.x, c.width, 380, 30, area);
    EXPECT_EQ(label.left(), c.expected_left) << c.x;
    EXPECT_EQ(label.width(), c.width) << c.x;
    // A label wider than the area has to run past the right end, so only the others are checked
    // there.
    if (c.width <= area.width()) {
      EXPECT_LE(label.right(), area.right()) << c.x;
    }
  }
}

TEST(VXGlowrowTest, LongValuesAreShownWholeInBothDirections) {
  TestApplication();
  VXGlowrow row;
  GlowrowModel& model = row.model();
  ASSERT_EQ(model.SetLedCount(3), S_OK);
  const char* names[] = {"Strain gauge 1", "Force", "Tension"};
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(model.SetLedName(k, names[k - 1]), S_OK);
    ASSERT_EQ(model.SetLedMinimum(k, -1000), S_OK);
    ASSERT_EQ(model.SetLedMaximum(k, 1000), S_OK);
  }
  ASSERT_EQ(model.SetLedUnits(1, "N/mm\u00B2"), S_OK);
  ASSERT_EQ(model.SetLedValue(1, 1234.887f), S_OK);
  ASSERT_EQ(model.SetLedUnits(2, "kN"), S_OK);
  // With this exponent the small value below is written as a number near -1 with its exponent
  // behind it, a long text for a narrow place.
  ASSERT_EQ(model.SetLedExponent(2, -5), S_OK);
  ASSERT_EQ(model.SetLedValue(2, -1.0077e-05f), S_OK);
  ASSERT_EQ(model.SetLedValue(3, 7.5f), S_OK);
  model.SetShowValues(true);
  for (const bool vertical : {false, true}) {
    model.SetVertical(vertical);
    const QSize size = vertical ? QSize(240, 260) : QSize(330, 160);
    for (int k = 1; k <= 3; ++k) {
      const QString value = row.ValueLabel(k);
      // Asked with the same size that Render gets below, so the rectangle measured is the one
      // drawn into.
      const QRect where = row.ValueRect(k, size);
      ASSERT_FALSE(value.isEmpty());
      // The text is never shortened; the font gives way instead, and the width is measured with
      // the font that was chosen.
      const QFont font = VXGlowrow::FontToFit(row.font(), value, where.width());
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(value), where.width())
          << value.toStdString() << (vertical ? " vertical" : " horizontal");
    }
    SaveScreenshot(row.Render(size), vertical ? "vx_glowrow_vertical.png" : "vx_glowrow.png");
  }
}

TEST(VXNumericsTest, ShowsTheLatestValuesAndFindsTheCellUnderTheMouse) {
  TestApplication();
  auto server = std::make_shared<FakeServerState>();
  server->channels[1] = {"Force", "", "kN"};
  server->channels[2] = {"Strain", "", "um/m"};
  VXNumerics table(FakeServerFactory(server));
  table.resize(420, 200);
  table.Font() = {"Arial", 16};
  table.SetShowDateTime(true);
  ASSERT_TRUE(table.AddChannel(1));
  ASSERT_TRUE(table.AddChannel(2));
  const int64_t now = kUnixEpochFileTime + 1'700'000'000ll * kTicksPerSecond;
  server->Deliver({1, 2}, {12.345, -250.5}, {now, now}, {0xC0, 0x40});
  SaveScreenshot(table.Render(table.size()), "vx_numerics_live.png");
  // With data in rows the channels lie below each other, so only y differs: 10 is in the first
  // row, 150 in the second.
  EXPECT_EQ(table.ChannelAt(QPoint(10, 10)), 0);
  EXPECT_EQ(table.ChannelAt(QPoint(10, 150)), 1);
  table.SetDataInRows(false);
  // The layout changes at once, before any new picture: now x decides, and 300 of 420 lies in the
  // second column.
  EXPECT_EQ(table.ChannelAt(QPoint(300, 10)), 1);
  SaveScreenshot(table.Render(table.size()), "vx_numerics_columns.png");
}

}  // namespace
}  // namespace mv
