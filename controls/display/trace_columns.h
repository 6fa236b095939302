#ifndef MV_CONTROLS_DISPLAY_TRACE_COLUMNS_H_
#define MV_CONTROLS_DISPLAY_TRACE_COLUMNS_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "controls/display/trend_buffer.h"

namespace mv {

// What one channel shows in one pixel column of a graph: the lowest and
// highest value in the column's time slice, and the first and last (so a
// line can be joined to the neighbouring columns).
struct TraceColumn {
  float min = 0;
  float max = 0;
  float first = 0;
  float last = 0;
  bool used = false;
};

// The lowest and highest value of a channel's columns; `any` false for none.
struct TraceRange {
  bool any = false;
  float low = 0;
  float high = 0;
};

// The columns of one channel: `width` slices of equal time from `start` to
// `end`. A graph of any number of values is drawn from at most two points a
// column, so the cost of a frame follows its width, not the values held.
// With `log_values_only` the values marked as not archived are left out.
// Returns the range of the values placed.
TraceRange BuildTraceColumns(const TrendBuffer& trend, int64_t start, int64_t end, int width,
                             bool log_values_only, std::vector<TraceColumn>* columns);

// A range fit for an autoscaled axis around [low, high]: a little room
// above and below, and a span of at least one unit around a flat line.
std::pair<double, double> PadRange(double low, double high);

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_TRACE_COLUMNS_H_
