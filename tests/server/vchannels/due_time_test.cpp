/*
 * Checks AdvanceDueTime against a table of intervals, earlier due times and clock readings,
 * looking at both the answer and the due time it leaves behind.
 */
#include "server/vchannels/due_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace mv {
namespace {

struct DueRow {
  const char* what;
  int64_t interval;
  FileTime last_due;
  FileTime now;
  bool due;
  FileTime new_last_due;
};

// With interval 100, last due 5000 and now 5350, three whole intervals fit, so the due time
// becomes 5300 and not 5350. If nothing is due, it stays unchanged.
TEST(DueTimeTest, AdvancesByWholeIntervalsKeepingThePhase) {
  constexpr FileTime kMax = std::numeric_limits<FileTime>::max();
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  const DueRow rows[] = {
      {"event-driven", 0, 0, 5000, false, 0},
      {"negative interval", -10, 0, 5000, false, 0},
      {"first time: due now", 100, 0, 5000, true, 5000},
      {"before the next period", 100, 5000, 5099, false, 5000},
      {"exactly one period", 100, 5000, 5100, true, 5100},
      {"missed periods are skipped", 100, 5000, 5350, true, 5300},
      {"clock behind the due time", 100, 5000, 4000, false, 5000},
      {"huge interval never overflows", kHuge, 5000, kMax, true, 5000 + static_cast<FileTime>(kHuge)},
      {"huge interval, not yet", kHuge, kMax - 10, kMax, false, kMax - 10},
      {"late due time near the end of time", 100, kMax - 150, kMax, true, kMax - 50},
  };
  for (const DueRow& row : rows) {
    // A copy, because the call writes through the pointer and the rows are const.
    FileTime last_due = row.last_due;
    EXPECT_EQ(AdvanceDueTime(row.interval, &last_due, row.now), row.due) << row.what;
    EXPECT_EQ(last_due, row.new_last_due) << row.what;
  }
}

}  // namespace
}  // namespace mv
