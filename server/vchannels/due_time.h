#ifndef MV_SERVER_VCHANNELS_DUE_TIME_H_
#define MV_SERVER_VCHANNELS_DUE_TIME_H_

#include <cstdint>

#include "platform/filetime.h"

namespace mv {

// The timing of a timed virtual channel. `interval` is the channel's
// interval in units of 100 ns (0 or less: the channel is event-driven and is
// never due here); `*last_due` the time it was last due (0: never). When
// the channel is due at `now`, advances *last_due and returns true: the
// first time to `now` itself, later by whole intervals, skipping the periods
// that were missed so that the phase is kept. The caller calculates the
// channel with time *last_due. Client-supplied intervals of any size never
// overflow: the test compares the time elapsed with the interval.
bool AdvanceDueTime(int64_t interval, FileTime* last_due, FileTime now);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_DUE_TIME_H_
