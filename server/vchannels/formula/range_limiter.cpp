/*
 * Forces doubles into the range formulas work with, or into that of a float, by substituting a
 * limit or 0 and, where a quality is passed, combining into it what was changed.
 */
#include "server/vchannels/formula/range_limiter.h"

#include <cmath>
#include <limits>

#include "common/combine_quality.h"

namespace mv {

double LimitNumberFromText(double value) {
  if (std::isnan(value) || std::fpclassify(value) == FP_SUBNORMAL) return 0.0;
  if (value < -kFormulaValueLimit) return -kFormulaValueLimit;
  if (value > kFormulaValueLimit) return kFormulaValueLimit;
  return value;
}

double LimitRangeSlow(double value, Quality& quality) {
  // Not-a-number has to be caught here, because it fails both limit comparisons below and would be
  // returned unchanged.
  if (std::isnan(value) || std::fpclassify(value) == FP_SUBNORMAL) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  if (value < -kFormulaValueLimit) {
    quality = CombineQuality(quality, kQualityClampedLow);
    return -kFormulaValueLimit;
  }
  if (value > kFormulaValueLimit) {
    quality = CombineQuality(quality, kQualityClampedHigh);
    return kFormulaValueLimit;
  }
  return value;
}

float NarrowToFloat(double value, Quality& quality) {
  // The float maximum is exact as a double, so the final cast sees only values within range or a
  // not-a-number, which fails both comparisons.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value < -kMax) {
    quality = CombineQuality(quality, kQualityClampedLow);
    return -std::numeric_limits<float>::max();
  }
  if (value > kMax) {
    quality = CombineQuality(quality, kQualityClampedHigh);
    return std::numeric_limits<float>::max();
  }
  return static_cast<float>(value);
}

}  // namespace mv
