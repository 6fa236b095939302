#ifndef MV_PLATFORM_ROUNDING_H_
#define MV_PLATFORM_ROUNDING_H_

#include <cmath>

namespace mv {

// Rounds to the nearest whole number, halves to the even neighbour, as OLE
// does for every narrowing to an integer and as the suite's number fields
// always have. NaN and infinities come back unchanged.
inline double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

}  // namespace mv

#endif  // MV_PLATFORM_ROUNDING_H_
