/*
 * Checks the conversion between a signed day count and a calendar date in both directions. A table
 * pins known pairs, a walk over consecutive days shows that there are no gaps or repeats between
 * them, and the last tests fix the leap-year rule and what happens to a day past the end of its
 * month.
 */
#include "platform/civil_date.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// Day 0 is 1970-01-01 and earlier dates are negative. Year 0 exists and is a leap year, as its
// February 29 in the table shows.
struct DateCase {
  int64_t days;
  CivilDate date;
};

// Known days on both sides of 1970, of leap days and of the 400-year cycle,
// and years beyond what std::chrono::year holds.
constexpr DateCase kCases[] = {
    {0, {1970, 1, 1}},          {-1, {1969, 12, 31}},        {-134'774, {1601, 1, 1}},
    {11'016, {2000, 2, 29}},    {11'017, {2000, 3, 1}},      {-25'569, {1899, 12, 30}},
    {-719'468, {0, 3, 1}},      {-719'469, {0, 2, 29}},      {-719'528, {0, 1, 1}},
    {-719'529, {-1, 12, 31}},   {2'932'896, {9999, 12, 31}}, {21'200'000, {60'013, 8, 18}},
    {-20'000'000, {-52'789, 11, 11}},
};

TEST(CivilDateTest, DaysAndDatesConvertBothWays) {
  for (const DateCase& c : kCases) {
    const CivilDate date = CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.date.year) << c.days;
    EXPECT_EQ(date.month, c.date.month) << c.days;
    EXPECT_EQ(date.day, c.date.day) << c.days;
    EXPECT_EQ(DaysFromCivil(c.date.year, c.date.month, c.date.day), c.days) << c.date.year;
  }
}

TEST(CivilDateTest, EveryDayOfFourCenturiesRoundTripsInOrder) {
  CivilDate previous = CivilFromDays(-150'000);
  // A 400-year cycle has 146,097 days, so these nearly 300,000 steps cover more than two of them.
  for (int64_t days = -150'000 + 1; days < 150'000; ++days) {
    const CivilDate date = CivilFromDays(days);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
    const bool next_day = date.day == previous.day + 1 && date.month == previous.month;
    const bool next_month = date.day == 1 && previous.day == DaysInMonth(previous.year, previous.month);
    ASSERT_TRUE(next_day || next_month) << days;
    previous = date;
  }
}

TEST(CivilDateTest, DayPastMonthEndCountsOn) {
  // 2001 has no February 29, so the day counts on from February 28 and lands on March 1 instead of
  // being refused.
  EXPECT_EQ(DaysFromCivil(2001, 2, 29), DaysFromCivil(2001, 3, 1));
}

TEST(CivilDateTest, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  // The 4/100/400 rule holds below zero too: -4 is a leap year, -100 is not, and -400 below is one
  // again.
  EXPECT_TRUE(IsLeapYear(-4));
  EXPECT_FALSE(IsLeapYear(-100));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(-400, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
}

}  // namespace
}  // namespace mv
