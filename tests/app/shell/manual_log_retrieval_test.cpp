/*
 * Runs the retrieval logic against real files in a temporary folder, with lambdas and a scripted
 * prompter standing in for the rest of the program. Fill reads the manual log for 0 or the
 * activity logs for 1 and builds the action list; Ok then takes one flag per listed range and an
 * index into those actions. So Fill has to come before Ok, and captions_ has to be set before
 * Fill. Export and view calls land in calls_ as text, which lets one comparison check order and
 * arguments.
 */
#include "app/shell/manual_log_retrieval.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ManualLogRetrievalTest : public ::testing::Test {
 protected:
  ManualLogRetrievalTest() {
    services_.manual_log_path = dir_ + "/manual.log";
    services_.activity_pattern = dir_ + "/archive_????????.log";
    services_.prompter = &prompter_;
    services_.product_name = "Tessavo 7400";
    services_.group_name = [](int16_t number) { return number == 1 ? "Bridge" : ""; };
    services_.export_data = [this](int64_t start, int64_t end, bool use_list,
                                   const std::vector<int32_t>& ids, const std::string& name) {
      calls_.push_back("export " + std::to_string(start) + "-" + std::to_string(end) +
                       (use_list ? " list " : " all ") + std::to_string(ids.size()) + " " + name);
    };
    services_.graphics_captions = [this] { return captions_; };
    services_.set_time_range = [this](size_t view, int64_t start, int64_t end,
                                      const std::string& name, const std::vector<int32_t>& ids) {
      calls_.push_back("view" + std::to_string(view) + " " + std::to_string(start) + "-" +
                       std::to_string(end) + " " + std::to_string(ids.size()) + " " + name);
    };
    // Times are scaled by 10000 on reading, so 300 to 400 becomes 3000000 to 4000000. A leading 1
    // opens a range, a leading 0 closes and names it, and a leading 2 lists channel ids.
    std::ofstream(services_.manual_log_path)
        << "1 -1 100 Start\n2 -1 9000041 9000042\n0 -1 200 A\n1 -1 300 Start\n0 -1 400 B\n";
  }

  ScopedTempDir temp_dir_{"rm"};
  // Must follow temp_dir_, because members are initialised in declaration order and this one reads
  // its path.
  const std::string dir_ = temp_dir_.path();
  ScriptedPrompter prompter_;
  RetrievalServices services_;
  std::vector<std::string> captions_;
  std::vector<std::string> calls_;
};

TEST_F(ManualLogRetrievalTest, ActionsNameEveryGraphicsView) {
  ManualLogRetrieval logic(services_);
  logic.Fill(0);
  EXPECT_EQ((std::vector<std::string>{"Archive extraction", "Remove time range(s) from this list"}),
            logic.actions());
  // The second Fill asks for the captions again and adds one action per view, last view first, so
  // index 2 is 'Force'.
  captions_ = {"Strain", "Force"};
  logic.Fill(0);
  ASSERT_EQ(4u, logic.actions().size());
  EXPECT_EQ("Set time range in 'Force'", logic.actions()[2]);
  EXPECT_EQ(2u, logic.ItemTexts().size());
  EXPECT_FALSE(ManualLogRetrieval::OkEnabled(-1, 0));
  EXPECT_TRUE(ManualLogRetrieval::OkEnabled(0, 0));
}

TEST_F(ManualLogRetrievalTest, OkMergesTheSelectionForTheChosenAction) {
  captions_ = {"Strain", "Force"};
  ManualLogRetrieval logic(services_);
  logic.Fill(0);
  EXPECT_EQ(ManualLogRetrieval::Outcome::kClose, logic.Ok({false, true}, 0));
  // Both ranges merge into one call with the first start, the last end, the first name and two
  // ids. Action 2 reaches view 1 because the views are listed in reverse.
  EXPECT_EQ(ManualLogRetrieval::Outcome::kClose, logic.Ok({true, true}, 2));
  // Nothing selected: start and end 0, no name, no channels.
  EXPECT_EQ(ManualLogRetrieval::Outcome::kClose, logic.Ok({false, false}, 0));
  EXPECT_EQ((std::vector<std::string>{"export 3000000-4000000 list 2 B",
                                      "view1 1000000-4000000 2 A", "export 0-0 all 0 "}),
            calls_);
}

TEST_F(ManualLogRetrievalTest, RemovalAsksThenRewritesTheFile) {
  ManualLogRetrieval logic(services_);
  logic.Fill(0);
  // Each removal uses up one answer: No keeps both ranges, the first Yes removes A, the second
  // removes B and leaves the file empty.
  prompter_.answers = {Answer::kNo, Answer::kYes, Answer::kYes};
  EXPECT_EQ(ManualLogRetrieval::Outcome::kStayOpen, logic.Ok({true, false}, 1));
  EXPECT_EQ(2u, logic.ranges().size());
  EXPECT_EQ(ManualLogRetrieval::Outcome::kStayOpen, logic.Ok({true, false}, 1));
  ASSERT_EQ(1u, logic.ranges().size());
  EXPECT_EQ("B", logic.ranges()[0].name);
  EXPECT_EQ(ManualLogRetrieval::Outcome::kStayOpen, logic.Ok({true}, 1));
  EXPECT_TRUE(logic.ranges().empty());
  EXPECT_EQ("", ReadAll(services_.manual_log_path));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ManualLogRetrievalTest, ActivityLogRangesNeverRewriteTheManualLog) {
  // Column two is 1 for a start and 0 for an end. Column three is a zero-based group, so 0 asks
  // for name 1 and gets Bridge, while 4 has an empty name and falls back to Group 5.
  std::ofstream(dir_ + "/archive_20261201.log") << "100\t1\t0\t2\tx\n200\t0\t0\t2\tx\n"
                                                   "300\t1\t4\t2\tx\n400\t0\t4\t2\tx\n";
  const std::string before = ReadAll(services_.manual_log_path);
  ManualLogRetrieval logic(services_);
  logic.Fill(1);
  ASSERT_EQ(2u, logic.ranges().size());
  EXPECT_EQ("Bridge", logic.ranges()[0].name);
  EXPECT_EQ("Group 5", logic.ranges()[1].name);
  EXPECT_EQ(ManualLogRetrieval::Outcome::kStayOpen, logic.Ok({true, false}, 1));
  EXPECT_EQ(before, ReadAll(services_.manual_log_path));
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_EQ(ManualLogRetrieval::Outcome::kClose, logic.Ok({true, true}, 0));
  EXPECT_EQ("export 1000000-4000000 all 0 Bridge", calls_.back());
}

TEST_F(ManualLogRetrievalTest, UnreadableFilesAreReportedUnlessAutomated) {
  // A folder where the file should be cannot be read.
  std::filesystem::remove(services_.manual_log_path);
  ASSERT_TRUE(std::filesystem::create_directory(services_.manual_log_path));
  ManualLogRetrieval logic(services_);
  prompter_.answers = {Answer::kOk};
  logic.Fill(0);
  EXPECT_TRUE(logic.ranges().empty());
  // A failed read also leaves no actions, whereas the empty activity list below still offers both
  // standard ones.
  EXPECT_TRUE(logic.actions().empty());
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("No manual logging data is currently available for retrieval!", prompter_.asked[0].text);

  // No activity log at all: an empty list, no message.
  logic.Fill(1);
  EXPECT_TRUE(logic.ranges().empty());
  EXPECT_EQ(2u, logic.actions().size());

  std::filesystem::remove(services_.manual_log_path);
  services_.embedded = true;
  ManualLogRetrieval automated(services_);
  automated.Fill(0);
  EXPECT_EQ(1u, prompter_.asked.size());
  EXPECT_TRUE(automated.actions().empty());
}

}  // namespace
}  // namespace mv
