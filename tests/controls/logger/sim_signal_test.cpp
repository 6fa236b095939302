#include "controls/logger/sim_signal.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

constexpr FileTime kMs = kTicksPerMillisecond;

// Without noise the shapes are exact at the quarter periods.
TEST(SimSignalTest, ShapesAtTheQuarterPeriods) {
  SimSignal sine;
  sine.amplitude = 0.5;
  sine.offset = 0.1;
  sine.period_ms = 1000;
  sine.noise = 0;
  SimSignal ramp = sine;
  ramp.shape = SimSignal::Shape::kRamp;
  struct Row {
    FileTime t;
    double sine;
    double ramp;
  };
  const Row rows[] = {
      {0, 0.1, -0.4},             // start of a period
      {250 * kMs, 0.6, -0.15},    // a quarter
      {500 * kMs, 0.1, 0.1},      // half
      {750 * kMs, -0.4, 0.35},    // three quarters
      {1000 * kMs, 0.1, -0.4},    // the next period starts over
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(sine.At(r.t), r.sine, 1e-12) << r.t;
    EXPECT_NEAR(ramp.At(r.t), r.ramp, 1e-12) << r.t;
  }
}

// The noise stays within its peak, depends on the seed and the millisecond
// only, and so gives one signal however it is sampled.
TEST(SimSignalTest, NoiseIsBoundedAndAFunctionOfSeedAndTime) {
  SimSignal signal;
  signal.amplitude = 0;
  signal.offset = 0;
  signal.noise = 0.01;
  SimSignal other = signal;
  other.seed = 2;
  bool differs = false;
  double lowest = 1, highest = -1;
  for (FileTime ms = 0; ms < 2000; ++ms) {
    const double v = signal.At(ms * kMs);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    EXPECT_EQ(v, signal.At(ms * kMs + kMs - 1)) << "within one millisecond";
    differs = differs || v != other.At(ms * kMs);
  }
  EXPECT_GE(lowest, -0.01);
  EXPECT_LE(highest, 0.01);
  EXPECT_LT(lowest, -0.008) << "the noise spreads over its range";
  EXPECT_GT(highest, 0.008);
  EXPECT_TRUE(differs) << "another seed, another signal";
}

TEST(SimSignalTest, AZeroPeriodIsTakenAsOneMillisecond) {
  SimSignal signal;
  signal.noise = 0;
  signal.period_ms = 0;
  EXPECT_NEAR(signal.At(0), signal.At(kMs), 1e-12);
}

}  // namespace
}  // namespace mv
