/*
 * Activity logs are turned into time ranges here: the tests parse start and stop lines, choose
 * which files to read, merge the selected ranges and format one for a list. Reading builds on
 * listing: files matching a pattern are found, the older ones beyond a line limit are skipped, and
 * the rest are parsed. Group names come from a callback, with a numbered fallback text. Log times
 * are in milliseconds and ranges in ticks of 100 ns, so 150 becomes 1'500'000.
 */
#include "app/document/activity_log_file.h"

#include "platform/filetime.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/scoped_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

namespace mv {
namespace {

class ActivityLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir = temp_.path();
    // Each question mark stands for exactly one character, which leaves room for an eight-digit
    // date.
    pattern = (dir / "archive_????????.log").string();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string(), std::ios::binary) << text;
  }
  ScopedTempDir temp_{"actlog"};
  std::filesystem::path dir;
  std::string pattern;
};

// An empty answer makes the parser build a name from the fallback text and the number, as in
// "Group 2".
std::string Names(int16_t group) { return group == 1 ? "Main" : ""; }

TEST(ActivityLogParse, PeriodsTakeTheLatestStartOfAnyGroup) {
  const std::string text =
      "10\t0\t0\t3\t0\t0\n"       // stop before any start: nothing
      "100\t1\t0\t3\t0\t0\n"
      "150\t1\t1\t4\t0\t0\n"      // another group's start replaces it
      "200\t0\t0\t3\t0\t0\n"
      "short\tline\n"
      "300\t0\t1\t4\t0\t0\r\n";
  std::vector<ManualLogRange> r;
  ASSERT_TRUE(ParseActivityLog(text, Names, "Group", &r));
  // The stop at 200 closes the period begun at 150, not the one at 100. The stop at 300 yields a
  // second period although no start came after 200. Groups count from 0 in the file but from 1 in
  // the callback.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].start, 1'500'000);
  EXPECT_EQ(r[0].end, 2'000'000);
  EXPECT_EQ(r[0].name, "Main");
  EXPECT_EQ(r[0].rule, 3);
  EXPECT_EQ(r[1].name, "Group 2");
  EXPECT_EQ(r[1].channels, "");

  // A line with too few fields is skipped, whereas a time that is not a number fails the whole
  // parse.
  EXPECT_FALSE(ParseActivityLog("100\t1\t0\t3\t0\nx\t0\t0\t3\t0\n", Names, "Group", &r));
}

TEST_F(ActivityLogTest, OnlyTheNewestTenThousandLinesAreRead) {
  Write("archive_20261201.log", "100\t1\t0\t0\t0\t0\n200\t0\t0\t0\t0\t0\n");
  // About 10125 lines by its size.
  std::string big = "300\t1\t0\t0\t0\t0\n400\t0\t0\t0\t0\t0\n";
  // The line count is estimated at 80 bytes per line: 810'000 / 80 = 10'125. This file alone
  // passes the limit, so reading begins with it, at index 1, and the older file is left out.
  big.resize(810'000, '\n');
  Write("archive_20261202.log", big);
  Write("ARCHIVE_20261203.log", "500\t1\t0\t0\t0\t0\n600\t0\t0\t0\t0\t0\n");
  Write("other.log", "junk");
  const std::vector<std::string> files = ListActivityLogs(pattern);
  ASSERT_EQ(files.size(), 2u);  // the match is case-sensitive, as on the server's disk
  EXPECT_TRUE(files[0].ends_with("archive_20261201.log"));
  EXPECT_EQ(FirstActivityLogToRead(files), 1u);

  std::map<int16_t, int> asked;
  std::vector<ManualLogRange> r;
  ASSERT_TRUE(ReadActivityLogs(
      pattern, [&](int16_t g) { ++asked[g]; return std::string(); }, "Group", &r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].start, 3'000'000);
  EXPECT_EQ(asked[1], 1);
}

TEST_F(ActivityLogTest, NoActivityLogIsAnEmptyList) {
  // "No files" is a list holding one empty string, not an empty list, and reading must accept that
  // as success without ranges.
  EXPECT_EQ(ListActivityLogs(pattern), std::vector<std::string>{""});
  std::vector<ManualLogRange> r;
  EXPECT_TRUE(ReadActivityLogs(pattern, Names, "Group", &r));
  EXPECT_TRUE(r.empty());
}

TEST(MergeRanges, SelectedRangesSpanFromEarliestToLatestUnderTheFirstName) {
  std::vector<ManualLogRange> r(3);
  r[0] = {50, 60, "A", -1, "first", 0, 1, 2};
  r[1] = {10, 20, "B", -1, "second", 3, -1, 4};
  r[2] = {30, 90, "", -1, "third", 5, -1, 6};
  // Start 10 comes from the second range and end 90 from the third. Name and channels come from
  // the first in list order, even though it is not the earliest.
  const ManualLogRange m = MergeSelectedRanges(r, {true, true, true});
  EXPECT_EQ(m.start, 10);
  EXPECT_EQ(m.end, 90);
  EXPECT_EQ(m.name, "first");
  EXPECT_EQ(m.channels, "A");
  const ManualLogRange none = MergeSelectedRanges(r, {false, false, false});
  EXPECT_EQ(none.start, 0);
  EXPECT_EQ(none.end, 0);
  EXPECT_EQ(none.name, "");
}

TEST(RangeList, ItemTextQuotesTheNameAndShowsBothTimes) {
  // The text shows local time, so the zone is fixed to make the expected string hold on any
  // machine.
  const ScopedEnv utc("TZ", "UTC");
  LocaleInfo locale;
  locale.date_order = kDateOrderDayMonthYear;
  locale.date_separator = ".";
  ManualLogRange r;
  r.name = "";
  // 14.12.2026 22:48:45 and one and a half seconds later.
  r.start = static_cast<int64_t>(UnixNanosToFileTime(int64_t{1797288525} * 1'000'000'000));
  // 15'000'000 ticks of 100 ns are 1.5 s, which takes 45.000 to 46.500.
  r.end = r.start + 15'000'000;
  EXPECT_EQ(RangeListText(r, locale), "'' (14.12.2026 22:48:45.000 - 14.12.2026 22:48:46.500)");
}

}  // namespace
}  // namespace mv
