#ifndef MV_TRIPS_CONTROL_TRIPS_LAYOUT_H_
#define MV_TRIPS_CONTROL_TRIPS_LAYOUT_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class VX_Trips;

// Colours of the trips display: plain text, a raised trip, a trip that is
// defined but not active (the platform's grey text).
enum class TripsColour { kBlack, kRed, kGrey };

// One text placed on the drawing surface at (x, y), its top left corner.
struct TextRun {
  int32_t x = 0;
  int32_t y = 0;
  std::string text;
  TripsColour colour = TripsColour::kBlack;
};

// What one drawing puts on the surface, and the content size it reports.
struct TripsDrawing {
  std::vector<TextRun> runs;
  int32_t width = 0;
  int32_t height = 0;
};

// Text metrics of the surface's font, in surface units.
struct TextMetrics {
  std::function<int32_t(std::string_view)> width;
  int32_t line_height = 0;
};

// Widths of the channel column (0) and the four trip columns measured at the
// previous drawing of the status table. Each starts at the surface width.
using ColumnWidths = std::array<int32_t, 5>;

// The status table: a header row " Trip #1 " … " Trip #4 " and one row per
// shown channel (all, or those with a trip type when HideTripless), the
// channel cell " name (value unit) " in black and each defined trip
// " name (op level unit) " in red when active, grey otherwise. Columns are
// placed by *widths; the widths measured here replace them for the next
// drawing. width is the sum of the measured widths, height the y below the
// last row.
TripsDrawing LayoutStatus(const VX_Trips& control, ColumnWidths* widths,
                          const TextMetrics& metrics, int32_t left, int32_t top);

// The history, newest entry first, one line " text " per entry (red for a
// raise, black for a lower). The content size only grows from the given
// width and height.
TripsDrawing LayoutHistory(const VX_Trips& control, const TextMetrics& metrics, int32_t left,
                           int32_t top, int32_t width, int32_t height);

// Whether the surface of size (surface_width, surface_height) must take the
// content size: when the content is more than 1 % larger or more than 20 %
// smaller in either direction.
bool SurfaceMustResize(int32_t surface_width, int32_t surface_height, int32_t content_width,
                       int32_t content_height);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIPS_LAYOUT_H_
