/*
 * Checks how the channels of a logger card are made and tied to their controls. The factory turns
 * a card code into a channel object that is still unbound, and a slot that receives a card binds
 * its channels by slot and channel number. Only a channel with a slot gets a control, and with it
 * an identifier, a name and units. Later tests move a bound channel to another number, let the
 * creation of the control fail, and release a channel again with KillMe.
 */
#include <gtest/gtest.h>

#include "app/devices/logger/card_channel_factory.h"
#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "card_channel_fixture.h"

namespace mv::testing {
namespace {

class CardChannelBindingTest : public CardChannelFixture {};

TEST_F(CardChannelBindingTest, FactoryMakesTheChannelClassOfEachCardCode) {
  struct Row {
    int32_t code;
    int32_t channel_type;  // 0: no channel
  };
  // Both amplifier cards share one channel class and TX4V has its own. Unknown codes, the empty
  // slot and -1 give a null channel, so callers must check the result.
  for (const Row& row : {Row{kCardTX2B, kChannelTypeCard}, Row{kCardTX4B, kChannelTypeCard},
                         Row{kCardTX4V, kChannelTypeAnalogCard}, Row{3, 0}, Row{kCardEmpty, 0},
                         Row{-1, 0}}) {
    const ChannelPtr channel = NewCardChannelFor(row.code, registry_);
    if (row.channel_type == 0) {
      EXPECT_EQ(nullptr, channel) << row.code;
      continue;
    }
    ASSERT_NE(nullptr, channel) << row.code;
    EXPECT_EQ(row.channel_type, channel->ChannelType());
    // Compares in both directions: an amplifier code must give this class, and the analog card
    // must not.
    EXPECT_EQ(row.channel_type == kChannelTypeCard,
              std::dynamic_pointer_cast<clsTX2BChannel>(channel) != nullptr);
    // Unbound: no control, no identifier, the automatic display exponent.
    EXPECT_EQ(-1, channel->id());
    EXPECT_EQ(kAutomaticExponent, channel->DefaultExponent());
  }
}

TEST_F(CardChannelBindingTest, SlotBindsEachChannelToItsPlaceOnTheCard) {
  auto logger = Vantrel();
  struct Row {
    int16_t slot, channel;
  };
  for (const Row& row : {Row{1, 1}, Row{1, 2}, Row{2, 4}, Row{3, 1}, Row{3, 4}}) {
    const ChannelPtr channel = ChannelOf(logger, row.slot, row.channel);
    ASSERT_NE(nullptr, channel);
    // Each slot has a block of 64 identifiers above the source's base, so slot 2, channel 4 lies
    // at 2 * 64 + 4 = 132. A channel number below 64 therefore cannot run into the next slot.
    EXPECT_EQ(kSource + row.slot * 64 + row.channel, channel->id());
    EXPECT_EQ(3, channel->Address());
    EXPECT_EQ(row.channel, channel->ChanNo());
    EXPECT_EQ(logger->Slots(row.slot), channel->slot());
  }
  EXPECT_EQ(nullptr, ChannelOf(logger, 1, 3));  // a TX2B card has two channels
  auto amplifier = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger, 2, 3));
  auto analog = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger, 3, 2));
  ASSERT_NE(nullptr, amplifier);
  ASSERT_NE(nullptr, analog);
  EXPECT_EQ("C1_1_3", amplifier->ConnectString());
  EXPECT_EQ("C1_1_3", analog->ConnectString());
  // The card's own default names.
  EXPECT_EQ(0u, amplifier->Name().rfind("TX_Amp_", 0));
  EXPECT_EQ(0u, analog->Name().rfind("TX4V_", 0));
}

// The number is remembered, but without a slot there is no place to bind to. Reading the name,
// units or parameters then gives empty results, while storing must fail because there is no
// control to store.
TEST_F(CardChannelBindingTest, ChanNoBeforeSlotMakesNoControl) {
  for (int32_t code : {kCardTX2B, kCardTX4V}) {
    const ChannelPtr channel = NewCardChannelFor(code, registry_);
    channel->SetChanNo(2);
    EXPECT_EQ(2, channel->ChanNo());
    EXPECT_EQ(-1, channel->id());
    EXPECT_EQ("", channel->Name());
    EXPECT_EQ("", channel->Units());
    std::vector<int32_t> ids;
    std::vector<float> values;
    std::vector<std::string> texts;
    EXPECT_EQ(0, channel->GetParameters(&ids, &values, &texts));
    PropertyBag bag;
    EXPECT_TRUE(FAILED(channel->StoreProperties(&bag)));
  }
}

TEST_F(CardChannelBindingTest, RebindingMovesTheSameControl) {
  auto logger = AddLogger(3);
  auto slot = logger->PutCard(2, kCardTX4B);
  for (int16_t n : {int16_t{2}, int16_t{1}}) {
    auto amplifier = std::dynamic_pointer_cast<clsTX2BChannel>(slot->channels(n));
    ASSERT_NE(nullptr, amplifier);
    // The pointer is kept to prove that a new number moves the existing control instead of making
    // another. Both passes move their channel to 4, so a number already taken in the slot is not
    // refused.
    const auto control = amplifier->control();
    amplifier->SetChanNo(4);
    EXPECT_EQ(control, amplifier->control());
    EXPECT_EQ(kSource + 2 * 64 + 4, amplifier->id());
  }
  auto analog = logger->PutCard(3, kCardTX4V)->channels(1);
  analog->SetChanNo(3);
  EXPECT_EQ(kSource + 3 * 64 + 3, analog->id());
}

TEST_F(CardChannelBindingTest, AmplifierControlThatCannotBeMadeIsReported) {
  // The failure has to be set before the card is put in, because the controls are made at that
  // moment. The TX2B card has two channels and so gives two messages. The channels still exist,
  // but stay unbound with identifier -1.
  registry_.FailCreation(kTx2bProgId, REGDB_E_CLASSNOTREG);
  auto logger = AddLogger(3);
  logger->PutCard(1, kCardTX2B);
  ASSERT_EQ(2u, host_.messages.size());  // one per channel
  EXPECT_EQ(0u, host_.messages[0].rfind("Error on Tx2b: " + std::to_string(REGDB_E_CLASSNOTREG) +
                                        " ", 0));
  EXPECT_EQ("Tessavo 7400", host_.titles[0]);
  EXPECT_EQ(-1, ChannelOf(logger, 1, 1)->id());

  // When the program runs embedded, the same failure shows no message, so the count stays at two
  // although another card's controls could not be made.
  Program().embedded = true;
  logger->PutCard(2, kCardTX4B);
  EXPECT_EQ(2u, host_.messages.size());
  registry_.ClearCreationFailure(kTx2bProgId);
}

TEST_F(CardChannelBindingTest, KillMeReleasesTheControlAndTheSlot) {
  auto logger = Vantrel();
  auto amplifier = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger, 1, 1));
  auto analog = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger, 3, 1));
  // The local pointers keep the channel objects alive, so their state can still be read after
  // KillMe has let go of the control and the slot.
  amplifier->KillMe();
  analog->KillMe();
  EXPECT_EQ(nullptr, amplifier->control());
  EXPECT_EQ(nullptr, analog->control());
  EXPECT_EQ(nullptr, amplifier->slot());
  EXPECT_EQ(-1, analog->id());
}

}  // namespace
}  // namespace mv::testing
