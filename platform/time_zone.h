#ifndef MV_PLATFORM_TIME_ZONE_H_
#define MV_PLATFORM_TIME_ZONE_H_

#include <cstdint>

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

}  // namespace mv

#endif  // MV_PLATFORM_TIME_ZONE_H_
