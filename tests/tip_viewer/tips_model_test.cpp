/*
 * Feeds small files to TipsModel and checks the view it then offers: pairs of lines become caption
 * and text, the current tip stays within the list, and a file that cannot be used turns into an
 * error entry. The tests load first, then choose a tip with ShowTip, Next or SetCurrentFromText,
 * and read the result from CurrentView. Number rounding and the startup setting are checked
 * without a file.
 */
#include "tip_viewer/tips_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include "tests/testing/unique_temp.h"

namespace mv {
namespace {

class TipsModelTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& content) {
    // The path depends only on the test and the process, so a second call within one test
    // overwrites the first file.
    path_ = UniqueTempPath("tips_model_test.txt");
    std::ofstream(path_, std::ios::binary) << content;
    return path_;
  }
  // Runs after tests that wrote no file too; path_ is then empty and remove() just fails, which is
  // ignored.
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

std::string FiveTips() {
  std::string s;
  for (int i = 1; i <= 5; ++i) s += "Caption " + std::to_string(i) + "\ntext " + std::to_string(i) + "\n";
  return s;
}

TEST_F(TipsModelTest, CountsPairsUpToFirstEmptyLine) {
  struct Row { const char* content; int tips; };
  const Row rows[] = {
      {"a\nb\nc\nd\ne\nf\n", 3},
      {"a\nb\n\nd\ne\nf\n", 1},
      {"a\nb\n   \nd\n", 1},        // blank after trimming ends the list too
      {"a\r\nb\r\nc\r\nd\r\n", 2},  // CR LF lines
      {"a\nb\nc\nd\ne\n", 2},          // 2.5 halves to the even 2
      {"a\nb\nc\n", 2},                // 1.5 to the even 2
      {"", 0},
  };
  for (const Row& row : rows) {
    TipsModel model;
    model.LoadTips(WriteFile(row.content));
    EXPECT_EQ(model.tip_count(), row.tips) << row.content;
  }
}

TEST_F(TipsModelTest, TrimsAndTurnsBarsIntoLineBreaks) {
  TipsModel model;
  model.LoadTips(WriteFile("  Caption  \n  First line|Second line  \n"));
  model.ShowTip();
  const TipsModel::View view = model.CurrentView();
  EXPECT_EQ(view.caption, "Caption");
  EXPECT_EQ(view.text, "First line\nSecond line");
}

TEST_F(TipsModelTest, Utf8FileWithByteOrderMarkReadsAsWritten) {
  TipsModel model;
  // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
  // and the "c" of "chster" is one. The blanks behind the three mark bytes can be trimmed only if
  // the mark is dropped first.
  model.LoadTips(WriteFile("\xEF\xBB\xBF  N\xC3\xA4" "chster Tipp \n\xC3\x84|\xC3\xB6\n"));
  model.ShowTip();
  const TipsModel::View view = model.CurrentView();
  EXPECT_EQ(view.caption, "N\xC3\xA4" "chster Tipp");
  EXPECT_EQ(view.text, "\xC3\x84\n\xC3\xB6");
}

TEST_F(TipsModelTest, OddLineCountShowsEmptyTextForLastTip) {
  TipsModel model;
  model.LoadTips(WriteFile("a\nb\nc\n"));  // 1.5 rounds to 2 tips
  ASSERT_EQ(model.tip_count(), 2);
  model.SetCurrentFromText("2");
  EXPECT_EQ(model.CurrentView().caption, "c");
  EXPECT_EQ(model.CurrentView().text, "");
}

TEST_F(TipsModelTest, ButtonsAndNextTipFollowTheCurrentTip) {
  TipsModel model;
  model.LoadTips(WriteFile(FiveTips()));
  model.ShowTip();
  EXPECT_FALSE(model.CurrentView().previous_enabled);
  EXPECT_TRUE(model.CurrentView().next_enabled);
  EXPECT_EQ(model.next_tip(), "1");  // tip 1 shows at every start until the user moves on
  model.Next();
  EXPECT_EQ(model.current(), 2);
  EXPECT_EQ(model.next_tip(), "3");
  // Numbers outside the list move to its nearer end: of five tips, 99 selects 5 and, further down,
  // -4 selects 1.
  model.SetCurrentFromText("99");
  EXPECT_EQ(model.current(), 5);
  EXPECT_FALSE(model.CurrentView().next_enabled);
  EXPECT_TRUE(model.CurrentView().previous_enabled);
  // After the last tip the next start gets tip 2, neither 6 nor 1.
  EXPECT_EQ(model.next_tip(), "2");
  model.SetCurrentFromText("-4");
  EXPECT_EQ(model.current(), 1);
}

TEST_F(TipsModelTest, MissingFileShowsErrorEntry) {
  TipsModel model;
  model.LoadTips("/nonexistent/Tips_ENU.txt");
  model.ShowTip();
  const TipsModel::View view = model.CurrentView();
  EXPECT_EQ(view.number, 0);
  EXPECT_EQ(view.caption, "Error!");
  EXPECT_EQ(view.text, "Hintboard texts '/nonexistent/Tips_ENU.txt' not found.");
  EXPECT_FALSE(view.previous_enabled);
  EXPECT_FALSE(view.next_enabled);
  // With no tips loaded the next start is still given a usable number, the same 2 as after the
  // last tip.
  EXPECT_EQ(model.next_tip(), "2");
}

TEST(NearestWholeNumberTest, RoundsHalfToEven) {
  struct Row { const char* text; int value; };
  // Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. Text that is no
  // number and "nan" give 0, and a value beyond int stops at its maximum.
  const Row rows[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"7", 7}, {" 4.6", 5},
                      {"abc", 0}, {"", 0}, {"1e300", 2147483647}, {"nan", 0}};
  for (const Row& row : rows) EXPECT_EQ(NearestWholeNumber(row.text), row.value) << row.text;
}

TEST(TipsModelStartupTest, CheckBoxFollowsStartupSetting) {
  TipsModel model("N");
  EXPECT_FALSE(model.CurrentView().show_at_start);
  model.SetShowAtStart(true);
  EXPECT_EQ(model.startup(), "Y");
  EXPECT_TRUE(model.CurrentView().show_at_start);
}

// What is no tips file shows the error entry with its reason, at once.
TEST_F(TipsModelTest, RefusesWhatNoTipsFileIs) {
  struct Row {
    std::string what;
    std::string path;
    std::string reason;
  };
  const std::string fifo = UniqueTempPath("tips_model_fifo");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here; the model
  // has to look at the file type first or this test would hang.
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // Written through WriteFile so that TearDown removes it; the other two paths are removed at the
  // end of the test.
  const std::string huge = WriteFile(std::string(2u << 20, 'x'));
  const std::string long_tip_path = UniqueTempPath("tips_model_long.txt");
  // The file is only 100,009 bytes, but each bar stands for a line break, so the tip would have
  // 100,001 lines. It is refused for the tip's length, not for the file's size.
  std::ofstream(long_tip_path, std::ios::binary) << "Caption\n" << std::string(100000, '|') << "\n";
  const Row rows[] = {
      {"a FIFO", fifo, "not a regular file"},
      {"a device", "/dev/zero", "not a regular file"},
      {"a file of 2 MiB", huge, "too large"},
      {"a tip of 100,000 bars", long_tip_path, "too long"},
  };
  for (const Row& row : rows) {
    TipsModel model;
    model.LoadTips(row.path);
    EXPECT_EQ(model.tip_count(), 0) << row.what;
    const TipsModel::View view = model.CurrentView();
    EXPECT_EQ(view.caption, "Error!") << row.what;
    EXPECT_NE(view.text.find(row.reason), std::string::npos) << row.what << ": " << view.text;
  }
  std::remove(fifo.c_str());
  std::remove(long_tip_path.c_str());
}

}  // namespace
}  // namespace mv
