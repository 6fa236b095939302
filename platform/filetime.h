#ifndef MV_PLATFORM_FILETIME_H_
#define MV_PLATFORM_FILETIME_H_

#include <cstdint>

namespace mv {

// A FILETIME: UTC in 100 ns units since 1601-01-01, as one 64-bit number.
using FileTime = uint64_t;

inline constexpr FileTime kTicksPerMicrosecond = 10;
inline constexpr FileTime kTicksPerMillisecond = 10'000;
inline constexpr FileTime kTicksPerSecond = 10'000'000;
inline constexpr FileTime kTicksPerDay = 86'400 * kTicksPerSecond;
// FILETIME of the Unix epoch, 1970-01-01 00:00:00 UTC.
inline constexpr FileTime kUnixEpochFileTime = 116'444'736'000'000'000ull;

// At the COM boundary a time stamp travels either as a CURRENCY holding the
// same 64 bits (so its decimal value reads as milliseconds since 1601) or, in
// the members whose names end in DN, as a signed 64-bit integer. Both are the
// same bits reinterpreted.
constexpr int64_t FileTimeToCurrencyBits(FileTime t) { return static_cast<int64_t>(t); }
constexpr FileTime CurrencyBitsToFileTime(int64_t cy) { return static_cast<FileTime>(cy); }
constexpr int64_t FileTimeToDN(FileTime t) { return static_cast<int64_t>(t); }
constexpr FileTime DNToFileTime(int64_t dn) { return static_cast<FileTime>(dn); }

// Unix time in nanoseconds (may be before 1970) to FILETIME and back.
// Times before 1601 clamp to 0.
constexpr FileTime UnixNanosToFileTime(int64_t unix_ns) {
  const int64_t ticks = unix_ns / 100;
  const int64_t epoch = static_cast<int64_t>(kUnixEpochFileTime);
  return ticks < -epoch ? 0 : static_cast<FileTime>(ticks + epoch);
}
constexpr int64_t FileTimeToUnixNanos(FileTime t) {
  return (static_cast<int64_t>(t) - static_cast<int64_t>(kUnixEpochFileTime)) * 100;
}

}  // namespace mv

#endif  // MV_PLATFORM_FILETIME_H_
