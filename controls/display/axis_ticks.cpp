/*
 * Chooses a round step for a value or time axis from the range and the wanted count, then lists
 * the multiples of that step within the range.
 */
#include "controls/display/axis_ticks.h"

#include <cmath>

#include "platform/filetime.h"

namespace mv {

std::vector<double> ValueTicks(double low, double high, int max_count) {
  std::vector<double> ticks;
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || max_count < 1) return ticks;
  const double rough = (high - low) / max_count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  // For 0..100 and a max_count of 8, rough is 12.5 and power is 10; 10 is too small, so the step
  // becomes 20.
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (power * factor >= rough) {
      step = power * factor;
      break;
    }
  }
  // Repeated adding gathers rounding error; the small slack keeps a tick that belongs at `high`.
  for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    if (ticks.size() > static_cast<size_t>(max_count) + 1) break;
  }
  return ticks;
}

std::vector<int64_t> TimeTicks(int64_t start, int64_t end, int max_count) {
  std::vector<int64_t> ticks;
  if (end <= start || max_count < 1) return ticks;
  static constexpr int64_t kMs = kTicksPerMillisecond;
  static constexpr int64_t kS = kTicksPerSecond;
  static constexpr int64_t kSteps[] = {
      kMs,        2 * kMs,     5 * kMs,     10 * kMs,    20 * kMs,    50 * kMs,
      100 * kMs,  200 * kMs,   500 * kMs,   kS,          2 * kS,      5 * kS,
      10 * kS,    15 * kS,     30 * kS,     60 * kS,     120 * kS,    300 * kS,
      600 * kS,   900 * kS,    1800 * kS,   3600 * kS,   2 * 3600 * kS, 3 * 3600 * kS,
      6 * 3600 * kS, 12 * 3600 * kS, 86400 * kS, 7 * 86400 * kS};
  int64_t step = 0;
  for (int64_t candidate : kSteps) {
    // For 60 s and a max_count of 5, 10 s gives 6 intervals and 15 s gives 4, so 15 s is taken.
    if ((end - start) / candidate <= max_count) {
      step = candidate;
      break;
    }
  }
  // Even weekly steps are too many, so there are no ticks.
  if (step == 0) return ticks;
  for (int64_t t = (start + step - 1) / step * step; t <= end; t += step) ticks.push_back(t);
  return ticks;
}

}  // namespace mv
