// The status-log lines of the server's events.
#include "app/shell/server_events.h"

#include <gtest/gtest.h>

#include <map>

#include "app/shell/data_hub.h"
#include "common/string_table.h"
#include "interfaces/data_share_events.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Gives the log four callbacks: message text by id, channel name by id, a sink for finished lines
// and a counter for group passes. They reach the fixture through this, and log_ is declared last
// so that the members they use are built before it and destroyed after it.
class ServerEventsTest : public ::testing::Test {
 protected:
  ServerEventsTest()
      : log_({[](int id) { return std::string(LoadResString(id).value_or("?")); },
              [this](int32_t id) -> std::optional<std::string> {
                // An id missing from names_ yields no name, which makes the log fall back to '#'
                // and the hex identifier.
                auto found = names_.find(id);
                if (found == names_.end()) return std::nullopt;
                return found->second;
              },
              [this](const std::string& line) { lines_.push_back(line); },
              [this] { ++group_passes_; }}) {}

  std::map<int32_t, std::string> names_{{0x09000001, "Force"}};
  std::vector<std::string> lines_;
  int group_passes_ = 0;
  ServerEventLog log_;
};

// The leftmost "|1" becomes 5 and the second one stays; a text without the placeholder comes back
// unchanged.
TEST(ReplaceFirstTest, OnlyTheFirstPlaceholderIsReplaced) {
  EXPECT_EQ("a 5 b |1", ReplaceFirst("a |1 b |1", "|1", "5"));
  EXPECT_EQ("none", ReplaceFirst("none", "|1", "5"));
}

TEST_F(ServerEventsTest, AlarmsNameTheChannelOrItsHexIdentifier) {
  // 0x0A000012 has no entry in names_, so it is shown in upper-case hex without its leading zero,
  // as '#A000012'. The next call uses the one named channel.
  log_.OnAlarmStatus(1, true, 0x0A000012);
  log_.OnAlarmStatus(1, false, 0x09000001);
  log_.OnAlarmStatus(2, true, 0x09000001);  // not a file error: nothing
  EXPECT_EQ((std::vector<std::string>{"Archiving error (disk full?) on channel '#A000012'",
                                      "Archiving resumed on channel 'Force'"}),
            lines_);
}

TEST_F(ServerEventsTest, LogStatusTextsCountGroupsAndRulesFromOne) {
  struct Case {
    int32_t type, group, rule;
    const char* line;  // nullptr: no line
  };
  // Group and rule arrive counted from 0 and are shown counted from 1, so {32, 2, 4} reads group
  // #3 and rule #5. A rule of -1 means that no rule caused the event, which for types 32 and 0
  // also changes the wording from "group" to "log group". Types 3 and 99 have no text and must
  // write no line.
  const Case cases[] = {
      {32, 0, -1, "Start logging on log group #1"},
      {32, 2, 4, "Start logging on group #3 due to rule #5"},
      {0, 1, -1, "Stop logging on log group #2"},
      {0, 1, 0, "Stop logging on group #2 due to rule #1"},
      {4, -1, -1, "Archiving disabled"},
      {36, -1, -1, "Archiving enabled"},
      {34, 0, -1, "Start logging on group #1 after configuration changes"},
      {2, 0, -1, "Stop logging on group #1 after configuration changes"},
      {37, 1, 2, "Change data reduction on group #2 due to rule #3"},
      {1, 0, -1, "Pause logging on group #1, log time limit reached"},
      {31, 0, -1, "Start logging on group #1 suspended due to log time limit"},
      {33, 0, -1, "Restart logging on group #1 after pause"},
      {3, 0, -1, nullptr},
      {99, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    lines_.clear();
    // The counter is compared with its value before the call because it runs on through all cases.
    // One more pass is expected per event, also for the types that write no line.
    const int passes = group_passes_;
    log_.OnLogStatus(c.type, c.group, c.rule);
    EXPECT_EQ(passes + 1, group_passes_) << "type " << c.type;
    if (c.line == nullptr) {
      EXPECT_TRUE(lines_.empty()) << "type " << c.type;
    } else {
      EXPECT_EQ(std::vector<std::string>{c.line}, lines_) << "type " << c.type;
    }
  }
}

TEST_F(ServerEventsTest, NetworkStatusShowsTheNameAfterTheBar) {
  // The name starts after the first bar and keeps later ones, so "PC7|Bench|2" shows as 'Bench|2';
  // without a bar the whole text is the name. Status 3 and 2 both read as established, 1 as lost.
  log_.OnNetworkStatus("PC7|Bench", 3);
  log_.OnNetworkStatus("PC7|Bench|2", 1);
  log_.OnNetworkStatus("Lab", 2);
  EXPECT_EQ((std::vector<std::string>{"Network connection to 'Bench' established",
                                      "Network connection to 'Bench|2' lost",
                                      "Network connection to 'Lab' established"}),
            lines_);
}

TEST_F(ServerEventsTest, TripEventWritesOneLinePerEntryInOrder) {
  // Each entry holds the channel id, the trip number counted from 0 and whether the trip is
  // activated. The same channel appears twice with another between, so merging or sorting the
  // entries would fail the comparison.
  log_.OnTrips({{0x09000001, 0, true}, {0x0B00000F, 2, false}, {0x09000001, 1, true}});
  EXPECT_EQ((std::vector<std::string>{"Activate trip #1 on channel 'Force'",
                                      "Deactivate trip #3 on channel '#B00000F'",
                                      "Activate trip #2 on channel 'Force'"}),
            lines_);
}

// The sink's trip events reach the status log through the dispatcher: one
// line per entry up to the count, no more than every array holds, and an
// event without its arrays writes nothing.
TEST_F(ServerEventsTest, TheSinksTripEventsReachTheLog) {
  // Builds the event's arguments in their fixed order: count, channel ids, trip numbers, flags and
  // a fifth array of 64-bit zeros as long as the ids. The flags are automation booleans, where -1
  // is true and 0 is false.
  const auto event = [](int32_t count, std::vector<int32_t> ids, std::vector<int16_t> numbers,
                        std::vector<int16_t> flags) {
    return ArgumentList{{Variant(count), false},
                        {Variant(SafeArray::FromVector(VT_I4, ids)), false},
                        {Variant(SafeArray::FromVector(VT_I2, numbers)), false},
                        {Variant(SafeArray::FromVector(VT_BOOL, flags)), false},
                        {Variant(SafeArray::FromVector(VT_I8, std::vector<int64_t>(ids.size()))), false}};
  };
  // Trip numbers 0 and 2 come out as #1 and #3, and the flags -1 and 0 choose between Activate and
  // Deactivate.
  ArgumentList two = event(2, {0x09000001, 0x0B00000F}, {0, 2}, {-1, 0});
  EXPECT_EQ(S_OK, DispatchServerEvent(&log_, kEventNewTripEventDN, two));
  EXPECT_EQ((std::vector<std::string>{"Activate trip #1 on channel 'Force'",
                                      "Deactivate trip #3 on channel '#B00000F'"}),
            lines_);
  // The lines pile up across dispatches, so they are cleared before each new event to compare only
  // what that event wrote.
  lines_.clear();
  // The count says 3, but there are two ids, two flags and only one trip number, so one line is
  // written: number 1 shown as #2.
  ArgumentList short_arrays = event(3, {0x09000001, 0x09000001}, {1}, {-1, -1});
  EXPECT_EQ(S_OK, DispatchServerEvent(&log_, kEventNewTrips, short_arrays));
  EXPECT_EQ((std::vector<std::string>{"Activate trip #2 on channel 'Force'"}), lines_);
  lines_.clear();
  // The second argument is a plain number where the id array belongs, and the later arrays are
  // absent. The call must answer E_INVALIDARG before it writes a line.
  ArgumentList missing = {{Variant(int32_t{1}), false}, {Variant(int32_t{5}), false}};
  EXPECT_EQ(E_INVALIDARG, DispatchServerEvent(&log_, kEventNewTrips, missing));
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace mv
