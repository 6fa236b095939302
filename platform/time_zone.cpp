/*
 * Turns UTC instants into the machine's local time by reducing ticks to Unix seconds and asking
 * the C library. LocalCalendarTime is the shared step of UtcOffsetSeconds and ToLocalTime, which
 * fall back to 0 and to default fields when it fails.
 */
#include "platform/time_zone.h"

#include <ctime>
#include <limits>

namespace mv {

bool LocalCalendarTime(int64_t unix_seconds, struct tm* fields) {
  // Where time_t is narrower than 64 bits, the cast below would otherwise yield a different date.
  if (unix_seconds < std::numeric_limits<time_t>::min() ||
      unix_seconds > std::numeric_limits<time_t>::max()) {
    return false;
  }
  const time_t t = static_cast<time_t>(unix_seconds);
  return localtime_r(&t, fields) != nullptr;
}

int64_t SystemTimeZone::UtcOffsetSeconds(FileTime utc) const {
  const int64_t seconds = static_cast<int64_t>(utc / kTicksPerSecond) -
                          static_cast<int64_t>(kUnixEpochFileTime / kTicksPerSecond);
  struct tm local;
  if (!LocalCalendarTime(seconds, &local)) return 0;
  return local.tm_gmtoff;
}

LocalTimeParts ToLocalTime(FileTime time) {
  const int64_t since_epoch = static_cast<int64_t>(time) - static_cast<int64_t>(kUnixEpochFileTime);
  int64_t seconds = since_epoch / static_cast<int64_t>(kTicksPerSecond);
  int64_t rest = since_epoch % static_cast<int64_t>(kTicksPerSecond);
  // Division truncates toward zero, so times before 1970 are floored here: one tick before gives
  // seconds 0, rest -1, corrected to seconds -1, rest kTicksPerSecond - 1.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  struct tm tm_local {};
  LocalTimeParts parts;
  if (!LocalCalendarTime(seconds, &tm_local)) return parts;
  parts.year = tm_local.tm_year + 1900;
  parts.month = tm_local.tm_mon + 1;
  parts.day = tm_local.tm_mday;
  parts.hour = tm_local.tm_hour;
  parts.minute = tm_local.tm_min;
  parts.second = tm_local.tm_sec;
  parts.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
  return parts;
}

const SystemTimeZone& SystemTimeZone::Instance() {
  static const SystemTimeZone zone;
  return zone;
}

}  // namespace mv
