#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_THINNING_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_THINNING_H_

#include <cstddef>
#include <vector>

#include "server/core/archive/archive_record_codec.h"

namespace mv {

// Joins `incoming` (time-ordered) behind `kept` (time-ordered) and keeps at
// most `maximum` records. Incoming records not later than the last kept one
// are dropped. When the sum exceeds the maximum the joined run is thinned by
// a minimum spacing that starts at the smallest gap (at least 1 µs) and grows
// by half again per round, so the result still spans the whole range with
// even gaps. The first record always stays.
void MergeRecords(std::vector<ValueRecord>* kept, const std::vector<ValueRecord>& incoming,
                  size_t maximum);

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_THINNING_H_
