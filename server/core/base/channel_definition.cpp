/*
 * Converts a stored float to what its channel's data type can show, keeping the result a double
 * throughout.
 */
#include "server/core/base/channel_definition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv {
namespace {

template <typename T>
double Saturate(double v) {
  // NaN would pass through the clamp unchanged.
  if (std::isnan(v)) return 0.0;
  const double r = std::nearbyint(v);
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  // Rounding comes first: 300.7 as an 8-bit value becomes 301, then 255.
  return std::clamp(r, lo, hi);
}

}  // namespace

double ValueForDataType(float value, EDataTypes type) {
  const double v = value;
  switch (type) {
    case dstyReal64:
    case dstyReal32:
      return v;
    case dstyInteger64:
      return Saturate<int64_t>(v);
    case dstyInteger32:
      return Saturate<int32_t>(v);
    case dstyInteger16:
      return Saturate<int16_t>(v);
    case dstyBoolean:
      // NaN compares unequal to zero, so it reads as -1 here.
      return v != 0.0 ? -1.0 : 0.0;
    case dstyUInteger8:
      return Saturate<uint8_t>(v);
  }
  return v;
}

}  // namespace mv
