/*
 * Copies card settings from channel to channel through the program's one settings clipboard.
 * CopySettingsToClipboard leaves a record and its kind there, and a paste is accepted only when
 * that kind belongs to the pasting card. The amplifier's record has separate fields, while the
 * analog input puts its settings as one text into the record's Name. Description and scan interval
 * travel along, but the target keeps its own name.
 */
#include <gtest/gtest.h>

#include "app/devices/logger/channel_settings.h"
#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "card_channel_fixture.h"

namespace mv::testing {
namespace {

class CardClipboardTest : public CardChannelFixture {
 protected:
  void SetUp() override {
    CardChannelFixture::SetUp();
    vantrel_ = Vantrel();
    korvin_ = AddLogger(4);
    korvin_->PutCard(1, kCardTX4B);
  }
  std::shared_ptr<clsTX2BChannel> Amplifier(const std::shared_ptr<TestLogger>& logger,
                                            int16_t slot, int16_t channel) {
    return std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger, slot, channel));
  }
  std::shared_ptr<clsRVCChannel> Analog(int16_t channel) {
    return std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(vantrel_, 3, channel));
  }
  std::shared_ptr<TestLogger> vantrel_;
  std::shared_ptr<TestLogger> korvin_;
};

TEST_F(CardClipboardTest, AmplifierSettingsArriveOnAnotherLoggerButTheNameStays) {
  auto source = Amplifier(vantrel_, 1, 1);
  auto target = Amplifier(korvin_, 1, 2);
  // Four of these parameters are read back from the target as control properties: 100 with 2.5 as
  // property 1, 300 with 1 as property 2, 1600 with 0.004 as property 9 and 2301 with 3 as
  // property 1007.
  const std::vector<int32_t> ids{100, 300, 1600, 1900, 2301};
  const std::vector<float> values{2.5f, 1, 0.004f, 0.125f, 3};
  ASSERT_EQ(S_OK, source->WriteParameters(5, ids, values));
  ASSERT_EQ(S_OK, Put(source->control(), 11, Variant("kN")));
  source->SetDescription("left");
  source->PutScanInterval(500);
  source->SetName("Source");
  EXPECT_FALSE(target->CanPasteSettingsFromClipboard());
  source->CopySettingsToClipboard();
  EXPECT_EQ(kClipboardBridgeAmplifier, Program().settings_clipboard_kind);
  const auto record = CardSettingsOnClipboard(kClipboardBridgeAmplifier);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ("Source", record->Name);
  // The record carries the unit as a number in text form; the paste turns 14 back into kN on the
  // target.
  EXPECT_EQ("14", record->SensorUnit);
  EXPECT_FLOAT_EQ(2.5f, record->BridgeSupply);

  // Later changes of the source do not reach the clipboard.
  ASSERT_EQ(S_OK, Put(source->control(), 1, Variant(1.0f)));
  ASSERT_TRUE(target->CanPasteSettingsFromClipboard());
  host_.updated.clear();
  ASSERT_TRUE(target->PasteSettingsFromClipboard());
  EXPECT_EQ(Variant(2.5f), Get(target->control(), 1));
  EXPECT_EQ(Variant(int16_t{1}), Get(target->control(), 2));
  EXPECT_EQ(Variant(0.004f), Get(target->control(), 9));
  EXPECT_EQ(Variant("kN"), Get(target->control(), 11));
  EXPECT_EQ(Variant(int16_t{3}), Get(target->control(), 1007));
  EXPECT_EQ("left", target->Description());
  EXPECT_EQ(500, target->ScanInterval());
  EXPECT_NE("Source", target->Name());
  // Range, unit and R-balance changed: the row is updated.
  EXPECT_EQ((std::vector<int32_t>{target->id()}), host_.updated);

  // The same paste again changes nothing the row shows.
  host_.updated.clear();
  ASSERT_TRUE(target->PasteSettingsFromClipboard());
  EXPECT_TRUE(host_.updated.empty());
}

TEST_F(CardClipboardTest, PasteWhileTheTargetLogsKeepsItsInterval) {
  auto source = Amplifier(vantrel_, 1, 1);
  auto target = Amplifier(korvin_, 1, 1);
  target->PutScanInterval(1000);
  source->PutScanInterval(100);
  ASSERT_EQ(S_OK, Put(source->control(), 4, Variant(350.0f)));
  source->CopySettingsToClipboard();
  // Logging starts only after both intervals are set. The paste still succeeds and property 4
  // arrives, but the interval of 100 does not: the target stays at 1000, and IntervalSetError
  // gives that kept value.
  korvin_->log_active = true;
  ASSERT_TRUE(target->PasteSettingsFromClipboard());
  EXPECT_EQ(Variant(350.0f), Get(target->control(), 4));
  EXPECT_EQ(1000, target->ScanInterval());
  EXPECT_EQ(1000, target->IntervalSetError());
}

TEST_F(CardClipboardTest, AnalogInputSettingsArriveWithoutTheSourcesName) {
  auto source = Analog(1);
  auto target = Analog(2);
  const std::vector<int32_t> ids{104, 2030, 2100};
  const std::vector<float> values{1, 0.25f, 8};
  ASSERT_EQ(S_OK, source->WriteParameters(3, ids, values));
  source->SetName("Oven");
  source->SetDescription("oven \"left\"\r\nside");
  source->PutScanInterval(1500);
  source->CopySettingsToClipboard();
  EXPECT_EQ(kClipboardAnalogInput, Program().settings_clipboard_kind);
  const auto record = CardSettingsOnClipboard(kClipboardAnalogInput);
  ASSERT_NE(nullptr, record);
  // Position 0 means the text begins with these entries, each led by a carriage return. The
  // comparison stops just before the first quote inside the description.
  EXPECT_EQ(0u, record->Name.find("\rType = \"TX4V\"\rName = \"Oven\"\rDescription = \"oven "));
  EXPECT_NE(std::string::npos, record->Name.find("\rScanInterval = 1500\r"));

  const std::string own = target->Name();
  ASSERT_TRUE(target->PasteSettingsFromClipboard());
  EXPECT_EQ(own, target->Name());
  EXPECT_EQ("oven ", target->Description());  // a text ends at its quote
  EXPECT_EQ(1500, target->ScanInterval());
  // The settings texts match although the two channels bear different names, so the name is no
  // part of this property.
  EXPECT_EQ(Get(source->control(), rvc::kSettingsText), Get(target->control(), rvc::kSettingsText));
}

TEST_F(CardClipboardTest, EachCardPastesOnlyItsOwnKind) {
  auto amplifier = Amplifier(vantrel_, 1, 1);
  auto analog = Analog(1);
  analog->CopySettingsToClipboard();
  EXPECT_FALSE(amplifier->CanPasteSettingsFromClipboard());
  EXPECT_FALSE(amplifier->PasteSettingsFromClipboard());
  EXPECT_TRUE(analog->CanPasteSettingsFromClipboard());
  amplifier->CopySettingsToClipboard();
  EXPECT_FALSE(analog->CanPasteSettingsFromClipboard());
  // A refused paste must not touch the card, so the call list is emptied just before it and has to
  // stay empty.
  TakeCalls();
  EXPECT_FALSE(analog->PasteSettingsFromClipboard());
  EXPECT_TRUE(TakeCalls().empty());
  // Another family's copy leaves nothing for the cards.
  Program().settings_clipboard_kind = 2;
  // The last copy was the amplifier's own, so it is the changed kind alone that turns this paste
  // down.
  EXPECT_FALSE(amplifier->PasteSettingsFromClipboard());
}

}  // namespace
}  // namespace mv::testing
