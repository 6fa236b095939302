#include "server/vchannels/due_time.h"

namespace mv {

bool AdvanceDueTime(int64_t interval, FileTime* last_due, FileTime now) {
  if (interval <= 0) return false;
  if (*last_due == 0) {
    *last_due = now;
    return true;
  }
  if (now < *last_due) return false;
  const FileTime elapsed = now - *last_due;
  const auto step = static_cast<FileTime>(interval);
  if (elapsed < step) return false;
  // elapsed / step >= 1 periods, and their length never exceeds elapsed, so
  // the new due time lies in (last_due, now].
  *last_due += (elapsed / step) * step;
  return true;
}

}  // namespace mv
