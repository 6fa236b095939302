#ifndef MV_APP_DOCUMENT_ACTIVITY_LOG_FILE_H_
#define MV_APP_DOCUMENT_ACTIVITY_LOG_FILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/manual_log_file.h"
#include "common/locale_info.h"

namespace mv {

// The server's daily activity logs ("archive_yyyymmdd.log" in the archive
// folder), read back as logged periods of its log groups. A line holds at
// least five tab-separated fields: the time in milliseconds since 1601 UTC,
// the state (1 a group started logging, 0 it stopped), the group number
// (0-based) and the rule number; further fields are not read.

// Every file matching `pattern` (a path whose file name may hold "?" and
// "*"), sorted without regard to case, which orders the daily files by date.
// A list with one empty path when none matches.
std::vector<std::string> ListActivityLogs(const std::string& pattern);

// How many of the newest files to read: walking from the newest towards the
// oldest, each file's size / 80 (an estimate of its lines) is added up; the
// file that makes the total pass 10000 is the first read. Returns its index.
size_t FirstActivityLogToRead(const std::vector<std::string>& files);

// Adds the periods of one activity-log text: a stop line closes the period
// begun by the most recent start line of the text, whatever its group. Names
// come from `group_name` (called with the 1-based group; "" when unknown,
// which gives `fallback` + " " + number). False at the first line whose
// numbers do not parse; *ranges keeps what was read before.
[[nodiscard]] bool ParseActivityLog(std::string_view text,
                                    const std::function<std::string(int16_t)>& group_name,
                                    const std::string& fallback,
                                    std::vector<ManualLogRange>* ranges);

// Reads the newest activity logs of `pattern` (FirstActivityLogToRead on)
// into *ranges, asking for each group's name once. False when a file
// cannot be read; no file at all is no failure.
[[nodiscard]] bool ReadActivityLogs(const std::string& pattern,
                                    const std::function<std::string(int16_t)>& group_name,
                                    const std::string& fallback,
                                    std::vector<ManualLogRange>* ranges);

// The text of a range in the retrieval list:
// "'<name>' (<start> - <end>)" with the times as FileTimeToText shows them.
std::string RangeListText(const ManualLogRange& range, const LocaleInfo& locale);

// The selected ranges as one: the first one's name and channels, from the
// earliest start to the latest end. All zero and empty when none is selected.
ManualLogRange MergeSelectedRanges(const std::vector<ManualLogRange>& ranges,
                                   const std::vector<bool>& selected);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ACTIVITY_LOG_FILE_H_
