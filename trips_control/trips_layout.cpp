/*
 * Places the texts of the status table and the history list as positioned, coloured runs, and
 * decides when the drawing surface needs a new size. LayoutStatus works in passes: it positions
 * columns by the widths handed in and returns the widths it measured for the next pass.
 * LayoutHistory has a single column and needs no such feedback.
 */
#include "trips_control/trips_layout.h"

#include "trips_control/prefix_value.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

const char* CellOperator(int type) {
  switch (type) {
    case 1: return " (> ";
    case 2: return " (< ";
    case 3: return " (>R ";
    case 4: return " (<R ";
    default: return " (? ";
  }
}

}  // namespace

TripsDrawing LayoutStatus(const VX_Trips& control, ColumnWidths* widths,
                          const TextMetrics& metrics, int32_t left, int32_t top) {
  TripsDrawing drawing;
  // Starts at zero rather than from `*widths`, so a column can shrink again when its longest text
  // goes.
  ColumnWidths measured{};
  const int32_t line = metrics.line_height;
  auto place = [&](int32_t x, int32_t y, std::string text, TripsColour colour, size_t column) {
    // The width must be taken before `text` is moved into the run.
    measured[column] = std::max(measured[column], metrics.width(text));
    drawing.runs.push_back({x, y, std::move(text), colour});
  };

  int32_t y = top;
  int32_t x = left + (*widths)[0];
  for (size_t j = 1; j <= 4; ++j) {
    place(x, y, " " + control.TripHeader(static_cast<int>(j)) + " ", TripsColour::kBlack, j);
    x += (*widths)[j];
  }
  y += line;

  const int16_t digits = control.PresentedAccuracy();
  const LocaleInfo& locale = control.Locale();
  const TripChannelList& channels = control.Channels();
  for (int32_t p = 1; p <= channels.Count(); ++p) {
    const clsTrip& r = *channels.At(p);
    // Skipped before `y` advances, so hidden channels leave no blank row.
    if (control.HideTripless() && !r.HasTrips()) continue;
    x = left;
    place(x, y,
          " " + r.ChannelName + " (" +
              FormatPrefixValue(r.Value, digits, r.PreferredExponent, locale) + r.units + ") ",
          TripsColour::kBlack, 0);
    x += (*widths)[0];
    for (size_t t = 0; t < kTripsPerChannel; ++t) {
      if (r.Typ[t] != 0) {
        place(x, y,
              " " + r.Name[t] + CellOperator(r.Typ[t]) +
                  FormatPrefixValue(r.Level[t], digits, r.PreferredExponent, locale) + r.units +
                  ") ",
              r.TripActive[t] ? TripsColour::kRed : TripsColour::kGrey, t + 1);
      }
      // Advances for an unset trip as well, which keeps later trips under their own headers.
      x += (*widths)[t + 1];
    }
    y += line;
  }
  *widths = measured;
  drawing.width = measured[0] + measured[1] + measured[2] + measured[3] + measured[4];
  drawing.height = y;
  return drawing;
}

TripsDrawing LayoutHistory(const VX_Trips& control, const TextMetrics& metrics, int32_t left,
                           int32_t top, int32_t width, int32_t height) {
  TripsDrawing drawing;
  drawing.width = width;
  drawing.height = height;
  const TripHistory& history = control.History();
  const int32_t capacity = history.capacity();
  int32_t y = top;
  // Walks from newest to oldest and stops before the sentinel slot. Adding the capacity keeps the
  // remainder from going negative: at capacity 200, slot 0 is followed by 199. An empty history
  // has last equal to head and draws nothing.
  for (int32_t p = history.last(); p != history.head(); p = (p + capacity - 1) % capacity) {
    const HistoryEntry& entry = *history.Slot(p);
    if (entry.time <= 0) continue;
    std::string text = " " + control.MakeLogLine(p) + " ";
    drawing.width = std::max(drawing.width, metrics.width(text));
    drawing.runs.push_back(
        {left, y, std::move(text), entry.raise() ? TripsColour::kRed : TripsColour::kBlack});
    y += metrics.line_height;
  }
  drawing.height = std::max(drawing.height, y - top);
  return drawing;
}

bool SurfaceMustResize(int32_t surface_width, int32_t surface_height, int32_t content_width,
                       int32_t content_height) {
  const double w = surface_width;
  const double h = surface_height;
  // The slack avoids a resize for small changes: a surface 1000 wide stays for content from 800 to
  // 1010 and is resized at 799 or 1011. Either direction alone is enough.
  return w * 1.01 < content_width || w * 0.8 > content_width || h * 1.01 < content_height ||
         h * 0.8 > content_height;
}

}  // namespace mv
