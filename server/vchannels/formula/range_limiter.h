#ifndef MV_SERVER_VCHANNELS_FORMULA_RANGE_LIMITER_H_
#define MV_SERVER_VCHANNELS_FORMULA_RANGE_LIMITER_H_

#include <cfloat>
#include <cmath>

#include "common/quality.h"

namespace mv {

// Formula values are kept within +-1e300 so that every later step (printing,
// arithmetic, conversion for the core) stays finite.
inline constexpr double kFormulaValueLimit = 1e300;
// Quality folded in when a value had to be clamped low or high.
inline constexpr Quality kQualityClampedLow = 0x55;
inline constexpr Quality kQualityClampedHigh = 0x56;

// A number read from formula text: not-a-number and denormals become 0,
// values beyond +-1e300 become +-1e300.
double LimitNumberFromText(double value);

// A computed value (operator or function result): not-a-number and denormals
// become 0 and `quality` is combined with bad (0x00); values below -1e300 or
// above 1e300 become -1e300 or 1e300 and `quality` is combined with 0x55 or
// 0x56.
// The slow path of LimitRange, for values that need a change.
double LimitRangeSlow(double value, Quality& quality);
inline double LimitRange(double value, Quality& quality) {
  // Most values are normal and in range: one test, no call.
  const double magnitude = std::fabs(value);
  if (magnitude <= kFormulaValueLimit && (magnitude >= DBL_MIN || magnitude == 0.0)) return value;
  return LimitRangeSlow(value, quality);
}

// `value` as a single-precision float for the server core. Values beyond the
// float range are clamped to the largest finite float of their sign and
// `quality` is combined with 0x55 or 0x56, as the range limiter marks a
// clamp; not-a-number stays not-a-number. Never undefined behaviour.
float NarrowToFloat(double value, Quality& quality);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_RANGE_LIMITER_H_
