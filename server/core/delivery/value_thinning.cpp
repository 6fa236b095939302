#include "server/core/delivery/value_thinning.h"

#include <algorithm>
#include <cmath>

namespace mv {

ChannelValues ThinValues(const ChannelValues& run, FileTime min_interval) {
  ChannelValues out;
  ThinValuesInto(run, min_interval, &out);
  return out;
}

bool ThinningKeepsRun(const ChannelRun& run, FileTime min_interval) {
  min_interval = std::max<FileTime>(min_interval, 1);
  for (size_t i = 0; i < run.records.size(); ++i) {
    if (i > 0) {
      const FileTime time = run.records[i].time;
      const FileTime previous = run.records[i - 1].time;
      if (time < previous || time - previous < min_interval) return false;
    }
  }
  return true;
}

void ThinValuesInto(const ChannelRun& run, FileTime min_interval, ChannelValues* thinned) {
  ChannelValues& out = *thinned;
  out.id = run.id;
  out.records.clear();
  if (run.records.empty()) return;
  min_interval = std::max<FileTime>(min_interval, 1);

  bool want_max = true;
  // The extreme of the values since the last kept one: it starts at the
  // first of them, so any value, however large, is carried as it is, and a
  // NaN only when the span holds nothing else.
  bool span_begins = true;
  float extreme = 0;
  const ValueRecord* last_kept = nullptr;
  for (const ValueRecord& r : run.records) {
    if (span_begins || std::isnan(extreme)) {
      extreme = r.value;
    } else if (!std::isnan(r.value)) {
      extreme = want_max ? std::max(extreme, r.value) : std::min(extreme, r.value);
    }
    span_begins = false;
    const bool keep = last_kept == nullptr ||
                      (r.time >= last_kept->time && r.time - last_kept->time >= min_interval) ||
                      r.quality != last_kept->quality;
    if (!keep) continue;
    out.records.push_back(ValueRecord{extreme, r.time, r.quality});
    last_kept = &r;
    want_max = !want_max;
    span_begins = true;
  }
}

}  // namespace mv
