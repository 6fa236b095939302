/*
 * Joins new records behind the kept ones and, when there are too many, drops close neighbours in
 * passes of growing spacing. Each pass starts over from the full list, and the last one stops as
 * soon as the maximum is reached, so the newest records may stay closer together.
 */
#include "server/core/archive_thinning.h"

#include <algorithm>
#include <limits>

namespace mv {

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
  // The passes never drop the first record, so they could not get down to zero.
  if (maximum == 0) {
    kept->clear();
    return;
  }
  uint64_t threshold = std::numeric_limits<uint64_t>::max();
  for (size_t i = 1; i < all.size(); ++i) {
    threshold = std::min<uint64_t>(threshold, all[i].time - all[i - 1].time);
  }
  // Without a floor the spacing could stick: 1 * 3 / 2 is 1 again.
  threshold = std::max<uint64_t>(threshold, 10);
  std::vector<char> keep(all.size(), 1);
  size_t remaining = all.size();
  // Times 0, 10, 20, 30, 40 with maximum 2: spacings 10 and 15 leave three records, 22 leaves 0
  // and 30.
  while (remaining > maximum) {
    std::fill(keep.begin(), keep.end(), 1);
    remaining = all.size();
    FileTime last_kept = all[0].time;
    for (size_t i = 1; i < all.size() && remaining > maximum; ++i) {
      if (all[i].time > last_kept && all[i].time - last_kept > threshold) {
        last_kept = all[i].time;
      } else {
        keep[i] = 0;
        --remaining;
      }
    }
    if (remaining > maximum) {
      threshold = threshold > std::numeric_limits<uint64_t>::max() / 3 ? std::numeric_limits<uint64_t>::max()
                                                                       : threshold * 3 / 2;
    }
  }
  kept->clear();
  kept->reserve(remaining);
  for (size_t i = 0; i < all.size(); ++i) {
    if (keep[i]) kept->push_back(all[i]);
  }
}

}  // namespace mv
