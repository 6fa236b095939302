#ifndef MV_COMMON_TIME_FORMAT_H_
#define MV_COMMON_TIME_FORMAT_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/filetime.h"
#include "common/locale_info.h"

namespace mv {

// Time stamps as the main program shows them to the user and reads them back
// from dialogs. Local time is that of the process time zone (TZ, or the
// system's zone), with the daylight-saving rule in force at the stamp itself,
// so a summer stamp read in winter still shows its summer hour.

// The current UTC time from `clock`, cut to whole milliseconds (a multiple
// of 10000 ticks), as the system clock of the original platform delivers it.
FileTime GetUtcFileTime(const Clock& clock);

// The local date and time of `t` with milliseconds, e.g. "14-12-2026
// 22:23:08,123" for day-month-year order and the separators "-", ":" and ",".
// The date follows locale.date_order (day and month 2 digits, year 4). Gives
// " " (one blank) for 0, for stamps whose signed value is not positive, and
// for stamps whose local time would lie before 1601.
std::string FileTimeToText(FileTime t, const LocaleInfo& locale);

// Reads a local date and time written the way FileTimeToText writes them
// (also with a two-digit year: 0-69 -> 2000-2069, 70-99 -> 1970-1999, and
// without seconds or milliseconds), or a time alone ("12:30:15.250", the
// milliseconds after a full stop whatever the locale), which then means that
// time today (local date of `clock`). Gives the UTC stamp, or 0 for any text
// that is not recognised and for dates and times that do not exist
// (31 February, hour 25). Never fails otherwise.
FileTime TextToFileTime(std::string_view text, const LocaleInfo& locale, const Clock& clock);

}  // namespace mv

#endif  // MV_COMMON_TIME_FORMAT_H_
