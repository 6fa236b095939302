/*
 * Checks the manual log's text format from both sides: the functions that build its lines, the
 * parser that turns lines into ranges, and the removal that rewrites a file without chosen ranges.
 * Kind 1 starts a period, 2 lists channels and 0 stops a period, which is what makes a range. A
 * stop takes the latest start and channel lines above it, so lines depend on one another and
 * removal has to respect that. Line tests work on strings, while removal tests use a real file.
 */
#include "app/document/manual_log_file.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace mv {
namespace {

// Binary mode matters here, as the tests tell LF from CR LF.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ManualLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir = temp_.path();
    path = (dir / "manual.log").string();
  }
  ScopedTempDir temp_{"mlog"};
  std::filesystem::path dir;
  std::string path;
};

// Times drop trailing zeros, and a whole number has no separator: raw 12'345 gives 1,2345 and
// 10'000 gives 1. Channel ids are written as unsigned hex, so -1 becomes FFFFFFFF.
TEST(ManualLogLines, AreWrittenByteForByte) {
  EXPECT_EQ(ManualLogStartLine(-1, 133'500'000'000'012'500, "."),
            "1 -1 13350000000001.25 Start\r\n");
  EXPECT_EQ(ManualLogStartLine(-1, 133'500'000'000'000'000, ","), "1 -1 13350000000000 Start\r\n");
  const int32_t ids[] = {0x0900100A, -1, 0x2A};
  EXPECT_EQ(ManualLogChannelLine(-1, ids), "2 -1 900100A FFFFFFFF 2A\r\n");
  EXPECT_EQ(ManualLogStopLine(-1, 12'345, "Manual Log #3", ","), "0 -1 1,2345 Manual Log #3\r\n");
  // The blank after the time stays even when the name is empty. The parser needs it, since a stop
  // line that ends right after its time is skipped as foreign.
  EXPECT_EQ(ManualLogStopLine(4, 10'000, "", "."), "0 4 1 \r\n");
}

// Up to four decimals fit the raw unit, so 1.25 reads as 12500 and a fifth decimal is refused
// instead of rounded. The sign must hold even when the whole part is 0, as in -0.5. The 16-digit
// value is refused because multiplied by 10000 it exceeds 64 bits.
TEST(ManualLogLines, TimesReadWithEitherSeparator) {
  struct Case {
    const char* text;
    bool ok;
    int64_t raw;
  } cases[] = {{"1.25", true, 12500},     {"1,25", true, 12500}, {"13350000000000", true,
                                                                   133'500'000'000'000'000},
               {"-0.5", true, -5000},     {"1.", false, 0},      {"1.23456", false, 0},
               {"1 000", false, 0},       {"", false, 0},        {"+1", false, 0},
               {"9223372036854776", false, 0}, {"0x10", false, 0}};
  for (const Case& c : cases) {
    int64_t raw = 0;
    EXPECT_EQ(ParseCurrencyText(c.text, &raw), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(raw, c.raw) << c.text;
    }
  }
  // Covers zero, the smallest step (0,0001), a value with one trailing zero to drop (9,999) and a
  // negative one.
  for (const int64_t raw : {int64_t{0}, int64_t{1}, int64_t{99'990}, int64_t{-12'345}}) {
    int64_t back = 0;
    ASSERT_TRUE(ParseCurrencyText(CurrencyText(raw, ","), &back));
    EXPECT_EQ(back, raw);
  }
}

// Three stops follow a start and give three ranges. The second reuses start 10 and channels A B,
// the third takes start 40 but still A B, as no newer channel line came.
TEST(ManualLogParse, RangesTakeTheLatestStartAndChannelLines) {
  const std::string text =
      "0 -1 5 early stop\r\n"      // before any start: no range
      "1 -1 10 Start\r\n"
      "2 -1 A B\r\n"
      "0 -1 20 first one\r\n"
      "0 -1 30 again\r\n"          // same start, same channels
      "1 -1 40 Start\r\n"
      "0 7 50 \r\n"                // empty name; channels of the period before
      "x\r\n"                      // too few fields: skipped
      "9 1 2 3\r\n";               // unknown kind: ignored
  std::vector<ManualLogRange> r;
  ASSERT_TRUE(ParseManualLog(text, &r));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].start, 100000);
  EXPECT_EQ(r[0].end, 200000);
  EXPECT_EQ(r[0].channels, "A B");
  EXPECT_EQ(r[0].name, "first one");
  EXPECT_EQ(r[1].start, 100000);
  EXPECT_EQ(r[1].name, "again");
  EXPECT_EQ(r[2].channels, "A B");
  // The rule number is that of the stop line, 7, and not the -1 of the start line.
  EXPECT_EQ(r[2].rule, 7);
  EXPECT_EQ(r[2].name, "");

  std::vector<int32_t> ids;
  ASSERT_TRUE(ParseChannelText("900100A FFFFFFFF", &ids));
  EXPECT_EQ(ids, (std::vector<int32_t>{0x0900100A, -1}));
  // One unreadable id makes the whole text fail, even though 12 before it is valid.
  EXPECT_FALSE(ParseChannelText("12 zz", &ids));
}

// Each foreign line stands between a start and its stop, and must neither end the period nor make
// a range of its own. They include a bad time, a stop without the blank for its name, and a line
// of blanks.
TEST(ManualLogParse, ForeignLinesAreSkipped) {
  for (const char* foreign : {"0 -1 3x name\r\n", "0 -1 30\r\n", "q -1 30 x\r\n",
                              "# note\r\n", "9 x y z\r\n", "      \r\n"}) {
    std::vector<ManualLogRange> r;
    ASSERT_TRUE(ParseManualLog(std::string("1 -1 1 Start\r\n") + foreign + "0 -1 2 ok\r\n", &r))
        << foreign;
    ASSERT_EQ(r.size(), 1u) << foreign;
    EXPECT_EQ(r[0].name, "ok") << foreign;
  }
}

// CR and LF become one blank apiece, so the name stays on its line. Were the break kept, a third
// line would start inside the name.
TEST(ManualLogLines, ALineBreakInTheNameCannotForgeALine) {
  const std::string line = ManualLogStopLine(-1, 20000, "run\r\n1 -1 1 Start", ".");
  EXPECT_EQ(line, "0 -1 2 run  1 -1 1 Start\r\n");
  std::vector<ManualLogRange> r;
  ASSERT_TRUE(ParseManualLog("1 -1 1 Start\r\n" + line, &r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].start, 10000);
}

TEST_F(ManualLogFileTest, RemovalKeepsForeignLinesAndLineEndsByteForByte) {
  const std::string text =
      "# kept as it is\n"
      "1 -1 10 Start\r\n"
      "0 -1 20 one\n"
      "9 x y z\r\n"
      "1 -1 30 Start\n"
      "0 -1 40 two\r\n"
      "tail without end";
  WriteAll(path, text);
  std::string error;
  ASSERT_TRUE(RemoveManualLogRanges(path, {true, false}, &error)) << error;
  EXPECT_EQ(ReadAll(path),
            "# kept as it is\n9 x y z\r\n1 -1 30 Start\n0 -1 40 two\r\ntail without end");
}

// A channel line may serve several ranges, so removing a range cannot simply cut from its start to
// its stop.
TEST_F(ManualLogFileTest, RemovingRangesKeepsEveryOtherLineAndTheRunningPeriod) {
  const std::string text =
      "1 -1 10 Start\r\n"
      "2 -1 A\r\n"
      "0 -1 20 one\r\n"
      "1 -1 30 Start\r\n"
      "2 -1 B\r\n"
      "0 -1 40 two\r\n"
      "1 -1 50 Start\r\n"
      "0 -1 60 three\r\n"          // takes channel B
      "1 -1 70 Start\r\n";         // running period
  WriteAll(path, text);
  std::string error;
  // Range two loses its start and stop lines, but its channel line B stays because range three has
  // none of its own and reads B. The running period has no stop, so it is not a range and gets no
  // flag.
  ASSERT_TRUE(RemoveManualLogRanges(path, {false, true, false}, &error)) << error;
  EXPECT_EQ(ReadAll(path),
            "1 -1 10 Start\r\n2 -1 A\r\n0 -1 20 one\r\n"
            "2 -1 B\r\n1 -1 50 Start\r\n0 -1 60 three\r\n1 -1 70 Start\r\n");
  std::vector<ManualLogRange> r;
  ASSERT_TRUE(ReadManualLog(path, &r));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].channels, "B");

  // The flags now refer to the two ranges left. With both removed nothing needs A or B any more,
  // so the channel lines go too and just the open start remains.
  ASSERT_TRUE(RemoveManualLogRanges(path, {true, true}, &error)) << error;
  EXPECT_EQ(ReadAll(path), "1 -1 70 Start\r\n");
}

// The flags must match the number of ranges in the file: two flags for one range mean that the
// caller's list is out of date, so nothing is written and an error text is given. A missing file
// fails even with no flags.
TEST_F(ManualLogFileTest, RemovalIsRefusedWhenTheFileNoLongerMatches) {
  const std::string text = "1 -1 10 Start\r\n0 -1 20 one\r\n";
  WriteAll(path, text);
  std::string error;
  EXPECT_FALSE(RemoveManualLogRanges(path, {true, true}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(path), text);
  EXPECT_FALSE(RemoveManualLogRanges((dir / "missing.log").string(), {}, &error));
}

}  // namespace
}  // namespace mv
