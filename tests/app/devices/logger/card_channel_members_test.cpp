/*
 * Exercises the members of the amplifier and analog input channels one group at a time. A channel
 * turns such calls into property writes and method calls on its card control; the fixture's
 * recording control notes them in calls_ and writes_ and passes them on to the simulated card.
 * Changes on the card come back when the bus is polled, and the recording host then shows which
 * rows were updated. Tests that compare calls empty the list with TakeCalls first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "app/devices/logger/tx4v_name_tables.h"
#include "card_channel_fixture.h"

namespace mv::testing {
namespace {

// Holds one channel of each kind from the logger at address 3: channel 2 of slot 1 and channel 2
// of slot 3. If the factory made another class for a card, the cast would give null and SetUp
// would stop the test.
class CardChannelMembersTest : public CardChannelFixture {
 protected:
  void SetUp() override {
    CardChannelFixture::SetUp();
    logger_ = Vantrel();
    amplifier_ = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger_, 1, 2));
    analog_ = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger_, 3, 2));
    ASSERT_NE(nullptr, amplifier_);
    ASSERT_NE(nullptr, analog_);
  }
  std::shared_ptr<TestLogger> logger_;
  std::shared_ptr<clsTX2BChannel> amplifier_;
  std::shared_ptr<clsRVCChannel> analog_;
};

TEST_F(CardChannelMembersTest, AmplifierBalanceStandsInForTare) {
  ASSERT_EQ(S_OK, Put(amplifier_->control(), 11, Variant("mV/V")));
  amplifier_->SetBalanceValue(0.25);
  amplifier_->SetBalanceUse(false);
  EXPECT_FLOAT_EQ(0.25f, static_cast<float>(amplifier_->BalanceValue()));
  EXPECT_FALSE(amplifier_->BalanceUse());
  amplifier_->SetBalanceUse(true);
  EXPECT_TRUE(amplifier_->BalanceUse());
  EXPECT_EQ(NoValue, amplifier_->TareValue());
  EXPECT_FALSE(amplifier_->TareUse());
  // The amplifier ignores a tare: after 3 is written it still reads NoValue, while the tare units
  // repeat the balance units.
  amplifier_->SetTareValue(3);
  EXPECT_EQ(NoValue, amplifier_->TareValue());
  EXPECT_EQ("mV/V", amplifier_->BalanceUnits());
  EXPECT_EQ("mV/V", amplifier_->TareUnits());
}

TEST_F(CardChannelMembersTest, AnalogInputTareStandsInForBalance) {
  analog_->SetTareValue(1.5);
  analog_->SetTareUse(true);
  EXPECT_FLOAT_EQ(1.5f, static_cast<float>(analog_->TareValue()));
  EXPECT_TRUE(analog_->TareUse());
  EXPECT_EQ(NoValue, analog_->BalanceValue());
  EXPECT_FALSE(analog_->BalanceUse());
  ASSERT_EQ(S_OK, Put(analog_->control(), 1025, Variant(int16_t{1})));
  EXPECT_EQ("bar", analog_->BalanceUnits());
  EXPECT_EQ("bar", analog_->TareUnits());
  EXPECT_EQ("bar", analog_->Units());
}

TEST_F(CardChannelMembersTest, NamesAreMadeUniqueButAnEmptyNameIsNot) {
  amplifier_->SetName("left bridge");
  EXPECT_EQ("left_bridge", amplifier_->Name());
  // The second channel does not get the name the first already bears.
  analog_->SetName("left bridge");
  EXPECT_EQ("left_bridge2", analog_->Name());
  amplifier_->SetName("");
  EXPECT_EQ(0u, amplifier_->Name().rfind("TX_Amp_", 0));
  TakeCalls();
  analog_->SetName("");
  // writes_ keeps the last value even if the card refuses it, so this shows what the channel
  // passed on, not which name the control then holds.
  EXPECT_EQ(Variant(std::string()), writes_[rvc::kName]);
}

TEST_F(CardChannelMembersTest, DescriptionIsKeptAndToldToTheServer) {
  amplifier_->SetDescription("left");
  analog_->SetDescription("right");
  EXPECT_EQ("left", amplifier_->Description());
  EXPECT_EQ((std::vector<std::string>{std::to_string(amplifier_->id()) + "=left",
                                      std::to_string(analog_->id()) + "=right"}),
            server_.descriptions);
}

TEST_F(CardChannelMembersTest, ChangeAddressPassesTheConnectionButNotTheAddress) {
  TakeCalls();
  amplifier_->ChangeAddress(2, 7, 99);
  // Two properties are written between methods 45 and 46. The 99 is dropped, so C1_1_3 becomes
  // C2_7_3 and keeps its old address 3.
  EXPECT_EQ((std::vector<std::string>{"45", "put 1003", "put 1004", "46"}), TakeCalls());
  EXPECT_EQ("C2_7_3", amplifier_->ConnectString());
  TakeCalls();
  analog_->ChangeAddress(2, 7, 99);
  EXPECT_EQ((std::vector<std::string>{"2006", "put 1009", "put 1010", "2007"}), TakeCalls());
  EXPECT_EQ("C2_7_3", analog_->ConnectString());
  // The logger moves the address itself.
  analog_->SetAddress(9);
  EXPECT_EQ(9, analog_->Address());
}

TEST_F(CardChannelMembersTest, DisplayExponentFollowsMaximumAndUnitOnlyWhenTheyChange) {
  // 20000 is 20 times ten to the third, which gives 3; 0.002 is 2 times ten to the minus third,
  // which gives -3. The repeated read in between has no new maximum to follow and must agree with
  // the first.
  ASSERT_EQ(S_OK, Put(amplifier_->control(), 32, Variant(20000.0f)));
  EXPECT_EQ(3, amplifier_->DefaultExponent());
  TakeCalls();
  EXPECT_EQ(3, amplifier_->DefaultExponent());
  ASSERT_EQ(S_OK, Put(amplifier_->control(), 32, Variant(0.002f)));
  EXPECT_EQ(-3, amplifier_->DefaultExponent());

  ASSERT_EQ(S_OK, Put(analog_->control(), 1027, Variant(50000.0f)));  // sensor high
  EXPECT_EQ(3, analog_->DefaultExponent());
}

TEST_F(CardChannelMembersTest, AmplifierInputTypeNamesBridgeAndCompletion) {
  struct Row {
    int16_t bridge, completion;
    const char* english;
    const char* german;
  };
  // The last two rows share bridge 2 and differ only in completion, which picks 120 or 350 ohms. A
  // changed lang_offset must show in the very next call on the same channel.
  for (const Row& row : {Row{0, 1, "Full bridge", "Vollbrücke"}, Row{1, 0, "Half bridge", "Halbbrücke"},
                         Row{2, 0, "1/4 br. 120 Ohms", "1/4 Br. 120 Ohm"},
                         Row{2, 1, "1/4 br. 350 Ohms", "1/4 Br. 350 Ohm"}}) {
    ASSERT_EQ(S_OK, Put(amplifier_->control(), 24, Variant(row.bridge)));
    ASSERT_EQ(S_OK, Put(amplifier_->control(), 25, Variant(row.completion)));
    Program().lang_offset = 0;
    EXPECT_EQ(row.english, amplifier_->InputTypeName());
    Program().lang_offset = 2000;
    EXPECT_EQ(row.german, amplifier_->InputTypeName());
  }
  EXPECT_EQ("?", NewCardChannelFor(kCardTX2B, registry_)->InputTypeName());
}

TEST_F(CardChannelMembersTest, AnalogInputTypeNamesFollowTheStringTable) {
  struct Row {
    int16_t code;
    const char* name;
  };
  // Code 14 lies inside the table but has an empty text, whereas 15 and -1 fall outside it and
  // give a question mark.
  for (const Row& row : {Row{0, "DC"}, Row{3, "Pt-100"}, Row{4, "Pt-1000"}, Row{12, "TC Type T"},
                         Row{13, "CJC"}, Row{14, ""}}) {
    ASSERT_EQ(S_OK, Put(analog_->control(), 1019, Variant(row.code)));
    EXPECT_EQ(row.name, analog_->InputTypeName()) << row.code;
  }
  EXPECT_EQ("?", LocalizedInputTypeName(15));
  EXPECT_EQ("?", LocalizedInputTypeName(-1));
  Program().lang_offset = 4000;
  EXPECT_EQ("Stroom", LocalizedInputTypeName(1));
  EXPECT_EQ("?", NewCardChannelFor(kCardTX4V, registry_)->InputTypeName());
}

// These texts differ from the localized names: code 0 is DCV instead of DC, and code 14 a dash
// instead of an empty text. The meaning of a range depends on the input type: range 3 is 500 mV
// for type 0 but unknown for type 1.
TEST_F(CardChannelMembersTest, ExportNameTablesGiveADashForUnknownCodes) {
  EXPECT_EQ("DCV", InputTypeText(0));
  EXPECT_EQ("Pt-100", InputTypeText(3));
  EXPECT_EQ("-", InputTypeText(14));
  EXPECT_EQ("500 mV", RangeText(0, 3));
  EXPECT_EQ("-", RangeText(1, 3));
  EXPECT_EQ("100 Ohm", RangeText(2, 4));
  EXPECT_EQ("-", RangeText(3, 0));
  EXPECT_EQ("G", UnitText(3));
  EXPECT_EQ("G", UnitText(5));
  EXPECT_EQ("k", UnitText(8));
  EXPECT_EQ("-", UnitText(23));
}

TEST_F(CardChannelMembersTest, CardEventsReachTheMainWindow) {
  // Another host of the same card changes the R-balance, the range unit and
  // the name; the card reports them on the next poll.
  auto other = amplifier_->control();
  std::shared_ptr<ControlObject> second;
  // The second control is bound by hand to the card channel amplifier_ uses. The control counts
  // channel and slot from zero, so 1 and 0 mean channel 2 of slot 1.
  ASSERT_EQ(S_OK, registry_.Create(kTx2bProgId, &second));
  ASSERT_EQ(S_OK, Put(second, tx2b::kChannel, Variant(int16_t{1})));
  ASSERT_EQ(S_OK, Put(second, tx2b::kSlot, Variant(int16_t{0})));
  ASSERT_EQ(S_OK, Put(second, tx2b::kAddress, Variant(int32_t{3})));
  ASSERT_EQ(S_OK, Put(second, tx2b::kCommType, Variant(int32_t{1})));
  ASSERT_EQ(S_OK, Put(second, tx2b::kCommNumber, Variant(int32_t{1})));
  ASSERT_EQ(S_OK, Put(second, 5, Variant(0.5f)));
  bus_->Poll();
  EXPECT_EQ((std::vector<int32_t>{amplifier_->id()}), host_.updated);
  const int refreshes = host_.refreshes;
  ASSERT_EQ(S_OK, Put(second, tx2b::kName, Variant("renamed")));
  bus_->Poll();
  EXPECT_EQ(refreshes + 1, host_.refreshes);
  EXPECT_EQ("renamed", amplifier_->Name());

  host_.updated.clear();
  ASSERT_EQ(S_OK, Put(analog_->control(), 1018, Variant(2.0f)));  // tare
  bus_->Poll();
  EXPECT_EQ((std::vector<int32_t>{analog_->id()}), host_.updated);
  // A killed channel hears nothing more.
  host_.updated.clear();
  // Kept in a local so that the card can still be written after KillMe. The new tare of 3 differs
  // from the 2 before, so it is a real change.
  const auto control = analog_->control();
  analog_->KillMe();
  ASSERT_EQ(S_OK, Put(control, 1018, Variant(3.0f)));
  bus_->Poll();
  EXPECT_TRUE(host_.updated.empty());
}

TEST_F(CardChannelMembersTest, PeakValuesAreKeptAndTheRowsUpdated) {
  EXPECT_EQ(NoValue, amplifier_->PeakValueHigh());
  // Peaks read NoValue until the logger's own control switches peak mode on. The clock is manual,
  // so the 500 ms must be added by hand before polling.
  ArgumentList on{{Variant(int16_t{1}), false}};
  ASSERT_EQ(S_OK, logger_controls_[0]->Invoke(kd7400::kPeakMode, on).hr);
  clock_.AdvanceMillis(500);
  bus_->Poll();
  for (const ChannelPtr& channel : {ChannelPtr(amplifier_), ChannelPtr(analog_)}) {
    EXPECT_NE(NoValue, channel->PeakValueLow());
    EXPECT_LE(channel->PeakValueLow(), channel->PeakValueHigh());
    EXPECT_NE(host_.updated.end(),
              std::find(host_.updated.begin(), host_.updated.end(), channel->id()));
  }
}

TEST_F(CardChannelMembersTest, CommandsReachTheirControlMethods) {
  TakeCalls();
  amplifier_->LoadDefaultSettings();
  amplifier_->LoadSettingsFromFlash();
  amplifier_->StoreSettingsInFlash();
  amplifier_->MeasureSensor();
  amplifier_->GetInfoFromDevice();
  EXPECT_EQ((std::vector<std::string>{"42", "41", "40", "39", "44"}), TakeCalls());
  analog_->LoadDefaultSettings();
  analog_->LoadSettingsFromFlash();
  analog_->StoreSettingsInFlash();
  analog_->MeasureSensor();
  analog_->GetInfoFromDevice();
  // MeasureSensor is looked up by name first, so the list holds the name and then 2004, the number
  // it is invoked by. The other four go out by number alone.
  EXPECT_EQ((std::vector<std::string>{"2003", "2002", "2001", "MeasureSensor", "2004", "2005"}),
            TakeCalls());
}

}  // namespace
}  // namespace mv::testing
