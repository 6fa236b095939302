// The text forms of log rules and groups that the log-rules dialog edits,
// and the extractor's clean-up of archives.
#include "controls/logging/log_rule_text.h"

#include <gtest/gtest.h>

#include "controls/logging/vx_extractor.h"

namespace mv {
namespace {

// Durations are held in units of 100 ns, so "1.5" becomes 15'000'000 and seven decimals are the
// finest step: ".0000001" is 1, one more zero is refused. An empty text counts as 0. The last case
// would need about 10^21 units, more than the 9.2 * 10^18 an int64_t can hold.
TEST(LogRuleTextTest, DurationsReadAndPrintAsSeconds) {
  struct Case {
    const char* text;
    bool ok;
    int64_t units;
  };
  for (const Case& c : std::initializer_list<Case>{{"", true, 0},
                                                   {" 2 ", true, 20'000'000},
                                                   {"1.5", true, 15'000'000},
                                                   {".0000001", true, 1},
                                                   {"0.00000001", false, 0},
                                                   {"-1", false, 0},
                                                   {"1e3", false, 0},
                                                   {".", false, 0},
                                                   {"1.2.3", false, 0},
                                                   {"99999999999999", false, 0}}) {
    SCOPED_TRACE(c.text);
    // A start value that no case expects, so the 0 for an empty text must have been written by the
    // parser.
    int64_t units = -7;
    EXPECT_EQ(c.ok, ParseDuration(c.text, &units));
    if (c.ok) {
      EXPECT_EQ(c.units, units);
    }
  }
  // Trailing zeros and a needless decimal point are dropped: 36'000'000'000 units print as 3600.
  EXPECT_EQ("1.5", DurationText(15'000'000));
  EXPECT_EQ("0.0000001", DurationText(1));
  EXPECT_EQ("3600", DurationText(36'000'000'000));
}

TEST(LogRuleTextTest, ChannelListsTakeDecimalAndHexIdentifiers) {
  // The old entry must be gone afterwards: the parser replaces the list and does not append to it.
  std::vector<int32_t> ids{9};
  ASSERT_TRUE(ParseIdList("167772161, 0xA8000001  3", &ids));
  EXPECT_EQ((std::vector<int32_t>{167772161, static_cast<int32_t>(0xA8000001u), 3}), ids);
  // The unsigned form of a negative identifier reads as that identifier.
  ASSERT_TRUE(ParseIdList("2818572289", &ids));
  // 2818572289 is 0xA8000001, which is 2818572289 - 4294967296 = -1476395007 as a signed 32-bit
  // number.
  EXPECT_EQ(static_cast<int32_t>(0xA8000001u), ids[0]);
  // A stray letter, a prefix without digits, 2^32 as the first number too large for 32 bits, and a
  // separator that is not accepted. The list keeps its old entry each time.
  for (const char* bad : {"12x", "0x", "4294967296", "1;2"}) {
    ids = {5};
    EXPECT_FALSE(ParseIdList(bad, &ids)) << bad;
    EXPECT_EQ(std::vector<int32_t>{5}, ids) << bad;
  }
  EXPECT_EQ("1, -2", IdListText({1, -2}));
}

// Definitions are turned into rows of text and read back, then single cells are spoilt to see
// which row the message names.
TEST(LogRuleTextTest, RowsRoundTripAndAWrongCellIsNamed) {
  LogRuleDefinition trip_rule;
  trip_rule.name = "Over";
  // The one-value flag shares the type field with the type number; the row shows it apart as
  // one_value, and reading puts both together again.
  trip_rule.type = 3 | kOneValueRule;
  trip_rule.trip_channels = {167772161, 167772162};
  trip_rule.trip_numbers = {0, 3};
  trip_rule.activation_duration = 50'000'000;
  trip_rule.activation_start = 1234;
  LogRuleDefinition periodic;
  periodic.name = "Every minute";
  periodic.type = 5;
  periodic.activation_interval = 600'000'000;
  const std::vector<LogRuleDefinition> rules{trip_rule, periodic};
  const std::vector<LogGroupDefinition> groups{{"Bridge", {167772161, 5}, {1, 0}}};

  std::vector<LogRuleRow> rule_rows = RuleRows(rules);
  std::vector<LogGroupRow> group_rows = GroupRows(groups);
  // Channels and trip numbers are two parallel lists in the definition; the text joins them by
  // position as channel/number.
  EXPECT_EQ("167772161/0, 167772162/3", rule_rows[0].trips);
  EXPECT_TRUE(rule_rows[0].one_value);
  // The text counts rules from 1, the definition from 0, so {1, 0} is shown as "2, 1".
  EXPECT_EQ("2, 1", group_rows[0].rules);
  std::vector<LogRuleDefinition> read_rules;
  std::vector<LogGroupDefinition> read_groups;
  std::string error;
  ASSERT_TRUE(ReadRows(rule_rows, group_rows, &read_rules, &read_groups, &error)) << error;
  ASSERT_EQ(2u, read_rules.size());
  EXPECT_EQ(trip_rule.type, read_rules[0].type);
  EXPECT_EQ(trip_rule.trip_channels, read_rules[0].trip_channels);
  EXPECT_EQ(trip_rule.trip_numbers, read_rules[0].trip_numbers);
  EXPECT_EQ(trip_rule.activation_duration, read_rules[0].activation_duration);
  EXPECT_EQ(1234, read_rules[0].activation_start);  // kept though not shown
  EXPECT_EQ(periodic.activation_interval, read_rules[1].activation_interval);
  EXPECT_EQ(groups[0].channels, read_groups[0].channels);
  EXPECT_EQ(groups[0].rules, read_groups[0].rules);

  // Each wrong cell is refused with its row, and nothing is read.
  struct Broken {
    std::function<void(std::vector<LogRuleRow>&, std::vector<LogGroupRow>&)> spoil;
    const char* error;
  };
  // Trip number 3 passed above but 4 does not, and a trip without a number is refused too. Group
  // rule "3" fails because there are only two rules.
  const std::vector<Broken> broken{
      {[](auto& r, auto&) { r[0].trips = "167772161/4"; }, "Rule 1: trips"},
      {[](auto& r, auto&) { r[0].trips = "167772161"; }, "Rule 1: trips"},
      {[](auto& r, auto&) { r[1].interval = ""; }, "Rule 2: a periodic rule needs an interval"},
      {[](auto& r, auto&) { r[1].min_pause = "-3"; }, "Rule 2: times"},
      {[](auto& r, auto&) { r[1].type = 7; }, "Rule 2: unknown type"},
      {[](auto&, auto& g) { g[0].rules = "3"; }, "Group 1: rules"},
      {[](auto&, auto& g) { g[0].channels = "Bridge_1"; }, "Group 1: channels"}};
  for (const Broken& b : broken) {
    // Works on fresh copies, so each case has just one wrong cell.
    std::vector<LogRuleRow> r = rule_rows;
    std::vector<LogGroupRow> g = group_rows;
    b.spoil(r, g);
    // Starts with one entry so that a change would show: a cleared list would have none, and the
    // two rules read would make it two or more.
    std::vector<LogRuleDefinition> out_rules{LogRuleDefinition{}};
    std::vector<LogGroupDefinition> out_groups;
    EXPECT_FALSE(ReadRows(r, g, &out_rules, &out_groups, &error)) << b.error;
    // Position 0 means that the message starts with the kind and number of the row.
    EXPECT_EQ(0u, error.find(b.error)) << error;
    EXPECT_EQ(1u, out_rules.size());
  }
  // A name cannot carry a line break into the server's rule list.
  rule_rows[0].name = "Over\r\nlimit";
  ASSERT_TRUE(ReadRows(rule_rows, group_rows, &read_rules, &read_groups, &error));
  // The carriage return and the line feed each become a blank, hence two of them.
  EXPECT_EQ("Over  limit", read_rules[0].name);
}

// Keeps the arguments of the last call, even when it answers with a failure, so the tests can tell
// whether the server was asked to clean.
class FakeCleaner final : public ArchiveCleaner {
 public:
  HRESULT CleanArchives(const std::vector<int32_t>& ids, int64_t from, int64_t to) override {
    channels = ids;
    start = from;
    stop = to;
    return answer;
  }
  HRESULT GetChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    *ids = known;
    return S_OK;
  }
  std::vector<int32_t> known{7, 8, 9};
  std::vector<int32_t> channels;
  int64_t start = 0;
  int64_t stop = 0;
  HRESULT answer = S_OK;
};

TEST(VXExtractorTest, CleansTheListedChannelsTheServerKnowsOverItsRange) {
  VXExtractor extractor;
  CleanReport report;
  extractor.SetTimeRange(100, 200);
  // The channel list is checked before the server: both are absent here, and the answer is the one
  // for the missing channels.
  EXPECT_EQ(E_INVALIDARG, extractor.CleanArchives(&report));  // no channels
  extractor.SetChannelList({7, 5, 8});
  EXPECT_EQ(E_FAIL, extractor.CleanArchives(&report));  // no server
  FakeCleaner cleaner;
  extractor.SetArchiveCleaner(&cleaner);
  ASSERT_EQ(S_OK, extractor.CleanArchives(&report));
  EXPECT_EQ((std::vector<int32_t>{7, 8}), cleaner.channels);
  EXPECT_EQ((std::vector<int32_t>{7, 8}), report.cleaned);
  EXPECT_EQ((std::vector<int32_t>{5}), report.unknown);
  EXPECT_EQ(100, cleaner.start);
  EXPECT_EQ(200, cleaner.stop);

  // None known: the server is not asked to clean.
  cleaner.channels.clear();
  extractor.SetChannelList({5});
  // Having nothing to clean counts as success; only the report tells that 5 was unknown.
  ASSERT_EQ(S_OK, extractor.CleanArchives(&report));
  EXPECT_TRUE(report.cleaned.empty());
  EXPECT_TRUE(cleaner.channels.empty());
  // A refusal reports nothing as cleaned.
  extractor.SetChannelList({9});
  cleaner.answer = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, extractor.CleanArchives(&report));
  EXPECT_TRUE(report.cleaned.empty());
  extractor.SetTimeRange(300, 200);
  cleaner.channels.clear();
  // The server would still answer E_ACCESSDENIED for channel 9, so E_INVALIDARG shows that the
  // reversed range is refused before it is asked.
  EXPECT_EQ(E_INVALIDARG, extractor.CleanArchives(&report));
  EXPECT_TRUE(cleaner.channels.empty());
}

}  // namespace
}  // namespace mv
