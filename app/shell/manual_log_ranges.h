#ifndef MV_APP_SHELL_MANUAL_LOG_RANGES_H_
#define MV_APP_SHELL_MANUAL_LOG_RANGES_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale_info.h"

namespace mv {

// One logged time range of the manual-log retrieval dialog. Times are
// FILETIME values held as CURRENCY bits.
struct LogRange {
  int64_t start = 0;
  int64_t end = 0;
  // Hexadecimal channel identifiers separated by single blanks, as the
  // manual log file writes them; empty for ranges from activity logs.
  std::string channels;
  // The rule number of the line that closed the range (kept to be written
  // back).
  int32_t rule = 0;
  std::string name;
};

// Reads the decimal text of a CURRENCY value ("13412345678901.2345", the
// fraction after the locale's decimal separator or a full stop, at most four
// places) into its raw bits. Nothing for any other text or a value out of
// range.
std::optional<int64_t> ParseCurrencyText(std::string_view text, const LocaleInfo& locale);
// The decimal text of CURRENCY bits `raw`, as the writer puts it: no
// trailing zeros in the fraction, no separator for a whole number.
std::string CurrencyText(int64_t raw, const LocaleInfo& locale);

// The ranges of a manual log file: each stop line closes the range of the
// most recent start line and takes the most recent channel line. Lines
// with fewer than three fields and unknown kinds are skipped. False at the
// first line that cannot be read (a number that does not parse, a start or
// stop line without a blank after its time); `ranges` then holds the
// entries read so far.
[[nodiscard]] bool ReadManualLogRanges(std::istream& in, const LocaleInfo& locale,
                                       std::vector<LogRange>* ranges);

// The manual log file that holds `ranges`, except those whose flag in
// `removed` is set.
std::string WriteManualLogRanges(const std::vector<LogRange>& ranges,
                                 const std::vector<bool>& removed, const LocaleInfo& locale);

// The daily activity logs matching `pattern` ("<folder>/archive_????????.log"),
// sorted ascending without regard to case; one empty path when none matches.
std::vector<std::string> ListActivityLogs(const std::string& pattern);

// The index in `paths` (oldest first) of the first activity log to read:
// walking from the newest back, the first whose estimated line total (file
// size / 80 per file) exceeds 10000, else the oldest. `size_of` gives a
// file's length in bytes.
size_t FirstActivityLogToRead(const std::vector<std::string>& paths,
                              const std::function<uint64_t(const std::string&)>& size_of);

// The ranges of one activity log: a group start (state 1) sets the current
// start for every group; a stop (state 0) with a start and a time closes a
// range named by `group_name(group)`. Lines with fewer than five tab-
// separated fields are skipped. False at the first line that cannot be
// read.
[[nodiscard]] bool ReadActivityLogRanges(std::istream& in, const LocaleInfo& locale,
                                         const std::function<std::string(int32_t group)>& group_name,
                                         std::vector<LogRange>* ranges);

// The list text of a range: "'name' (start - end)" with `time_text`.
std::string RangeItemText(const LogRange& range,
                          const std::function<std::string(int64_t)>& time_text);

// Merges the selected ranges in list order: the first gives name and
// channels; start and end widen to the earliest start and latest end. All
// empty and 0 when none is selected.
LogRange MergeSelectedRanges(const std::vector<LogRange>& ranges,
                             const std::vector<bool>& selected);

// The channel identifiers of a channel text (hexadecimal, blank-separated;
// the top bit set gives a negative value). Parts that are no hexadecimal
// number are left out.
std::vector<int32_t> ChannelIdsOf(const std::string& channels);

}  // namespace mv

#endif  // MV_APP_SHELL_MANUAL_LOG_RANGES_H_
