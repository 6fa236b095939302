#ifndef MV_PLATFORM_TIME_ZONE_H_
#define MV_PLATFORM_TIME_ZONE_H_

#include <cstdint>
#include <ctime>

#include "platform/filetime.h"

namespace mv {

// The seam between UTC and local time, so tests run in a zone of their
// choosing (the formula functions "time" and "date" take one). Implementations
// are thread-safe.
class TimeZone {
 public:
  virtual ~TimeZone() = default;
  // Seconds to add to the UTC time `utc` to get local time there.
  virtual int64_t UtcOffsetSeconds(FileTime utc) const = 0;
};

// The machine's zone as the C library sees it (TZ, /etc/localtime).
class SystemTimeZone final : public TimeZone {
 public:
  int64_t UtcOffsetSeconds(FileTime utc) const override;
  static const SystemTimeZone& Instance();
};

// A zone with one fixed offset and no daylight saving.
class FixedTimeZone final : public TimeZone {
 public:
  explicit FixedTimeZone(int64_t offset_seconds) : offset_(offset_seconds) {}
  int64_t UtcOffsetSeconds(FileTime) const override { return offset_; }

 private:
  int64_t offset_;
};

// The machine's local calendar fields of Unix second `unix_seconds`, in the
// zone the C library last read (call tzset() first to pick up a changed TZ).
// False when the C library cannot represent that time. The one place this
// system asks the C library for local time.
[[nodiscard]] bool LocalCalendarTime(int64_t unix_seconds, struct tm* fields);

// Calendar fields of a FILETIME in the machine's local time zone.
struct LocalTimeParts {
  int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
// The local calendar fields of `time`; the defaults above when the C library
// cannot represent it.
LocalTimeParts ToLocalTime(FileTime time);

}  // namespace mv

#endif  // MV_PLATFORM_TIME_ZONE_H_
