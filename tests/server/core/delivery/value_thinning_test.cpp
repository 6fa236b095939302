#include "server/core/delivery/value_thinning.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

constexpr FileTime kT0 = 130'000'000'000'000'000ull;
constexpr FileTime kMs = kTicksPerMillisecond;

TEST(ValueThinningTest, OneSecondIntervalKeepsFirstThenMinThenMax) {
  ChannelValues run{1, {}};
  const float values[] = {5, 9, 1, 4, 4, 4, 4, 4, 4, 4, 3, 7, 7, 7, 8, 7, 7, 7, 7, 7, 2, 50, 50, 50, 50};
  for (int i = 0; i < 25; ++i) {
    run.records.push_back(ValueRecord{values[i], kT0 + i * 100 * kMs, kQualityGood});
  }
  const ChannelValues out = ThinValues(run, 1000 * kMs);
  ASSERT_EQ(out.records.size(), 3u);
  EXPECT_EQ(out.records[0], (ValueRecord{5, kT0, kQualityGood}));
  EXPECT_EQ(out.records[1], (ValueRecord{1, kT0 + 1000 * kMs, kQualityGood}));  // min of 2-11
  EXPECT_EQ(out.records[2], (ValueRecord{8, kT0 + 2000 * kMs, kQualityGood}));  // max of 12-21
}

TEST(ValueThinningTest, QualityChangeIsDeliveredAtOnce) {
  ChannelValues run{1, {{1, kT0, kQualityGood}, {2, kT0 + kMs, kQualityBad}, {3, kT0 + 2 * kMs, kQualityBad}}};
  const ChannelValues out = ThinValues(run, 1000 * kMs);
  ASSERT_EQ(out.records.size(), 2u);
  EXPECT_EQ(out.records[1].time, kT0 + kMs);
  EXPECT_EQ(out.records[1].quality, kQualityBad);
}

}  // namespace
}  // namespace mv
