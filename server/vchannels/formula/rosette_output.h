#ifndef MV_SERVER_VCHANNELS_FORMULA_ROSETTE_OUTPUT_H_
#define MV_SERVER_VCHANNELS_FORMULA_ROSETTE_OUTPUT_H_

#include <cstdint>

#include "common/quality.h"

namespace mv {

// The gauge layouts of a strain-gauge rosette: tee (0 and 90 degrees), delta
// (0, 60, 120) and rectangular (0, 45, 90). The values are the rosette type
// numbers clients use.
enum class RosetteKind : uint8_t { kTee = 0, kDelta = 1, kRectangular = 2 };

// Output `k` (1-15) of a rosette: 1-3 the modulus times each gauge's strain,
// 4-6 the strains corrected for transverse sensitivity, 7-8 the principal
// strains, 9 the principal direction in degrees from gauge A, 10-11 the
// principal stresses, 12-13 the normal stresses along and across gauge A,
// 14 the shear stress and 15 the von Mises stress. `poisson_specimen` and
// `poisson_reference` are the Poisson ratios of the specimen and of the gauge
// factor's calibration, `kt_percent` the gauges' transverse sensitivity,
// `modulus` in N/mm2 and the strains in m/m (`strain_c` is ignored for a
// tee). A k outside 1-15, a Poisson ratio or transverse sensitivity (as a
// fraction) of magnitude 1, an output the layout does not provide (a tee has
// only 1, 2, 4, 5, 12 and 13), and a result that is not a number or is 1e300
// or more give 0 and combine `quality` with bad.
double RosetteOutput(RosetteKind kind, double k, double poisson_specimen, double poisson_reference,
                     double kt_percent, double modulus, double strain_a, double strain_b,
                     double strain_c, Quality& quality);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_ROSETTE_OUTPUT_H_
