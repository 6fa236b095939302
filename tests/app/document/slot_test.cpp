/*
 * Checks how a card code turns a slot into a name, a type text and a set of channels, and what
 * happens to those channels when the card changes. Tests place cards through FakeLogger::PutCard()
 * or call SetCard() and LoadProperties() on the slot, then read the channels back by numbers from
 * 1. The fake logger and channels count configurations, kills and information reads, which shows
 * whether a step touched the device.
 */
#include "app/document/slot.h"

#include <gtest/gtest.h>

#include "context_fixture.h"
#include "fake_devices.h"

namespace mv::testing {
namespace {

using SlotTest = ContextFixture;

TEST_F(SlotTest, NamesFollowCardAndSlotNumber) {
  FakeLogger logger;
  // Slot 1 shows the bare card name and later slots add their number, but an empty slot is
  // numbered even in slot 1. An unknown code such as 7 gives no name at all.
  struct Case {
    int16_t slot;
    int32_t card;
    int32_t lang_offset;
    const char* name;
  } cases[] = {
      {1, kCardTX2B, 0, "TX2B"},     {3, kCardTX2B, 0, "TX2B 3"},     {2, kCardTX4V, 0, "TX4V 2"},
      {1, kCardEmpty, 0, "Empty 1"}, {1, kCardEmpty, 2000, "Leer 1"}, {4, 7, 0, ""},
  };
  for (const Case& k : cases) {
    Program().lang_offset = k.lang_offset;
    const auto slot = logger.PutCard(k.slot, k.card);
    EXPECT_EQ(slot->Name(), k.name) << k.slot << "/" << k.card;
  }
}

TEST_F(SlotTest, CardCodesGiveTheirTypeTextsAndChannels) {
  FakeLogger logger;
  struct Case {
    int32_t card;
    const char* type;
    int16_t channels;
    int32_t channel_type;
  } cases[] = {{kCardTX2B, "TX2B", 2, 1},
               {kCardTX4B, "TX4B", 4, 1},
               {kCardTX4V, "TX4V", 4, 2},
               {kCardEmpty, "-", 0, 0},
               {9, "", 0, 0}};
  for (const Case& k : cases) {
    const auto slot = logger.PutCard(1, k.card);
    EXPECT_EQ(slot->typ(), k.type);
    EXPECT_EQ(slot->ChannelCount(), k.channels);
    for (int16_t i = 1; i <= 4; ++i) {
      const auto channel = slot->channels(i);
      ASSERT_EQ(channel != nullptr, i <= k.channels) << k.card << " channel " << i;
      if (!channel) continue;
      EXPECT_EQ(channel->ChannelType(), k.channel_type);
      EXPECT_EQ(channel->ChanNo(), i);
      EXPECT_EQ(channel->slot(), slot);
    }
  }
}

TEST_F(SlotTest, ChannelIdentifiersAreSourceLoggerSlotAndChannel) {
  FakeLogger logger;
  logger.SetLogicalNumber(3);
  const auto slot = logger.PutCard(2, kCardTX4B);
  EXPECT_EQ(slot->id(), 151007360);  // 150994944 + 3 × 4096 + 2 × 64
  // A channel adds its own number to the slot's identifier: 151007360 + 4.
  EXPECT_EQ(slot->channels(4)->id(), 151007364);
}

TEST_F(SlotTest, ReplacingTheCardKillsOldChannelsAndTheSameCardKeepsThem) {
  FakeLogger logger;
  const auto slot = logger.PutCard(1, kCardTX2B);
  const auto first = slot->channels(1);
  first->SetName("kept");
  const int configurations = logger.slot_configurations;
  // Setting the same card again is no change, so the channel objects and their names survive and
  // the logger is not configured again.
  slot->SetCard(kCardTX2B);
  EXPECT_EQ(slot->channels(1), first);
  EXPECT_EQ(logger.slot_configurations, configurations);

  slot->SetCard(kCardTX4B);
  EXPECT_EQ(logger.slot_configurations, configurations + 1);
  EXPECT_NE(slot->channels(1), first);
  // The test still holds the old channel, so it can see that it was killed once and no longer
  // points to its slot.
  EXPECT_EQ(static_cast<FakeCardChannel&>(*first).kills, 1);
  EXPECT_EQ(first->slot(), nullptr);
  EXPECT_EQ(slot->ChannelCount(), 4);

  slot->SetCard(kCardEmpty);
  EXPECT_EQ(slot->ChannelCount(), 0);
  for (int16_t i = 1; i <= 4; ++i) EXPECT_EQ(slot->channels(i), nullptr);
}

TEST_F(SlotTest, IndexesOutsideOneToFourFindNothingAndChangeNothing) {
  FakeLogger logger;
  const auto slot = logger.PutCard(1, kCardTX4B);
  for (int16_t i : {0, -1, 5, 32767}) {
    EXPECT_EQ(slot->channels(i), nullptr);
    slot->SetChannels(i, nullptr);
  }
  // Index 3 is within 1 to 4, but a two-channel card has nothing there.
  EXPECT_EQ(logger.PutCard(1, kCardTX2B)->channels(3), nullptr);
}

TEST_F(SlotTest, RecordNamesTheCardAndReadingItAsksTheDeviceNothing) {
  FakeLogger logger;
  PropertyBag bag;
  ASSERT_EQ(logger.PutCard(1, kCardTX4V)->StoreProperties(&bag), S_OK);
  EXPECT_EQ(bag.ReadProperty("Type").String().Text(), "TX4V");

  auto slot = std::make_shared<clsSlot>();
  logger.SetSlots(2, slot);
  ASSERT_EQ(slot->LoadProperties(bag), S_OK);
  EXPECT_EQ(slot->card(), kCardTX4V);
  for (int16_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(static_cast<FakeCardChannel&>(*slot->channels(i)).info_reads, 0);
  }
  // Placing a card outside a record reads the channels' information.
  slot->SetCard(kCardTX2B);
  EXPECT_EQ(static_cast<FakeCardChannel&>(*slot->channels(1)).info_reads, 1);

  // An unknown type text does not fail the load. The slot becomes empty, and storing it again
  // writes "-", so the unknown text is not carried along.
  PropertyBag unknown;
  ASSERT_EQ(unknown.WriteProperty("Type", Variant(std::string("TX9Z"))), S_OK);
  ASSERT_EQ(slot->LoadProperties(unknown), S_OK);
  EXPECT_EQ(slot->card(), kCardEmpty);
  PropertyBag empty_record;
  ASSERT_EQ(slot->StoreProperties(&empty_record), S_OK);
  EXPECT_EQ(empty_record.ReadProperty("Type").String().Text(), "-");
}

}  // namespace
}  // namespace mv::testing
