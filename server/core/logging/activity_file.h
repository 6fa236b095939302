#ifndef MV_SERVER_CORE_LOGGING_ACTIVITY_FILE_H_
#define MV_SERVER_CORE_LOGGING_ACTIVITY_FILE_H_

#include <string>

#include "platform/filetime.h"

namespace mv {

// One start or stop of a log group, as the daily activity file records it.
struct ActivityLine {
  FileTime time = 0;     // the event time (0: "from the beginning")
  bool start = false;
  int group = 0;
  int rule = -1;         // -1 when no rule caused it
  int message_type = 0;  // LogMessageType
  bool one_value = false;  // the start opened the channels for one value
};

// The line's text: milliseconds since 1601, start flag, group, rule,
// message type and one-value flag, tab-separated, ended by "\n"
// (doc/activity_log_format.md). A stop never carries the one-value flag.
std::string FormatActivityLine(const ActivityLine& line);

// The day's file in `directory` for the local date of `now`:
// "<directory>archive_YYYYMMDD.log". A directory without a trailing "/"
// gets one.
std::string ActivityFilePath(const std::string& directory, FileTime now);

// Appends the line to the day's file, creating the directory when it is
// missing. A line that cannot be written is lost (false); logging goes on.
bool AppendActivityLine(const std::string& directory, FileTime now, const ActivityLine& line);

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_ACTIVITY_FILE_H_
