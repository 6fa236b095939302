#include "server/core/delivery/value_thinning.h"

#include <algorithm>

namespace mv {

ChannelValues ThinValues(const ChannelValues& run, FileTime min_interval) {
  ChannelValues out;
  ThinValuesInto(run, min_interval, &out);
  return out;
}

namespace {

// The starting points of the extremes a kept value carries.
constexpr float kLowest = -1e33f;
constexpr float kHighest = 1e33f;

}  // namespace

bool ThinningKeepsRun(const ChannelValues& run, FileTime min_interval) {
  min_interval = std::max<FileTime>(min_interval, 1);
  for (size_t i = 0; i < run.records.size(); ++i) {
    const ValueRecord& r = run.records[i];
    // Also false for NaN, which the extremes replace.
    if (!(r.value >= kLowest && r.value <= kHighest)) return false;
    if (i > 0) {
      const FileTime previous = run.records[i - 1].time;
      if (r.time < previous || r.time - previous < min_interval) return false;
    }
  }
  return true;
}

void ThinValuesInto(const ChannelValues& run, FileTime min_interval, ChannelValues* thinned) {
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
