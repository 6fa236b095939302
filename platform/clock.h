#ifndef MV_PLATFORM_CLOCK_H_
#define MV_PLATFORM_CLOCK_H_

#include <atomic>
#include <cstdint>

#include "platform/filetime.h"

namespace mv {

// The one seam for reading time. Logic that depends on time takes a Clock&
// so tests can move a ManualClock by hand instead of sleeping. Thread-safe.
class Clock {
 public:
  virtual ~Clock() = default;
  // Current UTC time as a FILETIME.
  virtual FileTime Now() const = 0;
  // A steady millisecond counter for timeouts and intervals; never goes back.
  virtual uint64_t MonotonicMillis() const = 0;
};

// The real clock of the machine.
class SystemClock final : public Clock {
 public:
  FileTime Now() const override;
  uint64_t MonotonicMillis() const override;
  // A process-wide instance.
  static SystemClock& Instance();
};

// A clock that only moves when told to. Both readings move together.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(FileTime start = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond)
      : now_(start), mono_ms_(1000) {}
  FileTime Now() const override { return now_.load(); }
  uint64_t MonotonicMillis() const override { return mono_ms_.load(); }
  void Set(FileTime t) { now_.store(t); }
  void AdvanceTicks(uint64_t ticks) {
    now_.fetch_add(ticks);
    mono_ms_.fetch_add(ticks / kTicksPerMillisecond);
  }
  void AdvanceMillis(uint64_t ms) { AdvanceTicks(ms * kTicksPerMillisecond); }

 private:
  std::atomic<FileTime> now_;
  std::atomic<uint64_t> mono_ms_;
};

}  // namespace mv

#endif  // MV_PLATFORM_CLOCK_H_
