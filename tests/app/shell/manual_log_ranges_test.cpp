/*
 * Checks the reading, writing and merging of the time ranges in which something was logged. The
 * manual log file is read line by line: start and channel lines set the current period, and each
 * stop line turns it into a LogRange. Activity logs yield ranges in a similar way, with names
 * supplied by a callback. Times are texts with up to four decimals, held as whole ten-thousandths,
 * so 100 in a file becomes 1000000.
 */
#include "app/shell/manual_log_ranges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testing/unique_temp.h"

namespace mv {
namespace {

// Returns what was read even when the reader reports a failure, so a test can check how far it
// got.
std::vector<LogRange> ReadManual(const std::string& text, bool expect_ok = true) {
  std::istringstream in(text);
  std::vector<LogRange> ranges;
  EXPECT_EQ(expect_ok, ReadManualLogRanges(in, LocaleInfo{}, &ranges)) << text;
  return ranges;
}

TEST(ManualLogRangesTest, CurrencyTextsRoundTrip) {
  LocaleInfo comma;
  comma.decimal_separator = ",";
  struct Row {
    const char* text;
    std::optional<int64_t> raw;
  };
  // The point is accepted beside the locale's comma. At most four decimals are allowed, so 1.23456
  // is refused; ",5" lacks a digit before the comma, and the twenty nines do not fit into 64 bits.
  const Row rows[] = {{"13412345678901.2345", 134123456789012345},
                      {"13412345678901,5", 134123456789015000},
                      {"7", 70000},
                      {"-1,25", -12500},
                      {"1.23456", std::nullopt},
                      {"", std::nullopt},
                      {"12a", std::nullopt},
                      {",5", std::nullopt},
                      {"99999999999999999999", std::nullopt}};
  for (const Row& row : rows) {
    EXPECT_EQ(row.raw, ParseCurrencyText(row.text, comma)) << row.text;
    if (row.raw) {
      // Writing and reading again must give the same raw value, whichever separator the first text
      // used.
      EXPECT_EQ(row.raw, ParseCurrencyText(CurrencyText(*row.raw, comma), comma));
    }
  }
  EXPECT_EQ("13412345678901,2345", CurrencyText(134123456789012345, comma));
  EXPECT_EQ("7", CurrencyText(70000, comma));
}

TEST(ManualLogRangesTest, StopLinesTakeTheLatestStartAndChannels) {
  const std::vector<LogRange> ranges = ReadManual(
      "0 -1 5 Orphan stop\n"            // before any start: no entry
      "1 -1 100 Start\n"
      "2 -1 9000041 9000042\n"
      "0 -1 200 Bridge run\n"
      "0 3 250 Second stop\n"           // same start again
      "1 -1 300 Start\n"
      "0 -1 400 \n"                     // empty name; channels of the period before
      "7 x\n"                           // fewer than three fields
      "5 1 ignored kind\n");
  // Five stop or start pairs would be too many: the orphan has no start, and the stops at 200, 250
  // and 400 give the three entries.
  ASSERT_EQ(3u, ranges.size());
  EXPECT_EQ(1000000, ranges[0].start);
  EXPECT_EQ(2000000, ranges[0].end);
  EXPECT_EQ("9000041 9000042", ranges[0].channels);
  EXPECT_EQ("Bridge run", ranges[0].name);
  // A stop does not use up its start, so the stop at 250 begins at 100 again.
  EXPECT_EQ(1000000, ranges[1].start);
  EXPECT_EQ(3, ranges[1].rule);
  EXPECT_EQ("9000041 9000042", ranges[2].channels);
  EXPECT_EQ("", ranges[2].name);
  EXPECT_EQ("'' (T3000000 - T4000000)",
            RangeItemText(ranges[2], [](int64_t t) { return "T" + std::to_string(t); }));
}

TEST(ManualLogRangesTest, UnreadableLinesStopTheFillKeepingWhatWasRead) {
  // The bad time 1x0 ends the reading, so range A is kept and the good line for B after it is not
  // reached.
  EXPECT_EQ(1u, ReadManual("1 -1 100 Start\n0 -1 200 A\n1 -1 1x0 Start\n0 -1 300 B\n", false).size());
  EXPECT_EQ(0u, ReadManual("1 -1 100\n", false).size());  // no blank after the time
  EXPECT_EQ(0u, ReadManual("x -1 100 Start\n", false).size());
}

TEST(ManualLogRangesTest, RemovingRangesRewritesTheRest) {
  const std::string file = "1 -1 100 Start\n2 -1 9000041\n0 -1 200 A b\n1 -1 300 Start\n0 4 400 B\n";
  const std::vector<LogRange> ranges = ReadManual(file);
  ASSERT_EQ(2u, ranges.size());
  // Every kept range is written whole, under the rule of its stop line and
  // with the channels it was read with.
  const std::string all = WriteManualLogRanges(ranges, {false, false}, LocaleInfo{});
  // Range B had no channel line of its own and took 9000041 from the period before. It is now
  // written out, so B can be read correctly even when A is removed, as the next case shows.
  EXPECT_EQ("1 -1 100 Start\n2 -1 9000041\n0 -1 200 A b\n1 4 300 Start\n2 4 9000041\n0 4 400 B\n",
            all);
  const std::vector<LogRange> back = ReadManual(all);
  ASSERT_EQ(2u, back.size());
  EXPECT_EQ("A b", back[0].name);
  EXPECT_EQ(ranges[1].end, back[1].end);
  EXPECT_EQ("1 4 300 Start\n2 4 9000041\n0 4 400 B\n",
            WriteManualLogRanges(ranges, {true, false}, LocaleInfo{}));
  EXPECT_EQ("", WriteManualLogRanges(ranges, {true, true}, LocaleInfo{}));
}

TEST(ManualLogRangesTest, ActivityLogsGiveRangesOfAnyGroup) {
  std::istringstream in(
      "100\t1\t0\t2\tx\n"
      "150\t1\t1\t5\tx\n"       // a second group's start moves the common start
      "200\t0\t0\t2\tx\n"
      "210\t0\t1\t5\n"          // four fields: skipped
      "0\t0\t1\t5\tx\n"         // no time: no entry
      "300\t0\t1\t5\tx\n");
  std::vector<LogRange> ranges;
  int asked = 0;
  ASSERT_TRUE(ReadActivityLogRanges(in, LocaleInfo{}, [&](int32_t group) {
    ++asked;
    return "G" + std::to_string(group + 1);
  }, &ranges));
  // Each stop with a time gives one entry: group 0 at 200 and group 1 at 300. Both begin at 150,
  // the latest start of any group.
  ASSERT_EQ(2u, ranges.size());
  EXPECT_EQ(1500000, ranges[0].start);
  EXPECT_EQ(2000000, ranges[0].end);
  EXPECT_EQ("G1", ranges[0].name);
  EXPECT_EQ("", ranges[0].channels);
  EXPECT_EQ(1500000, ranges[1].start);
  EXPECT_EQ("G2", ranges[1].name);

  std::istringstream bad("100\tx\t0\t2\tx\n");
  EXPECT_FALSE(ReadActivityLogRanges(bad, LocaleInfo{}, [](int32_t) { return ""; }, &ranges));
}

TEST(ManualLogRangesTest, OnlyTheNewestActivityLogsAreRead) {
  const std::string dir = UniqueTempPath("al");
  std::filesystem::create_directories(dir);
  const std::string pattern = dir + "/archive_????????.log";
  // Without a match the list still holds one entry, an empty path.
  EXPECT_EQ(std::vector<std::string>{""}, ListActivityLogs(pattern));
  // The eight question marks stand for exactly eight characters, so the seven-digit name drops
  // out, as does the other prefix. Upper and lower case count as equal, both for the match and for
  // the order.
  for (const char* name : {"archive_20261203.log", "ARCHIVE_20261201.LOG", "archive_20261202.log",
                           "archive_2026120.log", "other_20261204.log"}) {
    std::ofstream(dir + "/" + name) << "x";
  }
  const std::vector<std::string> paths = ListActivityLogs(pattern);
  ASSERT_EQ(3u, paths.size());
  EXPECT_EQ(dir + "/ARCHIVE_20261201.LOG", paths[0]);
  EXPECT_EQ(dir + "/archive_20261203.log", paths[2]);

  // 80 bytes a line: 9000 + 1500 lines exceed 10000 at the middle file.
  const auto sizes = [&](const std::string& path) -> uint64_t {
    return path == paths[2] ? 9000 * 80 : 1500 * 80;
  };
  // Counted from the newest file: 9000 lines, then 9000 + 1500 = 10500, which passes the limit at
  // index 1. That file is still read, and the oldest is left out.
  EXPECT_EQ(1u, FirstActivityLogToRead(paths, sizes));
  EXPECT_EQ(0u, FirstActivityLogToRead(paths, [](const std::string&) { return 80u; }));
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

TEST(ManualLogRangesTest, MergingAndChannelIds) {
  const std::vector<LogRange> ranges{{300, 400, "9000041", 1, "late"},
                                     {100, 200, "", 2, "early"},
                                     {150, 500, "1", 3, "long"}};
  // The span runs from the earliest start, 100, to the latest end of the selected two, 400; the
  // unselected 500 does not count. Name and channels come from the first list entry, though the
  // second one starts earlier.
  const LogRange merged = MergeSelectedRanges(ranges, {true, true, false});
  EXPECT_EQ(100, merged.start);
  EXPECT_EQ(400, merged.end);
  EXPECT_EQ("late", merged.name);
  EXPECT_EQ("9000041", merged.channels);
  const LogRange none = MergeSelectedRanges(ranges, {false, false, false});
  EXPECT_EQ(0, none.start);
  EXPECT_EQ(0, none.end);
  EXPECT_EQ("", none.name);

  // The ids are hexadecimal in either case. FFFFFFFF fills all 32 bits and reads as -1, 2a is 42,
  // and zz is no number and adds nothing.
  EXPECT_EQ((std::vector<int32_t>{0x9000041, -1, 0x2A}), ChannelIdsOf("9000041 FFFFFFFF 2a zz"));
  EXPECT_TRUE(ChannelIdsOf("").empty());
}

}  // namespace
}  // namespace mv
