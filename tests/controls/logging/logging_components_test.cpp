/*
 * Checks how the log-rules component hands its rules to a server, and how it and the extractor
 * keep their settings in a property bag. A fake server records what it is given and assigns its
 * own rule numbers, which the component has to put into the groups in place of list positions.
 * Settings are stored, loaded into a second component and compared; damaged ones must be refused
 * without touching what the component already holds.
 */
#include <gtest/gtest.h>

#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// The server's log groups and rules as the component defines them.
class FakeRuleServer final : public LogRuleServer {
 public:
  HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) override {
    rules.push_back(rule.name);
    *number = next_rule++;
    return S_OK;
  }
  HRESULT AddLogGroup(const std::string& name, const std::vector<int32_t>& channels,
                      const std::vector<int16_t>& rule_numbers, int32_t* number) override {
    groups.push_back(name);
    group_rules.push_back(rule_numbers);
    group_channels.push_back(channels);
    *number = static_cast<int32_t>(groups.size() - 1);
    return S_OK;
  }
  // The next rule number is not reset, so rules sent again after a removal get new numbers.
  HRESULT RemoveAllLogGroupsAndRules() override {
    rules.clear();
    groups.clear();
    group_rules.clear();
    group_channels.clear();
    return S_OK;
  }
  std::vector<std::string> rules;
  std::vector<std::string> groups;
  std::vector<std::vector<int16_t>> group_rules;
  std::vector<std::vector<int32_t>> group_channels;
  // Starts at 10 so that a server number cannot be confused with a position in the rule list.
  int32_t next_rule = 10;
};

LogRuleDefinition Rule(const std::string& name, int32_t type) {
  LogRuleDefinition rule;
  rule.name = name;
  rule.type = type;
  return rule;
}

TEST(VXLogRulesTest, RulesAndGroupsGoToTheServerWithItsRuleNumbers) {
  FakeRuleServer server;
  VXLogRules component;
  component.SetServer(&server);
  LogRuleDefinition manual = Rule("Manual", 6);
  LogRuleDefinition timed = Rule("Timed", 2);
  timed.activation_interval = 600000000;
  timed.trip_channels = {5};
  timed.trip_numbers = {1};
  ASSERT_EQ(S_OK, component.SetRules({manual, timed}, {{"G", {1, 2}, {1, 0}}}));
  EXPECT_EQ(server.rules, (std::vector<std::string>{"Manual", "Timed"}));
  ASSERT_EQ(server.group_rules.size(), 1u);
  // The group names its rules by position, {1, 0}. The server numbered them 10 and 11 in the order
  // sent, so it must receive {11, 10}.
  EXPECT_EQ(server.group_rules[0], (std::vector<int16_t>{11, 10}));

  // A group naming a rule that does not exist changes nothing.
  EXPECT_EQ(E_INVALIDARG, component.SetRules({manual}, {{"Bad", {1}, {3}}}));
  EXPECT_EQ(component.Rules().size(), 2u);

  PropertyBag bag;
  ASSERT_EQ(S_OK, component.StoreSettings(&bag));
  FakeRuleServer other;
  VXLogRules back;
  back.SetServer(&other);
  // Loading sends the rules on by itself: the second server is filled without a call to SetRules,
  // which is why it is set first.
  ASSERT_EQ(S_OK, back.LoadSettings(bag));
  EXPECT_EQ(other.rules, server.rules);
  EXPECT_EQ(other.group_channels, server.group_channels);
  EXPECT_EQ(back.Rules()[1].activation_interval, 600000000);
  EXPECT_EQ(back.Rules()[1].trip_numbers, std::vector<int16_t>{1});
  PropertyBag again;
  ASSERT_EQ(S_OK, back.StoreSettings(&again));
  // Storing what was loaded must give the same bag, so no property is lost or changed on the way.
  EXPECT_EQ(again.Contents(), bag.Contents());
}

TEST(VXLogRulesTest, DamagedSettingsAreRefusedWhole) {
  VXLogRules component;
  ASSERT_EQ(S_OK, component.SetRules({Rule("Keep", 6)}, {}));
  // Counts that are too large or negative, then values of the wrong kind: an array where a name
  // belongs and a text where a channel list belongs.
  const std::pair<const char*, Variant> damage[] = {
      {"RuleCount", Variant(int32_t{1000000})},
      {"RuleCount", Variant(int32_t{-1})},
      {"Rule0Name", Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{1}))},
      {"Rule0TripChannels", Variant(std::string("x"))},
  };
  for (const auto& [key, value] : damage) {
    PropertyBag bag;
    ASSERT_EQ(S_OK, component.StoreSettings(&bag));
    // Each bag starts as valid settings with one rule; the write that follows damages one key, or
    // replaces this count.
    ASSERT_EQ(S_OK, bag.WriteProperty("RuleCount", Variant(int32_t{1})));
    ASSERT_EQ(S_OK, bag.WriteProperty(key, value));
    EXPECT_EQ(E_INVALIDARG, component.LoadSettings(bag)) << key;
    ASSERT_EQ(component.Rules().size(), 1u);
    EXPECT_EQ(component.Rules()[0].name, "Keep");
  }
}

TEST(VXExtractorTest, SettingsRoundTripAndAWrongListIsRefused) {
  VXExtractor extractor;
  extractor.SetTimeRange(100, 200);
  extractor.SetDataName("run");
  extractor.SetChannelList({7, 8});
  extractor.SetOutputFolder("/data/out");
  int shown = 0;
  // A callback stands in for the window. It gets the extractor itself, so the sum becomes 2, the
  // length of its channel list.
  extractor.SetExtractionDialog([&shown](VXExtractor& e) { shown += e.ChannelList().size(); });
  extractor.ShowExtraction();
  EXPECT_EQ(shown, 2);
  PropertyBag bag;
  ASSERT_EQ(S_OK, extractor.StoreSettings(&bag));
  VXExtractor back;
  ASSERT_EQ(S_OK, back.LoadSettings(bag));
  EXPECT_EQ(back.Start(), 100);
  EXPECT_EQ(back.Stop(), 200);
  EXPECT_EQ(back.DataName(), "run");
  EXPECT_EQ(back.ChannelList(), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(back.OutputFolder(), "/data/out");

  // The list must be stored as an array; a text with the same numbers is refused, and the channels
  // loaded before remain.
  ASSERT_EQ(S_OK, bag.WriteProperty("Channels", Variant(std::string("7,8"))));
  EXPECT_EQ(E_INVALIDARG, back.LoadSettings(bag));
  EXPECT_EQ(back.ChannelList(), (std::vector<int32_t>{7, 8}));
}

}  // namespace
}  // namespace mv
