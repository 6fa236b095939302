#include "server/core/delivery/value_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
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
      {"huge values", {{-2e33f, kT0, 0xC0}, {3e38f, kT0 + 1, 0xC0}}, 1, true},
      {"NaN", {{kNaN, kT0, 0xC0}}, 1, true},
  };
  for (const Case& c : cases) {
    const ChannelValues run{5, c.records};
    EXPECT_EQ(ThinningKeepsRun(run, c.interval), c.kept) << c.name;
    if (c.kept && c.name != std::string("NaN")) {
      EXPECT_EQ(ThinValues(run, c.interval).records, run.records) << c.name;
    }
  }
}

// A kept value carries the extreme of its span whatever its size: values
// beyond +-1e33 and infinities (an overrange) are not cut to 1e33, and a NaN
// neither hides a real value of its span nor is made one.
TEST(ValueThinningTest, ExtremesAreTheSpansOwnValues) {
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> values;  // 1 ms apart
    std::vector<float> carried;  // every 2 ms after a first value: the min of 0-1, the max of 2-3
  };
  const Case cases[] = {
      {"beyond 1e33", {3e33f, 2e33f, -5e33f, -4e33f}, {2e33f, -4e33f}},
      {"infinities", {kInf, kInf, -kInf, -kInf}, {kInf, -kInf}},
      {"NaN beside a value", {kNaN, 7, 9, kNaN}, {7, 9}},
  };
  for (const Case& c : cases) {
    ChannelValues run{1, {}};
    for (size_t i = 0; i < c.values.size(); ++i) {
      run.records.push_back(ValueRecord{c.values[i], kT0 + i * kMs, kQualityGood});
    }
    // Every value is kept at an interval of one tick: each carries itself.
    const ChannelValues each = ThinValues(run, 1);
    ASSERT_EQ(each.records.size(), run.records.size()) << c.name;
    for (size_t i = 0; i < run.records.size(); ++i) {
      const float value = each.records[i].value;
      EXPECT_TRUE(value == c.values[i] || (std::isnan(value) && std::isnan(c.values[i])))
          << c.name << " value " << i;
    }
    // Spans of two values (the first value stands alone).
    ChannelValues spans = run;
    spans.records.insert(spans.records.begin(), ValueRecord{0, kT0 - kMs, kQualityGood});
    const ChannelValues out = ThinValues(spans, 2 * kMs);
    ASSERT_EQ(out.records.size(), 1 + c.carried.size()) << c.name;
    for (size_t i = 0; i < c.carried.size(); ++i) {
      EXPECT_EQ(out.records[1 + i].value, c.carried[i]) << c.name << " span " << i;
    }
  }
}

}  // namespace
}  // namespace mv
