#include "controls/display/trace_columns.h"

#include <algorithm>
#include <cmath>

#include "controls/display/display_server.h"

namespace mv {

void BuildTraceColumns(const TrendBuffer& trend, int64_t start, int64_t end, int width,
                       bool log_values_only, std::vector<TraceColumn>* columns) {
  columns->assign(static_cast<size_t>(std::max(width, 0)), TraceColumn{});
  if (width <= 0 || end <= start || trend.empty()) return;
  const double scale = static_cast<double>(width) / static_cast<double>(end - start);
  const size_t first = trend.LowerBound(start);
  for (size_t i = first; i < trend.size(); ++i) {
    const TrendSample& sample = trend.at(i);
    if (sample.time > end) break;
    if (log_values_only && (sample.quality & kQualityNotArchived) != 0) continue;
    if (!std::isfinite(sample.value)) continue;
    const int x = std::min(static_cast<int>((sample.time - start) * scale), width - 1);
    TraceColumn& column = (*columns)[static_cast<size_t>(x)];
    if (!column.used) {
      column = TraceColumn{sample.value, sample.value, sample.value, sample.value, true};
      continue;
    }
    column.min = std::min(column.min, sample.value);
    column.max = std::max(column.max, sample.value);
    column.last = sample.value;
  }
}

std::pair<double, double> ColumnRange(const std::vector<TraceColumn>& columns, bool* any) {
  *any = false;
  double low = 0;
  double high = 0;
  for (const TraceColumn& column : columns) {
    if (!column.used) continue;
    if (!*any) {
      low = column.min;
      high = column.max;
      *any = true;
      continue;
    }
    low = std::min<double>(low, column.min);
    high = std::max<double>(high, column.max);
  }
  return {low, high};
}

std::pair<double, double> PadRange(double low, double high) {
  if (!(high > low)) {
    const double half = std::max(std::abs(low) * 0.1, 0.5);
    return {low - half, low + half};
  }
  const double room = (high - low) * 0.05;
  return {low - room, high + room};
}

}  // namespace mv
