/*
 * Holds RecordThinner to the results of MergeRecords, which serves as the reference: both receive
 * the same runs with the same maximum and must hold equal records after each run, not just at the
 * end. Cut and Regular build the input, a table covers chosen shapes of data, and a last test adds
 * random ones from a fixed seed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "server/core/archive/archive_thinning.h"
#include "server/core/archive/record_thinner.h"

namespace mv {
namespace {

using Runs = std::vector<std::vector<ValueRecord>>;

// Cuts `records` into runs of the given lengths (cycled), as blocks of a
// data file hand them to a thinned read.
Runs Cut(const std::vector<ValueRecord>& records, std::vector<size_t> lengths) {
  // The lengths must not be empty or all zero, or the loop could not advance. The last run takes
  // what is left: 3000 records cut by {700} give four runs of 700 and one of 200.
  Runs runs;
  size_t at = 0;
  for (size_t k = 0; at < records.size(); ++k) {
    const size_t n = std::min(lengths[k % lengths.size()], records.size() - at);
    runs.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(at),
                      records.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return runs;
}

std::vector<ValueRecord> Regular(size_t count, FileTime step, FileTime from = 1'000'000) {
  std::vector<ValueRecord> out;
  for (size_t i = 0; i < count; ++i) {
    // Values cycle through 0 to 6, so keeping a neighbour of the right record shows up in the
    // value as well as the time.
    out.push_back({static_cast<float>(i % 7), from + i * step, kQualityGood});
  }
  return out;
}

struct ThinCase {
  std::string name;
  size_t maximum;
  // A function, so that a case's records are built when it runs and the long streams are not all
  // in memory together.
  std::function<Runs()> runs;
};

// After every run, the thinner holds exactly what MergeRecords holds when it
// is applied run by run.
void ExpectSameAsMergeRecords(const ThinCase& c) {
  std::vector<ValueRecord> expected;
  RecordThinner thinner(c.maximum);
  size_t k = 0;
  for (const auto& run : c.runs()) {
    MergeRecords(&expected, run, c.maximum);
    thinner.Add(run);
    ASSERT_TRUE(thinner.Consistent()) << c.name << ", run " << k;
    ASSERT_EQ(thinner.size(), expected.size()) << c.name << ", run " << k;
    ASSERT_EQ(thinner.Held(), expected) << c.name << ", run " << k;
    ++k;
  }
  EXPECT_EQ(thinner.Take(), expected) << c.name;
  EXPECT_EQ(thinner.size(), 0u);
}

TEST(RecordThinner, HoldsWhatMergeRecordsHoldsAfterEveryRun) {
  const FileTime ms = 10'000;
  const std::vector<ThinCase> cases = {
      {"fits without thinning", 5000, [=] { return Cut(Regular(3000, ms), {700}); }},
      {"spacing above the data spacing", 100, [=] { return Cut(Regular(20000, ms), {600, 2000, 1}); }},
      {"spacing below the data spacing", 19000, [=] { return Cut(Regular(20000, ms), {1500}); }},
      {"maximum of one", 1, [=] { return Cut(Regular(5000, ms), {300, 7}); }},
      {"maximum of two", 2, [=] { return Cut(Regular(5000, ms), {13}); }},
      {"runs longer than the maximum", 50, [=] { return Cut(Regular(4000, ms), {900}); }},
      {"single-record runs", 40, [=] { return Cut(Regular(3000, ms), {1}); }},
      {"sub-microsecond spacing", 300, [=] { return Cut(Regular(6000, 3), {250}); }},
      {"bursts with long gaps", 500, [=] {
         std::vector<ValueRecord> all;
         FileTime t = 1'000'000;
         for (int burst = 0; burst < 40; ++burst) {
           // The time moves on before it is stored, so a burst's 400 records lie 1 ms apart. The
           // gap after it is an hour for every third burst, starting with the first, and 17
           // seconds otherwise.
           for (int i = 0; i < 400; ++i) all.push_back({1.0f, t += ms, kQualityGood});
           t += (burst % 3 == 0 ? 3600 : 17) * 10'000'000ull;
         }
         return Cut(all, {512, 77});
       }},
      {"quality and spacing changes", 700, [=] {
         std::mt19937 rng(11);
         std::vector<ValueRecord> all;
         FileTime t = 5'000'000;
         for (int i = 0; i < 30000; ++i) {
           // The added 1 keeps times strictly rising. Steps reach 20,000 ticks in the first half
           // of each thousand records and 400 in the second.
           t += 1 + rng() % (i % 1000 < 500 ? 20'000 : 400);
           all.push_back({static_cast<float>(rng() % 5), t,
                          static_cast<Quality>(i % 97 == 0 ? 0x1C : kQualityGood)});
         }
         return Cut(all, {2000, 333, 1800});
       }},
      {"runs overlapping what is held", 300, [=] {
         Runs runs = Cut(Regular(10000, ms), {400});
         // Only odd runs are changed, so the five records copied in front always come from an
         // untouched even run and repeat times already handed over.
         for (size_t k = 1; k < runs.size(); k += 2) {
           runs[k].insert(runs[k].begin(), runs[k - 1].end() - 5, runs[k - 1].end());
         }
         return runs;
       }},
      {"times near the top of the range", 3, [=] {
         // Adding any spacing to the last of these times would wrap around to a small number.
         return Runs{{{1, 1, kQualityGood}, {2, UINT64_MAX / 2, kQualityGood}},
                     {{3, UINT64_MAX - 5, kQualityGood}, {4, UINT64_MAX - 1, kQualityGood}},
                     {{5, UINT64_MAX, kQualityGood}}};
       }},
      {"long stream of block-sized runs", 5000, [=] { return Cut(Regular(600'000, ms), {2000, 1900, 2040}); }},
      {"long stream with jitter and pauses", 4000, [=] {
         std::mt19937 rng(5);
         std::vector<ValueRecord> all;
         FileTime t = 7'000'000;
         for (int i = 0; i < 400'000; ++i) {
           t += ms * (1 + rng() % 3) + (i % 50'000 == 0 ? 600 * 10'000'000ull : 0);
           all.push_back({0.0f, t, kQualityGood});
         }
         return Cut(all, {1700, 2040, 1100});
       }},
      {"a pass dropping whole chunks up to the last record held", 64, [=] {
         // 32 records a second apart, then 32 a millisecond apart: a run of
         // 1824 more makes the pass drop exactly the second 32 and go on
         // into the run.
         std::vector<ValueRecord> held, rest;
         FileTime t = 10'000'000;
         for (size_t i = 0; i < 64; ++i) {
           held.push_back({0.0f, t, kQualityGood});
           // Record 31 is the last to follow a full second after its predecessor; records 32 to 63
           // all lie within 32 ms of it. A spacing between 32 ms and a second therefore keeps the
           // first half and drops the second.
           t += i + 1 < 32 ? 10'000'000 : ms;
         }
         for (size_t i = 0; i < 1824 + 500; ++i) rest.push_back({0.0f, t += ms, kQualityGood});
         Runs runs{held};
         // The 2324 records are cut into runs of 1824, 50 and 450, since the lengths start over.
         for (const auto& run : Cut(rest, {1824, 50})) runs.push_back(run);
         return runs;
       }},
      {"damaged run with repeated and falling times", 200, [=] {
         Runs runs = Cut(Regular(3000, ms), {500});
         // One time equal to its predecessor and, in the next run, one that falls back 14 records:
         // even on unordered input both classes of result must agree.
         runs[2][10].time = runs[2][9].time;
         runs[3][20].time = runs[3][5].time;
         return runs;
       }},
  };
  for (const ThinCase& c : cases) ExpectSameAsMergeRecords(c);
}

TEST(RecordThinner, RandomRunsMatchMergeRecords) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<ValueRecord> all;
    FileTime t = 1 + rng() % 1000;
    const int n = 1 + static_cast<int>(rng() % 4000);
    const uint32_t wide = 1 + rng() % 100'000;
    for (int i = 0; i < n; ++i) {
      // About one step in 50 is drawn from a range a hundred times wider, which leaves gaps among
      // dense records. Even the widest range, 10,000,000, fits in 32 bits.
      t += 1 + rng() % (rng() % 50 == 0 ? wide * 100 : wide);
      all.push_back({static_cast<float>(i), t, kQualityGood});
    }
    // The cut lengths are drawn when runs() is called, so a second call would give other runs and
    // shift all later trials.
    const ThinCase c{"trial " + std::to_string(trial), 1 + rng() % 600,
                     [&] { return Cut(all, {1 + rng() % 700, 1 + rng() % 50}); }};
    ExpectSameAsMergeRecords(c);
    // Stops at the first trial that differs, whose number is in the message.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace mv
