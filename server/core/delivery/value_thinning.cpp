#include "server/core/delivery/value_thinning.h"

#include <algorithm>

namespace mv {

ChannelValues ThinValues(const ChannelValues& run, FileTime min_interval) {
  ChannelValues out;
  ThinValuesInto(run, min_interval, &out);
  return out;
}

void ThinValuesInto(const ChannelValues& run, FileTime min_interval, ChannelValues* thinned) {
  constexpr float kLowest = -1e33f;
  constexpr float kHighest = 1e33f;
  ChannelValues& out = *thinned;
  out.id = run.id;
  out.records.clear();
  if (run.records.empty()) return;
  min_interval = std::max<FileTime>(min_interval, 1);

  bool want_max = true;
  float extreme = kLowest;
  const ValueRecord* last_kept = nullptr;
  for (const ValueRecord& r : run.records) {
    extreme = want_max ? std::max(extreme, r.value) : std::min(extreme, r.value);
    const bool keep = last_kept == nullptr ||
                      (r.time >= last_kept->time && r.time - last_kept->time >= min_interval) ||
                      r.quality != last_kept->quality;
    if (!keep) continue;
    out.records.push_back(ValueRecord{extreme, r.time, r.quality});
    last_kept = &r;
    want_max = !want_max;
    extreme = want_max ? kLowest : kHighest;
  }
}

}  // namespace mv
