/*
 * Exercises the logger device adapter in two setups. Loggers from Selected work on a simulated
 * bus, whose side is checked with Inspect and whose changes are let through with Poll; loggers
 * from Recorded talk to a recording control, whose values a test presets and whose calls it reads
 * back as text. Messages, refreshes and log lines pile up in members of the fixture, so a test
 * clears them or notes their count before the step it measures. The model set with SetDeviceType
 * decides the slot count, the card rules and the default name.
 */
#include "app/devices/logger/vantrel_device.h"

#include <gtest/gtest.h>

#include "tests/app/devices/logger/logger_fixture.h"

namespace mv {
namespace {

// Walks up to kMaxLoggerSlots rather than slotCount, so that a slot the model does not have prints
// "-" and stays distinct from an empty one, which prints its card code 255. A two-slot logger thus
// gives "255,255" followed by eleven dashes.
std::string SlotsOf(const clsVantrelDevice& logger) {
  std::string text;
  for (int16_t s = 1; s <= kMaxLoggerSlots; ++s) {
    const SlotPtr slot = logger.Slots(s);
    text += slot ? std::to_string(slot->card()) : std::string("-");
    text += s < kMaxLoggerSlots ? "," : "";
  }
  return text;
}

TEST_F(LoggerTest, NewLoggerIsAVantrelWithThirteenEmptySlotsSentToTheDevice) {
  VantrelPtr logger = Selected(kVantrel);
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(kLoggerTypeThirteenSlots, logger->DeviceType());
  EXPECT_EQ(13, logger->slotCount());
  EXPECT_EQ("255,255,255,255,255,255,255,255,255,255,255,255,255", SlotsOf(*logger));
  EXPECT_EQ("Vantrel 1234", logger->Name());
  EXPECT_EQ(1, logger->ProcessorCard());  // the device's own; none stored
  EXPECT_TRUE(logger->HasRealtimeClock());
  logger->SetSlotConfiguration();
  SimLogger sim;
  ASSERT_TRUE(bus_->Inspect(kVantrel, &sim));
  // The text for the device begins with the number of slots, followed by one card code for each
  // slot: 13, then thirteen times 255.
  EXPECT_EQ("13,255,255,255,255,255,255,255,255,255,255,255,255,255", sim.configured_slots);
  EXPECT_EQ("C1_1_3", logger->ConnectString());

  // Changing the type takes effect at once: slots 3 to 13 are gone and the name changes its
  // prefix, while the serial number 1234 in it stays.
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  EXPECT_EQ(2, logger->slotCount());
  EXPECT_EQ("255,255,-,-,-,-,-,-,-,-,-,-,-", SlotsOf(*logger));
  EXPECT_EQ("Korvin 1234", logger->Name());
}

TEST_F(LoggerTest, ConnectStringAndDefaultNames) {
  VantrelPtr logger = Recorded();
  recording_->values[kd7400::kCommType] = Variant(int32_t{1});
  recording_->values[kd7400::kCommNumber] = Variant(int32_t{2});
  // The arguments are comm type, comm number and address, in the order in which they appear in
  // "C1_2_3". With false as the last one, the select reaches the control but no configuration is
  // requested.
  logger->SelectDeviceEx(1, 2, 3, false);
  EXPECT_EQ("C1_2_3", logger->ConnectString());
  EXPECT_EQ((std::vector<std::string>{"1|2|3"}), recording_->CallsOf(kd7400::kSelect));
  EXPECT_TRUE(recording_->CallsOf(kd7400::kRequestConfiguration).empty());

  // A negative serial number appears without its sign behind an X, so -5 gives "X5".
  recording_->values[kd7400::kSerialNumber] = Variant(int32_t{-5});
  EXPECT_EQ("Vantrel X5", logger->Name());
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  recording_->values[kd7400::kSerialNumber] = Variant(int32_t{17});
  EXPECT_EQ("Korvin 17", logger->Name());
  // 7 is neither of the two models, so there is no prefix and the whole default name is empty,
  // although the serial number is 17.
  logger->SetDeviceType(7);
  EXPECT_EQ("", logger->Name());

  logger->SetName("Hall A");
  EXPECT_EQ("Hall_A", logger->Name());  // made valid by the document
  logger->SetName("");
  // Type 7 is still set and has no default name, so the empty result here cannot tell a stored
  // empty name from a fall-back to the default.
  EXPECT_EQ("", logger->Name());
}

TEST_F(LoggerTest, UnconnectedLoggerAddedToTheDocumentGetsAUniqueConnectString) {
  VantrelPtr logger = Selected(BusKey{-1, 0, 1});
  EXPECT_EQ("C-1_0_1", logger->ConnectString());
  document_->SetAsDevs(logger->ConnectString(), logger);
  EXPECT_EQ(0, logger->LogicalNumber());
  // Asks for the connect string again instead of using the text above, so the lookup follows the
  // key the logger has after it was added.
  EXPECT_EQ(logger, document_->asDevs(logger->ConnectString()));
}

TEST_F(LoggerTest, CardRulesOfBothModels) {
  VantrelPtr logger = Recorded();
  // With thirteen slots the rules are the same in each slot: the TX4B is refused, and so is 7,
  // which is no known card code.
  for (int16_t s = 1; s <= 13; ++s) {
    EXPECT_FALSE(logger->IsCardAllowed(kCardTX4B, s)) << s;
    EXPECT_TRUE(logger->IsCardAllowed(kCardTX2B, s));
    EXPECT_TRUE(logger->IsCardAllowed(kCardTX4V, s));
    EXPECT_TRUE(logger->IsCardAllowed(kCardEmpty, s));
    EXPECT_FALSE(logger->IsCardAllowed(7, s));
  }
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  // On the two-slot model the slots depend on each other. A TX4B in slot 1 leaves slot 2 only the
  // empty card, while slot 1 itself still accepts the TX4B it holds.
  logger->Slots(1)->SetCard(kCardTX4B);
  struct Case {
    int32_t card;
    int16_t slot;
    bool allowed;
  };
  for (const Case& c : {Case{kCardTX2B, 2, false}, Case{kCardTX4B, 2, false},
                        Case{kCardTX4V, 2, false}, Case{kCardEmpty, 2, true},
                        Case{kCardTX4B, 1, true}, Case{7, 1, false}}) {
    EXPECT_EQ(c.allowed, logger->IsCardAllowed(c.card, c.slot)) << c.card << " in " << c.slot;
  }
  // The same dependence seen from the other side: a card in slot 2 keeps the TX4B out of slot 1
  // until slot 2 is empty again.
  logger->Slots(1)->SetCard(kCardEmpty);
  logger->Slots(2)->SetCard(kCardTX2B);
  EXPECT_FALSE(logger->IsCardAllowed(kCardTX4B, 1));
  logger->Slots(2)->SetCard(kCardEmpty);
  EXPECT_TRUE(logger->IsCardAllowed(kCardTX4B, 1));
  // An unknown type refuses even the empty card, which both models accept.
  logger->SetDeviceType(5);
  EXPECT_FALSE(logger->IsCardAllowed(kCardEmpty, 1));
}

TEST_F(LoggerTest, SlotConfigurationFromTheDevice) {
  VantrelPtr logger = Recorded();
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  struct Case {
    const char* reported;
    bool ok;
    const char* slots;  // slots 1 and 2 afterwards
    const char* sent;   // last text sent back, "" for none
  };
  // A report is the slot count followed by the cards. In the second case the count 20 exceeds the
  // model, so the first two cards 2 and 0 are taken and sent back behind the model's own count, as
  // "2,2,0". In the last case card 0 is stored before the missing field ends the read; it is not
  // rolled back.
  const Case cases[] = {
      {"2,0,255", true, "0,255", "2,0,255"},
      {"20,2,0,1,1,1", true, "2,0", "2,2,0"},  // only the model's slots
      {"0", false, "255,255", ""},
      {"2,0", false, "0,255", ""},  // too few fields: slot 1 keeps its new card
  };
  for (const Case& c : cases) {
    // Each case has to start from empty slots: the third expects 255,255 although the second left
    // 2,0 behind. The calls are cleared after the type is set, so that nothing sent by this step
    // counts as the answer to the report.
    logger->SetDeviceType(kLoggerTypeTwoSlots);
    recording_->calls.clear();
    host_.messages.clear();
    recording_->values[kd7400::kSlotConfiguration] = Variant(c.reported);
    const int refreshes = host_.refreshes;
    EXPECT_EQ(c.ok, logger->GetActualSlotConfiguration()) << c.reported;
    EXPECT_EQ(c.slots, std::to_string(logger->Slots(1)->card()) + "," +
                           std::to_string(logger->Slots(2)->card()))
        << c.reported;
    const std::vector<std::string> sent = recording_->CallsOf(kd7400::kSendCards);
    if (c.ok) {
      // ASSERT rather than EXPECT, because back() on an empty vector is undefined.
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(c.sent, sent.back());
      EXPECT_EQ(refreshes + 1, host_.refreshes);
      EXPECT_TRUE(host_.messages.empty());
    } else {
      EXPECT_EQ((std::vector<std::string>{"Function not supported for this device!"}),
                host_.messages);
      EXPECT_EQ(refreshes, host_.refreshes);
    }
  }
}

TEST_F(LoggerTest, DeviceCardsArriveThroughTheBus) {
  VantrelPtr logger = Selected(kKorvin);
  // Selecting a Korvin does not switch the type: a new logger has thirteen slots until told
  // otherwise. The type therefore has to be set before the cards are read.
  logger->SetDeviceType(kLoggerTypeTwoSlots);
  ASSERT_TRUE(logger->GetActualSlotConfiguration());
  EXPECT_EQ(kCardTX4B, logger->Slots(1)->card());
  EXPECT_EQ(4, logger->Slots(1)->ChannelCount());
  logger->SendProcessorCard();
  EXPECT_EQ(0, logger->ProcessorCard());
  SimLogger sim;
  ASSERT_TRUE(bus_->Inspect(kKorvin, &sim));
  // Two slots, card code 1 for the TX4B in slot 1, and 255 for the empty slot 2.
  EXPECT_EQ("2,1,255", sim.configured_slots);
}

TEST_F(LoggerTest, StatusLinesFollowConnectionChangesOnce) {
  VantrelPtr logger = Selected(kVantrel);
  EXPECT_TRUE(logger->Connected());
  logger->SelectDeviceEx(1, 1, 3, true);  // a second report of 2
  bus_->Poll();
  ASSERT_EQ(S_OK, bus_->SetPlugged(kVantrel, false));
  bus_->Poll();
  EXPECT_FALSE(logger->Connected());
  EXPECT_EQ((std::vector<std::string>{"Status 'OK' on 'Vantrel 1234'",
                                      "Status 'DISCONNECT' on 'Vantrel 1234'"}),
            log_lines_);
  // One refresh for the connection and one for its loss; the repeated report of an unchanged state
  // adds neither a refresh nor a log line.
  EXPECT_EQ(2, connection_refreshes_);

  // A device without serial number changes the state but logs nothing.
  const BusKey anonymous{1, 1, 9};
  ASSERT_EQ(S_OK, bus_->AddLogger(anonymous, kModelVantrel, 0));
  log_lines_.clear();
  VantrelPtr other = Selected(anonymous);
  EXPECT_TRUE(other->Connected());
  EXPECT_TRUE(log_lines_.empty());
  // This counter was not cleared with the log lines and goes on from 2, so the views are still
  // refreshed when the log line is left out.
  EXPECT_EQ(3, connection_refreshes_);
}

TEST_F(LoggerTest, OldFirmwareWarnsOncePerVersionAndNeverForAutomation) {
  VantrelPtr korvin = Selected(kKorvin);  // V2.02
  korvin->SelectDeviceEx(1, 1, 4, true);
  bus_->Poll();
  ASSERT_EQ(1u, host_.messages.size());
  // The name says Vantrel although a Korvin was selected, because the prefix follows the logger's
  // type, which is still the thirteen-slot default.
  EXPECT_EQ("Device 'Vantrel 17' has an old firmware version (V2.02). Please update the firmware "
            "of this device. You can find a recent firmware version on the Tessavo installation "
            "CD-ROM.",
            host_.messages[0]);
  EXPECT_NE(0, korvin->FirmwareReadTime());

  host_.messages.clear();
  VantrelPtr vantrel = Selected(kVantrel);  // V2.10
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ("V2.10", vantrel->LastFirmwareVersion());

  // Has to be set before the logger is made, since the warning comes up while the device is being
  // selected. The version is read all the same; only the message is dropped.
  Program().embedded = true;
  VantrelPtr quiet = Selected(kKorvin);
  EXPECT_EQ("V2.02", quiet->LastFirmwareVersion());
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(LoggerTest, ChannelsAreListedAndFoundInSlotOrder) {
  VantrelPtr logger = Recorded();
  recording_->values[kd7400::kLogicalNumber] = Variant(int16_t{2});
  logger->Slots(1)->SetCard(kCardTX2B);
  logger->Slots(3)->SetCard(kCardTX4V);
  logger->Slots(1)->channels(2)->SetName("Force");
  logger->Slots(3)->channels(1)->SetName("Force");
  std::vector<int32_t> ids;
  logger->GetAllChannelIDs(&ids);
  // A channel id is logical number * 4096 + slot * 64 + channel, the last two counted from 1. Slot
  // 1, channel 2 of logger 2 is 8192 + 64 + 2 = 8258. The empty slot 2 adds no ids.
  const int32_t base = 2 * 4096;
  EXPECT_EQ((std::vector<int32_t>{base + 64 + 1, base + 64 + 2, base + 192 + 1, base + 192 + 2,
                                  base + 192 + 3, base + 192 + 4}),
            ids);
  // Both slots have a channel "Force"; the one in the lower slot wins. The comparison is
  // case-sensitive, and -1 means not found.
  EXPECT_EQ(base + 64 + 2, logger->GetChannelByName("Force"));
  EXPECT_EQ(-1, logger->GetChannelByName("force"));
  // The logger's own id is the one with slot and channel 0, so it cannot collide with a channel's.
  EXPECT_EQ(base, logger->id());

  logger->KillMe();
  EXPECT_EQ(0, logger->slotCount());
  EXPECT_EQ(nullptr, logger->Slots(1));
}

TEST_F(LoggerTest, ControlThatCannotBeCreatedIsReportedAndNoLoggerMade) {
  registry_.FailCreation(kKd7400ProgId, REGDB_E_CLASSNOTREG);
  Program().embedded = true;  // shown also then
  HRESULT hr = S_OK;
  EXPECT_EQ(nullptr, clsVantrelDevice::Create(services_, &hr));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, hr);
  ASSERT_EQ(1u, host_.messages.size());
  // Position 0 means the message starts with this text; the rest is left open.
  EXPECT_EQ(0u, host_.messages[0].find("Error on KD7400: "));
}

TEST_F(LoggerTest, CardsInSlotsEventHandsItsTextToListenersUnchanged) {
  VantrelPtr logger = Recorded();
  std::vector<std::string> got;
  LoggerListener listener;
  listener.card_in_slots_changed = [&](const std::string& slots) { got.push_back(slots); };
  const uint32_t token = logger->AddListener(std::move(listener));
  recording_->Raise(kd7400::kEventCardInSlotsChanged, {{Variant(" 13,255, 7 "), false}});
  // An event without arguments still reaches the listener, as an empty text.
  recording_->Raise(kd7400::kEventCardInSlotsChanged, {});
  EXPECT_EQ((std::vector<std::string>{" 13,255, 7 ", ""}), got);
  logger->RemoveListener(token);
  recording_->Raise(kd7400::kEventCardInSlotsChanged, {{Variant("1"), false}});
  EXPECT_EQ(2u, got.size());
}

}  // namespace
}  // namespace mv
