#include "server/core/archive/archive_thinning.h"

#include <algorithm>
#include <limits>

namespace mv {
namespace {

uint64_t Grow(uint64_t threshold) {
  return threshold > std::numeric_limits<uint64_t>::max() / 3 ? std::numeric_limits<uint64_t>::max()
                                                              : threshold * 3 / 2;
}

// Whether a full pass with minimum spacing `threshold` keeps more than
// `maximum` records. The pass keeps the most records that are more than
// `threshold` apart, so the answer can only turn false as the threshold grows.
bool KeepsTooMany(const std::vector<ValueRecord>& all, uint64_t threshold, size_t maximum) {
  size_t kept = 1;
  FileTime last = all[0].time;
  for (size_t i = 1; i < all.size(); ++i) {
    if (all[i].time > last && all[i].time - last > threshold) {
      last = all[i].time;
      if (++kept > maximum) return true;
    }
  }
  return false;
}

}  // namespace

void MergeRecords(std::vector<ValueRecord>* kept, const std::vector<ValueRecord>& incoming,
                  size_t maximum) {
  size_t skip = 0;
  if (!kept->empty()) {
    const FileTime last = kept->back().time;
    while (skip < incoming.size() && incoming[skip].time <= last) ++skip;
  }
  std::vector<ValueRecord> all = std::move(*kept);
  all.insert(all.end(), incoming.begin() + static_cast<std::ptrdiff_t>(skip), incoming.end());
  if (all.size() <= maximum) {
    *kept = std::move(all);
    return;
  }
  if (maximum == 0) {
    kept->clear();
    return;
  }
  uint64_t first = std::numeric_limits<uint64_t>::max();
  for (size_t i = 1; i < all.size(); ++i) {
    first = std::min<uint64_t>(first, all[i].time - all[i - 1].time);
  }
  first = std::max<uint64_t>(first, 10);
  // The spacing grows by half again per round until a round keeps at most
  // `maximum`. Rounds only ever keep fewer, so the first such round is found
  // by bisection over the round number instead of trying each in turn.
  std::vector<uint64_t> thresholds{first};
  while (KeepsTooMany(all, thresholds.back(), maximum)) {
    // Exponential steps first: rounds 1, 2, 4, 8, ...
    const size_t next = thresholds.size() * 2;
    while (thresholds.size() < next) thresholds.push_back(Grow(thresholds.back()));
    if (thresholds.back() == std::numeric_limits<uint64_t>::max()) break;
  }
  // Bisection between the last round checked that keeps too many and the
  // last one, which keeps few enough.
  size_t hi = thresholds.size() - 1;
  size_t lo = thresholds.size() > 1 ? thresholds.size() / 2 - 1 : 0;
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (KeepsTooMany(all, thresholds[mid], maximum)) lo = mid; else hi = mid;
  }
  const uint64_t threshold = thresholds[hi];
  // The chosen round, which stops dropping once `maximum` remain.
  std::vector<char> keep(all.size(), 1);
  size_t remaining = all.size();
  FileTime last_kept = all[0].time;
  for (size_t i = 1; i < all.size() && remaining > maximum; ++i) {
    if (all[i].time > last_kept && all[i].time - last_kept > threshold) {
      last_kept = all[i].time;
    } else {
      keep[i] = 0;
      --remaining;
    }
  }
  kept->clear();
  kept->reserve(remaining);
  for (size_t i = 0; i < all.size(); ++i) {
    if (keep[i]) kept->push_back(all[i]);
  }
}

}  // namespace mv
