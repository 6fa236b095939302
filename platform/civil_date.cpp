#include "platform/civil_date.h"

#include <chrono>

namespace mv {
namespace {

// The Gregorian calendar repeats every 400 years, which are this many days.
// Dates are moved by whole cycles into the years 0-399, where
// std::chrono does the calendar work, and moved back after.
constexpr int64_t kDaysPer400Years = 146'097;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, int month, int day) {
  using namespace std::chrono;
  const int64_t cycles = FloorDiv(year, 400);
  const auto in_cycle = static_cast<int>(year - cycles * 400);
  const sys_days first{std::chrono::year{in_cycle} / std::chrono::month{static_cast<unsigned>(month)} / 1};
  return cycles * kDaysPer400Years + first.time_since_epoch().count() + (day - 1);
}

CivilDate CivilFromDays(int64_t days) {
  using namespace std::chrono;
  // Day 0 of the shifted count is 0000-03-01, the start of a cycle.
  constexpr int64_t kEpochFromCycleStart = 719'468;
  const int64_t cycles = FloorDiv(days + kEpochFromCycleStart, kDaysPer400Years);
  const int64_t in_cycle = days - cycles * kDaysPer400Years;
  const year_month_day ymd{sys_days{std::chrono::days{in_cycle}}};
  return CivilDate{static_cast<int>(ymd.year()) + cycles * 400, static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool IsLeapYear(int64_t year) {
  return std::chrono::year{static_cast<int>(year - FloorDiv(year, 400) * 400)}.is_leap();
}

int DaysInMonth(int64_t year, int month) {
  using namespace std::chrono;
  const int64_t in_cycle = year - FloorDiv(year, 400) * 400;
  const year_month_day_last last{std::chrono::year{static_cast<int>(in_cycle)} /
                                 std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

}  // namespace mv
