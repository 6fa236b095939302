/*
 * Reduces a time-ordered trend to one summary per pixel column in a single pass, and widens a
 * value range for an axis. The pass starts at the buffer's LowerBound and stops at the first
 * sample past the end, so it relies on the buffer's time order.
 */
#include "controls/display/trace_columns.h"

#include <algorithm>
#include <cmath>

#include "controls/display/display_server.h"

namespace mv {

TraceRange BuildTraceColumns(const TrendBuffer& trend, int64_t start, int64_t end, int width,
                             bool log_values_only, std::vector<TraceColumn>* columns) {
  columns->assign(static_cast<size_t>(std::max(width, 0)), TraceColumn{});
  TraceRange range;
  if (width <= 0 || end <= start || trend.empty()) return range;
  const double scale = static_cast<double>(width) / static_cast<double>(end - start);
  const size_t first = trend.LowerBound(start);
  for (size_t i = first; i < trend.size(); ++i) {
    const TrendSample& sample = trend.at(i);
    if (sample.time > end) break;
    if (log_values_only && (sample.quality & kQualityNotArchived) != 0) continue;
    // A NaN or infinity would spoil the minimum and maximum of the column and of the whole range.
    if (!std::isfinite(sample.value)) continue;
    // A sample exactly at `end` would land one past the last column: with width 100 over 0 to
    // 1000, time 1000 gives 100 and is clamped to 99.
    const int x = std::min(static_cast<int>((sample.time - start) * scale), width - 1);
    if (!range.any) {
      range = TraceRange{true, sample.value, sample.value};
    } else {
      range.low = std::min(range.low, sample.value);
      range.high = std::max(range.high, sample.value);
    }
    TraceColumn& column = (*columns)[static_cast<size_t>(x)];
    if (!column.used) {
      column = TraceColumn{sample.value, sample.value, sample.value, sample.value, true};
      continue;
    }
    column.min = std::min(column.min, sample.value);
    column.max = std::max(column.max, sample.value);
    column.last = sample.value;
  }
  return range;
}

std::pair<double, double> PadRange(double low, double high) {
  // A flat line at 20 gives 18 to 22, and one at 0 gives -0.5 to 0.5; a range of 10 to 30 takes
  // the path below and becomes 9 to 31.
  if (!(high > low)) {
    const double half = std::max(std::abs(low) * 0.1, 0.5);
    return {low - half, low + half};
  }
  const double room = (high - low) * 0.05;
  return {low - room, high + room};
}

}  // namespace mv
