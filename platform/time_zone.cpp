#include "platform/time_zone.h"

#include <ctime>
#include <limits>

namespace mv {

int64_t SystemTimeZone::UtcOffsetSeconds(FileTime utc) const {
  const int64_t seconds = static_cast<int64_t>(utc / kTicksPerSecond) -
                          static_cast<int64_t>(kUnixEpochFileTime / kTicksPerSecond);
  if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max()) {
    return 0;
  }
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

const SystemTimeZone& SystemTimeZone::Instance() {
  static const SystemTimeZone zone;
  return zone;
}

}  // namespace mv
