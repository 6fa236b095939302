#ifndef MV_SERVER_CORE_DELIVERY_VALUE_THINNING_H_
#define MV_SERVER_CORE_DELIVERY_VALUE_THINNING_H_

#include <cstdint>

#include "platform/filetime.h"
#include "server/core/base/value_record.h"

namespace mv {

// Thins one channel run for a sink that wants at most one value per
// `min_interval` (100 ns units, at least 1). The first value is always kept;
// a later one is kept when it lies at least min_interval after the last kept
// one or its quality differs from that one's. So that peaks are not lost,
// each kept value carries an extreme of the values since the previous kept
// one (exclusive) up to itself: the first the maximum, the next the minimum,
// and so on alternating; NaNs count only in a span of nothing else. Times
// and qualities are the kept values' own.
ChannelValues ThinValues(const ChannelValues& run, FileTime min_interval);
// The same into `out` (not `run`), reusing its memory.
void ThinValuesInto(const ChannelRun& run, FileTime min_interval, ChannelValues* out);
// True when ThinValues would return `run` unchanged because it keeps every
// value as it is (times rising by at least the interval); false may also
// mean it just was not worth finding out.
bool ThinningKeepsRun(const ChannelRun& run, FileTime min_interval);

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_VALUE_THINNING_H_
