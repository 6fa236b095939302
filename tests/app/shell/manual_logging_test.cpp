/*
 * Checks starting and stopping a manual log against a fake document and a fake server that share
 * one list of groups. StartManualLog makes sure there is a group, creating a temporary one if the
 * list is empty, then switches the manual rule on, writes the start marker and refreshes.
 * StopManualLog writes the stop marker, switches the rule off and removes the temporary group. The
 * document's journal and the server's switch list are kept apart, so each shows its own order of
 * calls.
 */
#include "app/shell/manual_logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/shell/shell_fakes.h"

namespace mv {
namespace {

// The document's manual-log state and the markers it was asked to write.
class FakeLogDocument : public ManualLogDocument {
 public:
  bool LogStartMarked() const override { return marked; }
  bool ManualLogActive() const override { return active; }
  void SetManualLogActive(bool on) override { active = on; }
  void CreateTemporaryLogGroup(const std::string& name, bool loadstep) override {
    journal.push_back("temp " + name + (loadstep ? " loadstep" : ""));
    // The new group shows up in the server's list unless channels_with_interval is off; the count
    // then stays 0, which is how the tests produce the case of no usable channel.
    if (server_groups != nullptr && channels_with_interval) server_groups->push_back(name);
  }
  void ManualLogStoreStart(const std::string& name, int32_t rule) override {
    // The quotes keep an empty name visible in the journal, as in start '' -1.
    journal.push_back("start '" + name + "' " + std::to_string(rule));
    marked = true;
  }
  void ManualLogStoreStop(int32_t rule) override {
    journal.push_back("stop " + std::to_string(rule));
    marked = false;
  }

  bool marked = false;
  bool active = false;
  bool channels_with_interval = true;
  std::vector<std::string>* server_groups = nullptr;
  std::vector<std::string> journal;
};

class FakeLogServer : public ManualLogServer {
 public:
  void DisableArchiving(bool disable) override { archiving_disabled = disable; }
  int32_t LogGroupCount() override { return static_cast<int32_t>(groups.size()); }
  // Gives back manual_rules for both on and off; 0 stands for a server without a rule that can be
  // started by hand.
  int32_t ActivateManualLogRule(int32_t rule, bool activate) override {
    switches.push_back(std::to_string(rule) + (activate ? " on" : " off"));
    return manual_rules;
  }
  std::string LogGroupName(int16_t group) override { return groups.at(group); }
  void RemoveLogGroup(int16_t group) override { groups.erase(groups.begin() + group); }

  std::vector<std::string> groups;
  int32_t manual_rules = 1;
  bool archiving_disabled = true;
  std::vector<std::string> switches;
};

class ManualLoggingTest : public ::testing::Test {
 protected:
  ManualLoggingTest() {
    document_.server_groups = &server_.groups;
    services_ = ManualLogServices{&document_, &server_, &prompter_, false, "Tessavo 7400",
                                  [](int, const std::string& fallback) { return fallback; },
                                  [this] { ++refreshes_; }, [this] { ++status_updates_; }};
  }

  FakeLogDocument document_;
  FakeLogServer server_;
  ScriptedPrompter prompter_;
  ManualLogServices services_;
  int refreshes_ = 0;
  int status_updates_ = 0;
};

TEST_F(ManualLoggingTest, TwoStartsWriteOneMarkerAndStopRemovesTheTemporaryGroup) {
  StartManualLog(services_, "Run 1", false);
  // The second start finds the log active: it switches the rule on and refreshes again, but adds
  // neither a second group nor a second marker.
  StartManualLog(services_, "Run 2", false);
  EXPECT_FALSE(server_.archiving_disabled);
  EXPECT_TRUE(document_.active);
  EXPECT_EQ((std::vector<std::string>{"temp *TEMP*", "start 'Run 1' -1"}), document_.journal);
  EXPECT_EQ(2, refreshes_);

  StopManualLog(services_);
  EXPECT_FALSE(document_.active);
  EXPECT_EQ("stop -1", document_.journal.back());
  EXPECT_EQ((std::vector<std::string>{"-1 on", "-1 on", "-1 off"}), server_.switches);
  EXPECT_TRUE(server_.groups.empty());
  EXPECT_EQ(1, status_updates_);
}

TEST_F(ManualLoggingTest, OpenMarkerIsClosedByAStartButContinuedByALoadStep) {
  server_.groups = {"Bridge"};
  document_.marked = true;
  // A load step writes its marker while the earlier one is still open, without a stop in between.
  StartManualLog(services_, "", true);
  EXPECT_EQ((std::vector<std::string>{"start '' -1"}), document_.journal);

  document_.journal.clear();
  // The load step left the marker open; with the log set inactive, a plain start closes that
  // marker before writing its own.
  document_.active = false;
  StartManualLog(services_, "", false);
  EXPECT_EQ((std::vector<std::string>{"stop -1", "start '' -1"}), document_.journal);

  // A group of the user's own stays.
  StopManualLog(services_);
  EXPECT_EQ((std::vector<std::string>{"Bridge"}), server_.groups);
}

TEST_F(ManualLoggingTest, NoChannelWithIntervalEndsWithoutEffect) {
  document_.channels_with_interval = false;
  prompter_.answers = {Answer::kOk};
  StartManualLog(services_, "x", false);
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_NE(std::string::npos, prompter_.asked[0].text.find("measurement interval"));
  // The start gives up before the rule is switched, so there is neither a marker nor a refresh.
  EXPECT_TRUE(server_.switches.empty());
  EXPECT_EQ(0, refreshes_);
  EXPECT_FALSE(document_.active);

  services_.embedded = true;  // no message for automation
  StartManualLog(services_, "x", true);
  EXPECT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("temp *TEMP* loadstep", document_.journal.back());
}

TEST_F(ManualLoggingTest, NoManualRuleIsReportedAndStillRefreshes) {
  server_.groups = {"Timed"};
  // A rule count of 0 ends the start after the switch call: one message, no marker, but the
  // refresh still runs.
  server_.manual_rules = 0;
  prompter_.answers = {Answer::kOk};
  StartManualLog(services_, "x", false);
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_NE(std::string::npos, prompter_.asked[0].text.find("started manually"));
  EXPECT_TRUE(document_.journal.empty());
  EXPECT_FALSE(document_.active);
  EXPECT_EQ(1, refreshes_);
}

TEST_F(ManualLoggingTest, NothingWithoutDocumentOrServer) {
  services_.server = nullptr;
  StartManualLog(services_, "x", false);
  StopManualLog(services_);
  EXPECT_TRUE(document_.journal.empty());
  EXPECT_EQ(0, refreshes_);
}

}  // namespace
}  // namespace mv
