#ifndef MV_APP_DOCUMENT_MANUAL_LOG_FILE_H_
#define MV_APP_DOCUMENT_MANUAL_LOG_FILE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The manual log file ("manual.log" in the archive folder): one text line
// per event, fields separated by one blank, CR LF after each line.
//   "1 <rule> <time> Start"           a logging period begins
//   "2 <rule> <hex id> <hex id> ..."  channels of the period the next stop closes
//   "0 <rule> <time> <name>"          the period ends; the name runs to the end
// <time> is a time stamp in CURRENCY form (FILETIME ticks / 10000, i.e.
// milliseconds since 1601 with up to four decimals). The format is described
// in doc/manual_log.md.

// The shortest decimal text of a CURRENCY raw value (value × 10000): trailing
// zeros of the fraction dropped, no separator when it is whole, `decimal` as
// separator, no grouping (12500 gives "1.25").
std::string CurrencyText(int64_t raw, std::string_view decimal);
// Reads a text written by CurrencyText with either "." or "," as separator,
// so a file survives a change of the user's locale. False for anything else
// (more than four decimals, grouping, blanks, overflow).
[[nodiscard]] bool ParseCurrencyText(std::string_view text, int64_t* raw);

// The lines of the writer, each with its CR LF.
std::string ManualLogStartLine(int32_t rule, int64_t time, std::string_view decimal);
// Identifiers in upper-case hexadecimal of their 32 bits, no leading zeros.
std::string ManualLogChannelLine(int32_t rule, std::span<const int32_t> ids);
std::string ManualLogStopLine(int32_t rule, int64_t time, std::string_view name,
                              std::string_view decimal);
// Appends `lines` to the file (created when missing). False when it could
// not be opened or written, or is no regular file of the user (the archive
// folder may be shared: a link planted there is never followed); nothing is
// left open.
[[nodiscard]] bool AppendToManualLog(const std::string& path, std::string_view lines);

// One logged period as the retrieval reads it back: the most recent start
// line and channel line before its stop line.
struct ManualLogRange {
  int64_t start = 0;  // CURRENCY raw values
  int64_t end = 0;
  std::string channels;  // hexadecimal identifiers separated by blanks
  int32_t rule = 0;      // rule of the stop line
  std::string name;
  // Lines (0-based) the range was read from; -1 for no channel line.
  int32_t start_line = -1;
  int32_t channel_line = -1;
  int32_t stop_line = -1;
};

// Reads the ranges of a manual log text. A stop line before any start line
// gives no range; neither a stop line nor anything else clears the current
// start or channel text. Lines with fewer than three fields and kinds other
// than 0, 1 and 2 are skipped. False at the first line that cannot be read
// (a number that does not parse, a start or stop line without a blank after
// its time); *ranges then holds what was read before it.
[[nodiscard]] bool ParseManualLog(std::string_view text, std::vector<ManualLogRange>* ranges);
// The same for a file; a missing file fails.
[[nodiscard]] bool ReadManualLog(const std::string& path, std::vector<ManualLogRange>* ranges);

// The channel text of a range as identifiers (bit patterns with the top bit
// set become negative). False when a part is no 32-bit hexadecimal number.
[[nodiscard]] bool ParseChannelText(std::string_view text, std::vector<int32_t>* ids);

// Removes the ranges marked in `remove` (one flag per range of the file, in
// file order) from the manual log file. Only the lines of removed ranges
// that no kept range also reads go; every other line (a running period, a
// line of an unknown kind) stays byte for byte. The file is replaced through
// a temporary and a rename. Fails, leaving the file as it was, when it
// cannot be read, when its number of ranges is no longer remove.size(), or
// when it cannot be written; *error says why.
[[nodiscard]] bool RemoveManualLogRanges(const std::string& path, const std::vector<bool>& remove,
                                         std::string* error);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_MANUAL_LOG_FILE_H_
