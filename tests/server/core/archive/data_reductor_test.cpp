/*
 * Feeds timed values to a CDataReductor and checks the value, time and quality of what comes out.
 * In the table test each row installs one reduction from time 0 and sends its whole input through
 * a single Reduce call. The later tests place settings at different times, to show which one
 * governs a value and when old ones are folded away. Nothing flushes the reductor at the end, so
 * an average still open then is absent from the expected records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/core/archive/data_reductor.h"

namespace mv {
namespace {

// The per-second rows need this: periods follow whole seconds, not the last kept value. Values at
// 200 ms and 1100 ms are 900 ms apart, yet both are kept at one per second.
constexpr FileTime kBase = 133'000'000'000'000'000ull;  // a whole second
constexpr FileTime kSec = kTicksPerSecond;

struct Input {
  float value;
  FileTime offset;  // after kBase
  Quality quality = kQualityGood;
};

struct Output {
  float value;
  FileTime offset;
  Quality quality = kQualityGood;
};

struct Case {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  int32_t kind;
  float parameter;
  std::vector<Input> in;
  std::vector<Output> out;
};

std::vector<Input> Ten() {
  std::vector<Input> v;
  for (int i = 1; i <= 10; ++i) v.push_back({static_cast<float>(i), static_cast<FileTime>(i) * kSec});
  return v;
}

class ReductionKinds : public ::testing::TestWithParam<Case> {};

TEST_P(ReductionKinds, GiveTheExpectedRecords) {
  const Case& c = GetParam();
  CDataReductor reductor;
  reductor.SetReduction(0, c.kind, c.parameter);
  std::vector<ValueRecord> in;
  for (const Input& i : c.in) in.push_back({i.value, kBase + i.offset, i.quality});
  std::vector<ValueRecord> out;
  reductor.Reduce(in.data(), in.size(), &out);
  ASSERT_EQ(out.size(), c.out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_FLOAT_EQ(out[i].value, c.out[i].value) << i;
    EXPECT_EQ(out[i].time, kBase + c.out[i].offset) << i;
    EXPECT_EQ(out[i].quality, c.out[i].quality) << i;
  }
}

const FileTime kMs = kTicksPerMillisecond;

// An average over N values takes the time of its last value, one over seconds that of its first: 1
// to 4 give 2.5 at 4 s, but 1 and 3 at 200 and 700 ms give 2 at 200 ms. A quality change closes
// the first kind early and is merged into the second. Change is measured from the last kept value:
// 1.6 passes for being 0.6 from 1.0, though only 0.4 from 1.2. Multiplied by time, 0.5 over 2 s
// reaches the limit of 1; 0.5 over 1 s does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ReductionKinds,
    ::testing::Values(
        Case{"none_clears_bit_0x20", dsarNoReduction, 1.0f,
             {{1, 1, 0xE0}, {2, 2, kQualityUncertain}}, {{1, 1, 0xC0}, {2, 2, kQualityUncertain}}},
        Case{"keep_1_of_3", dsarKeep1OutOfNValues, 3.0f, Ten(),
             {{1, 1 * kSec}, {4, 4 * kSec}, {7, 7 * kSec}, {10, 10 * kSec}}},
        Case{"keep_1_of_3_quality_change_restarts", dsarKeep1OutOfNValues, 3.0f,
             {{1, 1}, {2, 2}, {3, 3, kQualityUncertain}, {4, 4, kQualityUncertain},
              {5, 5, kQualityUncertain}, {6, 6, kQualityUncertain}},
             {{1, 1}, {3, 3, kQualityUncertain}, {6, 6, kQualityUncertain}}},
        Case{"average_of_4", dsarAverageOverNValues, 4.0f, Ten(),
             {{2.5f, 4 * kSec}, {6.5f, 8 * kSec}}},
        Case{"average_flushed_by_quality_change", dsarAverageOverNValues, 4.0f,
             {{1, 1}, {3, 2}, {10, 3, kQualityUncertain}}, {{2, 2}}},
        Case{"average_per_second", dsarAverageOverXSeconds, 1.0f,
             {{1, 200 * kMs}, {3, 700 * kMs}, {8, 1100 * kMs}}, {{2, 200 * kMs}}},
        Case{"average_per_second_combines_quality", dsarAverageOverXSeconds, 1.0f,
             {{1, 200 * kMs}, {3, 700 * kMs, kQualityOutOfService}, {8, 1100 * kMs}},
             {{2, 200 * kMs, kQualityOutOfService}}},
        Case{"keep_1_per_second", dsarKeep1PerXSeconds, 1.0f,
             {{1, 200 * kMs}, {2, 700 * kMs}, {3, 1100 * kMs}, {4, 1900 * kMs}},
             {{1, 200 * kMs}, {3, 1100 * kMs}}},
        Case{"period_below_a_millisecond_passes", dsarKeep1PerXSeconds, 0.0004f,
             {{1, 1}, {2, 2}}, {{1, 1}, {2, 2}}},
        Case{"change_at_least_half", dsarKeepAfterChange, 0.5f,
             {{1.0f, 1}, {1.2f, 2}, {1.6f, 3}, {1.7f, 4}}, {{1.0f, 1}, {1.6f, 3}}},
        Case{"change_times_seconds", dstyKeepAfterChangeTime, 1.0f,
             {{1.0f, 0}, {1.5f, 2 * kSec}, {2.0f, 3 * kSec}},
             {{1.0f, 0}, {1.5f, 2 * kSec}}},
        Case{"never_archived_qualities_dropped", dsarNoReduction, 1.0f,
             {{1, 1, 0x05}, {2, 2, 0x26}, {3, 3, 0xE4}, {4, 4, 0xC4}, {5, 5, 0x25}},
             {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The value at exactly 10 s already falls under the new setting and is kept as its first; the one
// at 11 s differs by 1, less than 100, and is dropped.
TEST(DataReductor, SettingTakesEffectAtItsTimeEvenForLateValues) {
  CDataReductor reductor;
  reductor.SetReduction(kBase + 10 * kSec, dsarKeepAfterChange, 100.0f);
  // Values before the setting's time keep the old setting (none).
  std::vector<ValueRecord> in = {{1, kBase + 1 * kSec, kQualityGood},
                                 {2, kBase + 2 * kSec, kQualityGood},
                                 {3, kBase + 10 * kSec, kQualityGood},
                                 {4, kBase + 11 * kSec, kQualityGood}};
  std::vector<ValueRecord> out;
  reductor.Reduce(in.data(), in.size(), &out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].time, kBase + 10 * kSec);
  EXPECT_EQ(reductor.kind(), dsarKeepAfterChange);
  EXPECT_EQ(reductor.setting_count(), 1u);
}

// The value at 10 s brings in the new setting, so the open average of 1 and 3 must come out first,
// as 2 at the time of the 3, before 7 passes unreduced.
TEST(DataReductor, SettingChangeFinishesPendingAverage) {
  CDataReductor reductor;
  reductor.SetReduction(0, dsarAverageOverNValues, 4.0f);
  reductor.SetReduction(kBase + 10 * kSec, dsarNoReduction, 1.0f);
  std::vector<ValueRecord> in = {{1, kBase + 1, kQualityGood},
                                 {3, kBase + 2, kQualityGood},
                                 {7, kBase + 10 * kSec, kQualityGood}};
  std::vector<ValueRecord> out;
  reductor.Reduce(in.data(), in.size(), &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, 2.0f);
  EXPECT_EQ(out[0].time, kBase + 2);
  EXPECT_EQ(out[1].value, 7.0f);
}

TEST(DataReductor, OldSettingsArePrunedIntoTheHead) {
  CDataReductor reductor;
  reductor.SetReduction(kBase + 1 * kSec, dsarKeepAfterChange, 1.0f);
  reductor.SetReduction(kBase + 2 * kSec, dsarKeepAfterChange, 2.0f);
  reductor.SetReduction(kBase + 3 * kSec, dsarKeepAfterChange, 3.0f);
  // The head counts as an entry too: one head and three settings.
  EXPECT_EQ(reductor.setting_count(), 4u);
  // More than 60 s later: entries older than 60 s (but never the last one)
  // fold into the head.
  reductor.SetReduction(kBase + 100 * kSec, dsarKeep1PerXSeconds, 1.0f);
  // The limit is now 40 s. The 1 s and 2 s entries fold; the head, the 3 s and the 100 s entries
  // remain.
  EXPECT_EQ(reductor.setting_count(), 3u);
  // Updating the same time replaces the entry; the 3 s entry, no longer the
  // last one, is folded in now.
  reductor.SetReduction(kBase + 100 * kSec, dsarKeep1PerXSeconds, 5.0f);
  EXPECT_EQ(reductor.setting_count(), 2u);
}

}  // namespace
}  // namespace mv
