#ifndef MV_TRIPS_CONTROL_TRIP_LOG_H_
#define MV_TRIPS_CONTROL_TRIP_LOG_H_

#include <cstdint>
#include <string>

#include "common/locale_info.h"
#include "trips_control/trip_history.h"
#include "trips_control/trip_record.h"

namespace mv {

// The text of one history entry, as the trip log and the history view show
// it: the local time, ": Raise " or ": Lower ", "#" and the trip number
// counted from 1, the trip name in quotes, the channel's name and value with
// its unit, and for a raise the operator of the trip type and the level.
// `channel` is the entry's channel record as it is now; when it is null
// (the channel left the list) only the time and the word are given. Values
// use `digits` places and the channel's preferred exponent.
std::string MakeLogLine(const HistoryEntry& entry, const clsTrip* channel, int16_t digits,
                        const LocaleInfo& locale);

// The log file a name stands for: a name without a folder part lives in
// `data_dir` (the user's data folder), any other path is taken as given.
std::string ResolveTripLogPath(const std::string& name, const std::string& data_dir);

// Appends `line` and CR LF to the file at `path` (created with mode 0644
// when missing) in one write of the file opened for appending, so that
// lines of concurrent writers never interleave. CR and LF inside `line`
// become blanks, so one event stays one line. False, with a one-line
// reason in *error, when the file cannot be opened or written.
[[nodiscard]] bool AppendTripLogLine(const std::string& path, const std::string& line,
                                     std::string* error);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIP_LOG_H_
