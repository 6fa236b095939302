#ifndef MV_CONTROLS_LOGGER_SIM_SIGNAL_H_
#define MV_CONTROLS_LOGGER_SIM_SIGNAL_H_

#include <cstdint>

#include "platform/filetime.h"

namespace mv {

// What a simulated sensor delivers, as a fraction of the channel's range:
// a sine or a sawtooth ramp around `offset` plus uniform noise. The noise is
// a function of the seed and the time, so one seed gives one signal however
// often or seldom it is sampled.
struct SimSignal {
  enum class Shape { kSine, kRamp };
  Shape shape = Shape::kSine;
  double amplitude = 0.5;     // fraction of the range
  double offset = 0.1;
  double period_ms = 10000;
  double noise = 0.002;       // peak noise, fraction of the range
  uint64_t seed = 1;

  // The fraction at time `t` (FILETIME).
  double At(FileTime t) const;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_SIM_SIGNAL_H_
