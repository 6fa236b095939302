/*
 * Reads the machine's wall clock, converted from nanoseconds since 1970 to a FILETIME, and its
 * steady clock, whose count has no fixed starting date.
 */
#include "platform/clock.h"

#include <chrono>

namespace mv {

FileTime SystemClock::Now() const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return UnixNanosToFileTime(ns.count());
}

uint64_t SystemClock::MonotonicMillis() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint64_t>(ms.count());
}

SystemClock& SystemClock::Instance() {
  // Built on first use, which C++ makes thread-safe.
  static SystemClock clock;
  return clock;
}

}  // namespace mv
