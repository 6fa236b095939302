#ifndef MV_CONTROLS_DISPLAY_AXIS_TICKS_H_
#define MV_CONTROLS_DISPLAY_AXIS_TICKS_H_

#include <cstdint>
#include <vector>

namespace mv {

// Round values between `low` and `high` (1, 2 or 5 times a power of ten
// apart), at most `max_count` of them; none for an empty or broken range.
std::vector<double> ValueTicks(double low, double high, int max_count);

// Round times between `start` and `end` (FILETIME counts; steps of whole
// milliseconds, seconds, minutes, hours or days), at most `max_count`.
std::vector<int64_t> TimeTicks(int64_t start, int64_t end, int max_count);

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_AXIS_TICKS_H_
