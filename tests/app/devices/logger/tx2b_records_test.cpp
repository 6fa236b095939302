/*
 * Checks that a bridge-amplifier channel survives being written out and read back, both as a
 * property-bag record and as key-value text. The round trips push non-default settings into a
 * source channel, store it, load the result into a target on another logger and compare the two
 * through SettingsOf, which itself relies on StoreProperties. Other tests feed sparse, damaged,
 * foreign or oversized input and look at the missing-key count, host_.messages and the calls
 * logged by the control. That log runs on through a test, so it is drained with TakeCalls just
 * before the step being checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx2b_settings_keys.h"
#include "card_channel_fixture.h"
#include "common/key_value.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing {
namespace {

// The bridge-amplifier channel's "Channel" record and ".tvsch" text.
class Tx2bRecordsTest : public CardChannelFixture {
 protected:
  // The target sits on a kCardTX4B card of a second logger, so a round trip also crosses loggers.
  // A cast gives null if the channel has another class, and the fatal asserts then keep the test
  // body from running at all.
  void SetUp() override {
    CardChannelFixture::SetUp();
    logger_ = Vantrel();
    source_ = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger_, 1, 1));
    auto korvin = AddLogger(4);
    korvin->PutCard(1, kCardTX4B);
    target_ = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(korvin, 1, 3));
    ASSERT_NE(nullptr, source_);
    ASSERT_NE(nullptr, target_);
  }

  // Moves every setting of the source away from its default.
  void ChangeSource() {
    // The two lists are paired by position: id 400 gets 350, id 900 gets 16. A new entry has to go
    // into both at the same place, since the count passed below comes from ids alone.
    const std::vector<int32_t> ids{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100,
                                   1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000,
                                   2100, 2200, 2300, 2301};
    const std::vector<float> values{2.5f, 1, 1, 350, 3, 2, 1, 500, 16, 0.002f, 2.1f, 1.3f,
                                    1, 70000, 1, 0.0025f, 5, 0, 0.125f, 0.5f, 12, 0.5f, 2, 7};
    // A fatal assert in a helper leaves just the helper, so after a failure here the calling test
    // still goes on, with a source that is only partly changed.
    ASSERT_EQ(S_OK, source_->WriteParameters(static_cast<int32_t>(ids.size()), ids, values));
    ASSERT_EQ(S_OK, Put(source_->control(), 11, Variant("kN")));
    ASSERT_EQ(S_OK, Put(source_->control(), 32, Variant(123.5f)));
    ASSERT_EQ(S_OK, Put(source_->control(), 6, Variant(0.75f)));
    source_->SetName("Amp_A");
    source_->SetDescription("left bridge");
    source_->PutScanInterval(250);
  }

  // The card settings of `channel` by key, as its record has them.
  static std::map<std::string, Variant> SettingsOf(clsTX2BChannel& channel) {
    PropertyBag bag;
    EXPECT_EQ(S_OK, channel.StoreProperties(&bag));
    std::map<std::string, Variant> settings;
    for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
      // A key left out because it is at its default reads back as that default. The map therefore
      // has an entry for each key, and two channels compare equal by value, whichever keys their
      // records happened to write.
      settings[key.key] = bag.ReadProperty(key.key, DefaultOf(key));
    }
    return settings;
  }

  std::shared_ptr<TestLogger> logger_;
  std::shared_ptr<clsTX2BChannel> source_;
  // Untouched until a test loads into it, so it also serves as the reference for a card at its
  // defaults.
  std::shared_ptr<clsTX2BChannel> target_;
};

TEST_F(Tx2bRecordsTest, ChannelRecordRoundTripsEverySetting) {
  ChangeSource();
  PropertyBag bag;
  ASSERT_EQ(S_OK, source_->StoreProperties(&bag));
  const std::vector<std::string> names = bag.Names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ("Description", names[0]);
  EXPECT_EQ("ScanInterval", names[1]);
  EXPECT_EQ("Name", names[2]);
  EXPECT_EQ(Variant("Amp_A"), bag.ReadProperty("Name"));
  // The sensor unit is always written: its default is a text.
  EXPECT_EQ(Variant(int16_t{16}), bag.ReadProperty("SensorUnit"));

  ASSERT_EQ(S_OK, target_->LoadProperties(bag));
  EXPECT_EQ("Amp_A", target_->Name());
  EXPECT_EQ("left bridge", target_->Description());
  EXPECT_EQ(250, target_->ScanInterval());
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));
}

TEST_F(Tx2bRecordsTest, DefaultsAreLeftOutAndAMissingKeyMeansItsDefault) {
  PropertyBag fresh;
  ASSERT_EQ(S_OK, target_->StoreProperties(&fresh));
  // Keys at their default are left out; the name is always written, and so
  // is the sensor unit, whose default is a text.
  EXPECT_TRUE(fresh.Contains("Name"));
  EXPECT_TRUE(fresh.Contains("SensorUnit"));
  EXPECT_FALSE(fresh.Contains("BridgeSupply"));
  EXPECT_FALSE(fresh.Contains("RangeUnit"));

  ChangeSource();
  // With a single key in the bag, a load that skipped absent keys would leave the values of
  // ChangeSource in place. Instead the bridge supply has to go from 2.5 back to 4.5 and the sensor
  // unit from 16 back to 14.
  PropertyBag empty;
  ASSERT_EQ(S_OK, empty.WriteProperty("Description", Variant("only")));
  ASSERT_EQ(S_OK, source_->LoadProperties(empty));
  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  ASSERT_EQ(28, source_->GetParameters(&ids, &values, &texts));
  EXPECT_FLOAT_EQ(4.5f, values[0]);      // bridge supply
  EXPECT_FLOAT_EQ(120.0f, values[3]);    // bridge load
  EXPECT_FLOAT_EQ(10000.0f, values[7]);  // sensor range
  EXPECT_FLOAT_EQ(14.0f, values[8]);     // sensor unit
  EXPECT_FLOAT_EQ(200000.0f, values[13]);
  EXPECT_FLOAT_EQ(1.0f, values[17]);  // balance in use
  EXPECT_EQ("-", texts[25]);          // range unit
  EXPECT_EQ(1000, source_->ScanInterval());
  // A name the record leaves empty keeps the card's.
  EXPECT_EQ("Amp_A", source_->Name());
}

TEST_F(Tx2bRecordsTest, CardDefaultNameIsStoredEmpty) {
  struct Row {
    const char* name;
    const char* stored;
  };
  // A name counts as the card's own only with three numbers, as in TX_Amp_3.0.1, and is then
  // stored empty. With one number, or two as in 12.1, it is kept as a chosen name. The match is
  // case-sensitive, so tx_Amp_3.0.1 is kept too.
  for (const Row& row : {Row{"", ""}, Row{"TX_Amp_1", "TX_Amp_1"}, Row{"TX_Amp_12.1", "TX_Amp_12.1"},
                         Row{"TX_Amp_3.0.1", ""}, Row{"tx_Amp_3.0.1", "tx_Amp_3.0.1"}}) {
    ASSERT_EQ(S_OK, Put(source_->control(), tx2b::kName, Variant(row.name)));
    PropertyBag bag;
    ASSERT_EQ(S_OK, source_->StoreProperties(&bag));
    EXPECT_EQ(Variant(row.stored), bag.ReadProperty("Name")) << row.name;
    std::string text;
    source_->SaveSettingsToFileNum(&text);
    std::string in_file;
    ASSERT_TRUE(ReadKeyValue(PrepareKeyValueText(text), "Name", &in_file, "?"));
    EXPECT_EQ(row.stored, in_file);
  }
}

TEST_F(Tx2bRecordsTest, RecordValueOfTheWrongTypeFailsTheLoadAndEndsTheBatch) {
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("BridgeLoad", Variant(350.0f)));
  ASSERT_EQ(S_OK, bag.WriteProperty("Polarity", Variant("inverted")));
  TakeCalls();
  EXPECT_EQ(DISP_E_TYPEMISMATCH, source_->LoadProperties(bag));
  const std::vector<std::string> calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  // Call 45 opens the batch of writes and 46 closes it. The closing call has to follow even when a
  // value in between fails, or the card would be left inside an open batch.
  EXPECT_EQ("45", calls.front());
  EXPECT_EQ("46", calls.back());
  // A value out of the card's range is refused by the card.
  PropertyBag out_of_range;
  // The type is right this time and the value is not, so the error comes from the card; the test
  // asks for a failure, not for one particular code.
  ASSERT_EQ(S_OK, out_of_range.WriteProperty("TripActTime", Variant(int16_t{99})));
  EXPECT_TRUE(FAILED(source_->LoadProperties(out_of_range)));
  EXPECT_EQ("46", TakeCalls().back());
}

TEST_F(Tx2bRecordsTest, SettingsTextRoundTripsWithNothingMissing) {
  ChangeSource();
  std::string text;
  source_->SaveSettingsToFileNum(&text);
  EXPECT_EQ(0u, text.find("Type = \"TX2B\"\r\nDescription = \"left bridge\"\r\nScanInterval = 250\r\n"
                          "Name = \"Amp_A\"\r\nBridgeSupply = 2.5\r\n"));
  EXPECT_NE(std::string::npos, text.find("Range = .0025\r\n"));
  EXPECT_NE(std::string::npos, text.find("RangeUnit = \"kN\"\r\n"));
  int32_t missing = -1;
  target_->LoadSettingsFromString(PrepareKeyValueText(text), &missing);
  EXPECT_EQ(0, missing);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ("Amp_A", target_->Name());
  EXPECT_EQ(250, target_->ScanInterval());
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));
}

TEST_F(Tx2bRecordsTest, TypeOnlyTextAppliesEveryDefaultAndCountsThirtyOneMissing) {
  ChangeSource();
  int32_t missing = -1;
  // The type line alone is enough for the text to be accepted, so the load goes on and resets the
  // source setting by setting. One message covers all the absent keys.
  source_->LoadSettingsFromString(PrepareKeyValueText("Type = \"TX2B\""), &missing);
  EXPECT_EQ(31, missing);
  EXPECT_EQ((std::vector<std::string>{
                "One or more parameters could not be retrieved from this file. Using default "
                "settings where necessary!"}),
            host_.messages);
  EXPECT_EQ(SettingsOf(*target_), SettingsOf(*source_));
  EXPECT_EQ("", source_->Description());
}

TEST_F(Tx2bRecordsTest, TextOfAnotherFamilyIsRefusedWithoutTouchingTheCard) {
  ChangeSource();
  const auto before = SettingsOf(*source_);
  TakeCalls();
  int32_t missing = -1;
  // The type decides before the settings are used: BridgeSupply = 1 would be a usable line, yet it
  // is not applied. A refusal counts as one missing key, not as one for each absent key.
  source_->LoadSettingsFromString(PrepareKeyValueText("Type = \"TX4V\"\r\nBridgeSupply = 1"),
                                  &missing);
  EXPECT_EQ(1, missing);
  EXPECT_EQ((std::vector<std::string>{"No suitable data available in the file!"}), host_.messages);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(before, SettingsOf(*source_));
  // Not shown for an automation client.
  Program().embedded = true;
  source_->LoadSettingsFromString(PrepareKeyValueText(""), &missing);
  EXPECT_EQ(1u, host_.messages.size());
}

TEST_F(Tx2bRecordsTest, UnusableValuesCountAsMissingAndTakeTheirDefault) {
  std::string text;
  source_->SaveSettingsToFileNum(&text);
  const auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  };
  replace("Polarity = 0", "Polarity = 7");           // the card has 0..1
  replace("SignalMode = 0", "SignalMode = 99999");   // beyond 16 bits
  replace("BridgeSupply = 4.5", "BridgeSupply = 9"); // above 5 V
  replace("SensorUnit = 14", "SensorUnit = \"bar\"");
  // Moved off its default after the text was saved, so finding 0 again shows that the load wrote
  // the default and did not just leave the property alone.
  ASSERT_EQ(S_OK, Put(source_->control(), 2, Variant(int16_t{1})));
  int32_t missing = -1;
  source_->LoadSettingsFromString(PrepareKeyValueText(text), &missing);
  EXPECT_EQ(4, missing);
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ(Variant(int16_t{0}), Get(source_->control(), 2));
  EXPECT_EQ(Variant(4.5f), Get(source_->control(), 1));
  EXPECT_EQ(Variant(int16_t{14}), Get(source_->control(), 19));
}

TEST_F(Tx2bRecordsTest, TruncatedSettingsTextAppliesWhatItHoldsAndCountsTheRest) {
  ChangeSource();
  std::string text;
  source_->SaveSettingsToFileNum(&text);
  Program().embedded = true;
  int32_t previous = 31;
  // The type line with its line end takes 15 characters, so the shortest cut, 16, already holds it
  // whole. A cut inside that line could be refused as foreign text, which counts 1 and would upset
  // the comparison with the previous count.
  for (size_t length = 16; length < text.size(); length += 7) {
    int32_t missing = -1;
    target_->LoadSettingsFromString(PrepareKeyValueText(text.substr(0, length)), &missing);
    // A cut line is a missing or shortened key; fewer keys are missing the
    // more of the text there is.
    EXPECT_LE(missing, 31) << length;
    // One extra is allowed because the line being cut may hold a usable value at one length and an
    // unusable one a few characters later.
    EXPECT_LE(missing, previous + 1) << length;
    previous = missing;
  }
  int32_t missing = -1;
  target_->LoadSettingsFromString(PrepareKeyValueText(text), &missing);
  EXPECT_EQ(0, missing);
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));
}

TEST_F(Tx2bRecordsTest, SettingsFilesAboveFourThousandCharactersAreRefused) {
  ScopedTempDir dir("tx2bfile");
  ChangeSource();
  std::string text;
  source_->SaveSettingsToFileNum(&text);
  const auto file_of = [&](size_t size) {
    std::string body = text;
    // Pads to exactly the wanted size: a text of 900 characters gets 3098 spaces and CR LF to
    // reach 4000. The text must be at least two characters shorter than size, or the unsigned
    // subtraction wraps round.
    body += std::string(size - body.size() - 2, ' ') + "\r\n";
    const std::string path = dir.path() + "/" + std::to_string(size) + ".tvsch";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned. Binary mode keeps CR LF at two bytes, which the exact size depends on.
    std::ofstream(path, std::ios::binary) << body;
    return path;
  };
  std::string chosen;
  // Captures chosen by reference, so each later assignment to it picks the file for the next load
  // or save.
  Program().choose_settings_file = [&](bool) { return chosen; };
  chosen = file_of(4001);
  target_->LoadSettingsFromFile();
  EXPECT_EQ((std::vector<std::string>{"No suitable data available in the file!"}), host_.messages);
  EXPECT_NE("Amp_A", target_->Name());
  chosen = file_of(4000);
  target_->LoadSettingsFromFile();
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ("Amp_A", target_->Name());
  // Saving writes the file whole.
  chosen = dir.path() + "/saved.tvsch";
  target_->SaveSettingsToFile();
  std::ifstream saved(chosen, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  std::string expected;
  target_->SaveSettingsToFileNum(&expected);
  EXPECT_EQ(expected, back);
}

TEST_F(Tx2bRecordsTest, CancelledSettingsFileChooserShowsNothingAndSendsNothing) {
  ChangeSource();
  // An empty path is how the chooser reports that the user cancelled.
  Program().choose_settings_file = [](bool) { return std::string(); };
  TakeCalls();
  writes_.clear();
  target_->LoadSettingsFromFile();
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(writes_.empty());
  EXPECT_EQ(std::vector<std::string>{}, TakeCalls());
}

}  // namespace
}  // namespace mv::testing
