/*
 * Checks MergeRecords against a slow, literal version of the thinning rule on 200 random pairs of
 * stored and incoming records. The reference returns a new vector, while MergeRecords changes kept
 * in place, so the expected result has to be taken first.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "server/core/archive/archive_thinning.h"

namespace mv {
namespace {

// The thinning as plainly described: try each spacing in turn.
std::vector<ValueRecord> ReferenceThin(std::vector<ValueRecord> kept,
                                       const std::vector<ValueRecord>& incoming, size_t maximum) {
  for (const auto& r : incoming) {
    if (kept.empty() || r.time > kept.back().time) kept.push_back(r);
  }
  if (kept.size() <= maximum) return kept;
  uint64_t t = UINT64_MAX;
  for (size_t i = 1; i < kept.size(); ++i) t = std::min<uint64_t>(t, kept[i].time - kept[i - 1].time);
  t = std::max<uint64_t>(t, 10);
  for (;;) {
    std::vector<ValueRecord> out{kept[0]};
    size_t remaining = kept.size();
    size_t i = 1;
    // Stops as soon as enough records are gone, so the rest stays unthinned: times 0, 10, 20, 30
    // with a maximum of 3 give 0, 20, 30.
    for (; i < kept.size() && remaining > maximum; ++i) {
      if (kept[i].time - out.back().time > t) out.push_back(kept[i]); else --remaining;
    }
    out.insert(out.end(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.end());
    if (remaining <= maximum) return out;
    // Each round starts again from the full list with a wider spacing: 10, 15, 22, 33.
    t = t * 3 / 2;
  }
}

TEST(ArchiveThinning, MatchesRoundByRoundThinning) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<ValueRecord> kept, incoming;
    FileTime t = 1000;
    const int nk = static_cast<int>(rng() % 300), ni = 1 + static_cast<int>(rng() % 300);
    for (int i = 0; i < nk + ni; ++i) {
      t += 1 + rng() % (i % 17 == 0 ? 100000 : 50);
      (i < nk ? kept : incoming).push_back({static_cast<float>(i), t, 0xC0});
    }
    // A repeated last record must be dropped, as only strictly later times are taken.
    if (!kept.empty() && rng() % 3 == 0) incoming.insert(incoming.begin(), kept.back());
    const size_t maximum = 1 + rng() % 200;
    const auto expected = ReferenceThin(kept, incoming, maximum);
    MergeRecords(&kept, incoming, maximum);
    ASSERT_EQ(kept, expected) << "trial " << trial;
    ASSERT_LE(kept.size(), maximum);
  }
}

}  // namespace
}  // namespace mv
