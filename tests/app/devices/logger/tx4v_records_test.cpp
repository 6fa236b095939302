/*
 * Checks storing and loading for a channel whose card settings are handled as one unit: a byte
 * array in the record, and the card's own lines in the text. Name, description and scan interval
 * travel beside that unit and are handled by the channel. Tests store from source_, load into
 * target_ and compare the cards' settings texts. Since the card takes or refuses its settings as a
 * whole, the failure tests compare that text before and after.
 */
#include <gtest/gtest.h>

#include "app/devices/logger/tx4v_channel.h"
#include "card_channel_fixture.h"
#include "common/key_value.h"
#include "platform/safe_array.h"

namespace mv::testing {
namespace {

// The analog-input channel's "Channel" record and ".tvsch" text: the card's
// own state block and settings text, passed through.
class Tx4vRecordsTest : public CardChannelFixture {
 protected:
  // Both channels belong to the same card of one logger, so equal settings after a load also
  // depend on ChangeSource having reached channel 1 alone.
  void SetUp() override {
    CardChannelFixture::SetUp();
    logger_ = Vantrel();
    source_ = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger_, 3, 1));
    target_ = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger_, 3, 4));
    ASSERT_NE(nullptr, source_);
    ASSERT_NE(nullptr, target_);
  }
  void ChangeSource() {
    const std::vector<int32_t> ids{101, 104, 2020, 2030, 2100, 2200, 2300, 2301};
    const std::vector<float> values{1, 2, 1, 0.5f, 7.25f, 0.5f, 1, 4};
    ASSERT_EQ(S_OK, source_->WriteParameters(static_cast<int32_t>(ids.size()), ids, values));
    source_->SetName("Temp_1");
    source_->SetDescription("oven");
    source_->PutScanInterval(2000);
  }
  static std::string SettingsOf(clsRVCChannel& channel) {
    std::string text;
    // A missing control becomes E_POINTER instead of a null access. Two failed reads would both
    // return an empty text and compare equal, so this check is what reveals them.
    EXPECT_EQ(S_OK, channel.control() != nullptr
                        ? Get(channel.control(), rvc::kSettingsText).ToString(&text)
                        : E_POINTER);
    return text;
  }
  std::shared_ptr<TestLogger> logger_;
  std::shared_ptr<clsRVCChannel> source_;
  std::shared_ptr<clsRVCChannel> target_;
};

TEST_F(Tx4vRecordsTest, ChannelRecordCarriesTheCardStateBlock) {
  ChangeSource();
  PropertyBag bag;
  ASSERT_EQ(S_OK, source_->StoreProperties(&bag));
  EXPECT_EQ((std::vector<std::string>{"Description", "ScanInterval", "Name", "ControlData"}),
            bag.Names());
  EXPECT_EQ(VT_ARRAY | VT_UI1, bag.ReadProperty("ControlData").vt());
  ASSERT_EQ(S_OK, target_->LoadProperties(bag));
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));
  EXPECT_EQ("Temp_1", target_->Name());
  EXPECT_EQ("oven", target_->Description());
  EXPECT_EQ(2000, target_->ScanInterval());
}

TEST_F(Tx4vRecordsTest, CardDefaultNameIsStoredEmptyAndLoadingKeepsTheCardsName) {
  PropertyBag bag;
  ASSERT_EQ(S_OK, source_->StoreProperties(&bag));
  EXPECT_EQ(Variant(""), bag.ReadProperty("Name"));
  const std::string own = target_->Name();
  // The stored name is empty here, and an empty name must not overwrite the one the target already
  // has.
  ASSERT_EQ(S_OK, target_->LoadProperties(bag));
  EXPECT_EQ(own, target_->Name());
  // Unlike the untouched name above, TX4V_1 does not count as the card's default, so it is stored
  // as it stands. The same bag is used again, and the new store replaces its earlier Name.
  ASSERT_EQ(S_OK, Put(source_->control(), rvc::kName, Variant("TX4V_1")));
  ASSERT_EQ(S_OK, source_->StoreProperties(&bag));
  EXPECT_EQ(Variant("TX4V_1"), bag.ReadProperty("Name"));
}

TEST_F(Tx4vRecordsTest, StateBlockThatIsNoByteArrayOrDamagedFailsTheLoad) {
  ChangeSource();
  const std::string before = SettingsOf(*target_);
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("ControlData", Variant("TX4V")));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, target_->LoadProperties(bag));
  // Replaces the text under the same key with a value of the right type but of only three bytes.
  // This gets past the type check and fails on its content, so any failure code will do.
  ASSERT_EQ(S_OK, bag.WriteProperty("ControlData",
                                    Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {1, 2, 3}))));
  EXPECT_TRUE(FAILED(target_->LoadProperties(bag)));
  EXPECT_EQ(before, SettingsOf(*target_));
}

TEST_F(Tx4vRecordsTest, SettingsTextRoundTripsAndTypeOnlyCountsFourMissing) {
  ChangeSource();
  std::string text;
  source_->SaveSettingsToFileNum(&text);
  EXPECT_EQ(0u, text.find("Type = \"TX4V\"\r\nDescription = \"oven\"\r\nScanInterval = 2000\r\n"
                          "Name = \"Temp_1\"\r\n"));
  int32_t missing = -1;
  target_->LoadSettingsFromString(PrepareKeyValueText(text), &missing);
  EXPECT_EQ(0, missing);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));
  EXPECT_EQ("Temp_1", target_->Name());

  // Absent card settings are not reset to defaults here, unlike the bridge-amplifier channel,
  // where a text with only the type line restores each default.
  target_->LoadSettingsFromString(PrepareKeyValueText("Type = \"TX4V\""), &missing);
  EXPECT_EQ(4, missing);  // Description twice, ScanInterval, Name
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ(SettingsOf(*source_), SettingsOf(*target_));  // the card keeps what it had
}

TEST_F(Tx4vRecordsTest, TextOfAnotherFamilyIsRefused) {
  int32_t missing = -1;
  source_->LoadSettingsFromString(PrepareKeyValueText("Type = \"TX2B\"\r\nTare = 5"), &missing);
  EXPECT_EQ(1, missing);
  EXPECT_EQ((std::vector<std::string>{"No suitable data available in the file!"}), host_.messages);
}

TEST_F(Tx4vRecordsTest, CardSettingsTheCardRefusesAreReportedAndKeepTheOldOnes) {
  ChangeSource();
  const std::string before = SettingsOf(*source_);
  int32_t missing = -1;
  // Lines end in a bare CR here, where the other texts use CR LF; both are split correctly. The
  // empty Name is present and so does not count as missing. Description is applied even though the
  // card refuses its part, while the card's settings text has to stay as it was in full, not just
  // at InputType.
  source_->LoadSettingsFromString(
      PrepareKeyValueText("Type = \"TX4V\"\rDescription = \"x\"\rScanInterval = 10\r"
                          "Name = \"\"\rInputType = 40\rTare = 3"),
      &missing);
  EXPECT_EQ(1, missing);  // the refused card settings
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ(before, SettingsOf(*source_));
  EXPECT_EQ("x", source_->Description());
}

}  // namespace
}  // namespace mv::testing
