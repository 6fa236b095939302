/*
 * Computes a simulated signal purely from its parameters and the time, with no stored state, so
 * samples may be taken in any order.
 */
#include "controls/logger/sim_signal.h"

#include <cmath>
#include <numbers>

namespace mv {
namespace {

// SplitMix64: a fast, well-mixed hash of one 64-bit word.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

double SimSignal::At(FileTime t) const {
  // The lower bound of 1 ms prevents a division by zero.
  const double period_ticks = std::max(1.0, period_ms) * static_cast<double>(kTicksPerMillisecond);
  const double phase = std::fmod(static_cast<double>(t), period_ticks) / period_ticks;
  // At phase 0.25 the sine gives 1 and the ramp -0.5.
  const double wave = shape == Shape::kSine ? std::sin(2 * std::numbers::pi * phase)
                                            : 2 * phase - 1;
  // The top 53 bits become a fraction in [0, 1); the noise stays constant within a millisecond.
  const double unit = static_cast<double>(Mix(seed ^ (t / kTicksPerMillisecond)) >> 11) /
                      static_cast<double>(1ull << 53);
  return offset + amplitude * wave + noise * (2 * unit - 1);
}

}  // namespace mv
