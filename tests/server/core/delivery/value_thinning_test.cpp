#include "server/core/delivery/value_thinning.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

// Whenever the shortcut says a run is kept as it is, thinning really
// returns it unchanged; and it says so for the common rising run.
TEST(ValueThinningTest, RunsKeptAsTheyAreAreRecognised) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<ValueRecord> records;
    FileTime interval;
    bool kept;
  };
  const Case cases[] = {
      {"rising", {{1, kT0, 0xC0}, {2, kT0 + 1, 0xC0}, {-3, kT0 + 2, 0xC0}}, 1, true},
      {"empty", {}, 1, true},
      {"rising by the interval", {{1, kT0, 0xC0}, {2, kT0 + kMs, 0xC0}}, kMs, true},
      {"closer than the interval", {{1, kT0, 0xC0}, {2, kT0 + kMs - 1, 0xC0}}, kMs, false},
      {"same time", {{1, kT0, 0xC0}, {2, kT0, 0xC0}}, 1, false},
      {"falling time", {{1, kT0 + 1, 0xC0}, {2, kT0, 0xC1}}, 1, false},
      {"beyond the extremes", {{-2e33f, kT0, 0xC0}, {1, kT0 + 1, 0xC0}}, 1, false},
      {"NaN", {{kNaN, kT0, 0xC0}}, 1, false},
  };
  for (const Case& c : cases) {
    const ChannelValues run{5, c.records};
    EXPECT_EQ(ThinningKeepsRun(run, c.interval), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(ThinValues(run, c.interval).records, run.records) << c.name;
    }
  }
  // What the shortcut refuses is what thinning changes here.
  EXPECT_NE(ThinValues(ChannelValues{5, cases[6].records}, 1).records, cases[6].records);
}

}  // namespace
}  // namespace mv
