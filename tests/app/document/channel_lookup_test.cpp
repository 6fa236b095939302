/*
 * Checks how the document turns channel identifiers and names into addresses and channel objects,
 * across loggers, four other device families and the virtual channels. AddEveryFamily puts fakes
 * with fixed identifiers into the document, and the tests then query the document and compare. The
 * fakes count probes, adapters made and kill notices, so a test can tell a cached answer from a
 * fresh lookup. Logger identifiers are kSource + logger * 4096 + slot * 64 + channel, while the
 * other device families list their own.
 */
#include <gtest/gtest.h>

#include "common/device_kind.h"
#include "common/server_types.h"
#include "document_fixture.h"

namespace mv::testing {
namespace {

class ChannelLookupTest : public DocumentFixture {
 protected:
  // One device of every family, each with its own channels.
  void AddEveryFamily() {
    // Slot 1 carries the four channels and slot 2 the two; the identifiers and counts expected
    // below depend on this.
    logger = AddLogger("L");  // 4 + 2 card channels
    bus = std::make_shared<FakeBusNetwork>();
    bus->list.channels = {Channel(0x21000001, 0, 3, 1, "bus1"),
                          Channel(0x21000002, 1, 4, 2, "bus2")};
    // Index 1 here and index 2 for the last device leave gaps before them, so a lookup that loses
    // the device index cannot pass.
    document->SetNodrexs(1, bus);
    measuring = std::make_shared<FakeMeasuringSystem>();
    measuring->list.channels = {Channel(0x22000001, 1, 5, 2, "ms1", 3)};
    document->SetTR5120s(0, measuring);
    gantner = std::make_shared<FakeGantner>();
    gantner->list.channels = {Channel(0x23000001, 0, 0, 0, "g1"),
                              Channel(0x23000002, 0, 0, 0, "g2")};
    document->SetGantners(0, gantner);
    egate = std::make_shared<FakeEGate>();
    egate->list.channels = {Channel(0x24000001, 0, 0, 0, "e1")};
    document->SetEGates(2, egate);
    std::string error;
    // ASSERT macros return from the function they stand in, so this helper has to return void. The
    // order of the three calls gives the channels their numbers 1 to 3.
    ASSERT_TRUE(Virtual().AddFormula("v1", "1+1", &v1, &error)) << error;
    ASSERT_TRUE(Virtual().AddFormula("v2", "2", &v2, &error)) << error;
    ASSERT_TRUE(Virtual().AddFormula("v3", "3", &v3, &error)) << error;
  }

  // Shared with the document, so a test can still change a device or read its counters after
  // handing it over.
  std::shared_ptr<FakeLogger> logger;
  std::shared_ptr<FakeBusNetwork> bus;
  std::shared_ptr<FakeMeasuringSystem> measuring;
  std::shared_ptr<FakeGantner> gantner;
  std::shared_ptr<FakeEGate> egate;
  int32_t v1 = 0, v2 = 0, v3 = 0;
};

TEST_F(ChannelLookupTest, IdentifiersDecodeToTheirFamily) {
  AddEveryFamily();
  const int32_t card = logger->Slots(2)->channels(2)->id();
  struct Case {
    int32_t id;
    // The meaning of the last number depends on the family. Card and virtual channels count from
    // 1, "g2" gets 1 as the second entry of a list counted from 0, and the measuring system packs
    // two numbers: 2 * 32 + 3 = 67.
    ChannelAddress expected;
  } cases[] = {
      {card, {kDeviceKindLogger, 0, 0, 2, 2}},
      {0x21000002, {kDeviceKindBusNetwork, 1, 1, 4, 2}},
      {0x22000001, {kDeviceKindMeasuringSystem, 0, 1, 5, 2 * 32 + 3}},
      {0x23000002, {kDeviceKindGantnerNetwork, 0, 0, 0, 1}},
      {0x24000001, {kDeviceKindEGate, 2, 0, 0, 0}},
      {v3, {kDeviceKindVirtualGroup, 0, 0, 0, 3}},
      {0x2F000001, {0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    const ChannelAddress a = document->GetDeviceSlotChannelNrByID(k.id);
    EXPECT_EQ(a.kind, k.expected.kind) << std::hex << k.id;
    // Kind 0 means that no family knows the identifier; the other fields are then not compared.
    if (a.kind == 0) continue;
    EXPECT_EQ(a.device, k.expected.device) << std::hex << k.id;
    EXPECT_EQ(a.port, k.expected.port) << std::hex << k.id;
    EXPECT_EQ(a.slot, k.expected.slot) << std::hex << k.id;
    EXPECT_EQ(a.channel, k.expected.channel) << std::hex << k.id;
  }
}

TEST_F(ChannelLookupTest, OwnSourceIdentifiersStayWithTheLoggersAndAreCheckedAgainstTheTables) {
  AddEveryFamily();
  // Taken after the setup, so the comparison below shows that identifiers in the loggers' range do
  // not reach the bus network, even when no logger has them.
  const int probes = bus->list.probes;
  struct Case {
    int32_t id;
    // -1 marks an identifier in the loggers' range that has no channel behind it.
    int16_t device;
  } cases[] = {
      {kSource + 5 * 4096 + 64 + 1, -1},       // no logger 5
      {kSource + 0 * 4096 + 63 * 64 + 1, -1},  // slot 63 of a 13-slot logger
      {kSource + 2 * 64 + 3, -1},              // channel 3 of a 2-channel card
      {kSource + 64 + 0, -1},                  // channel 0
  };
  for (const Case& k : cases) {
    const ChannelAddress a = document->GetDeviceSlotChannelNrByID(k.id);
    EXPECT_EQ(a.device, k.device) << std::hex << k.id;
  }
  EXPECT_EQ(bus->list.probes, probes);
  // A channel whose id differs from its place is not the one asked for.
  logger->Slots(1)->SetChannels(1, std::make_shared<FakeAdapterChannel>(77, 1, "other"));
  // Slot 1 does have a channel 1, but it now says its id is 77, so both the address and the object
  // lookup refuse kSource + 65.
  EXPECT_EQ(document->GetDeviceSlotChannelNrByID(kSource + 64 + 1).device, -1);
  EXPECT_EQ(document->GetChannelByID(kSource + 64 + 1), nullptr);
}

TEST_F(ChannelLookupTest, CacheHandsOutTheSameObjectWithoutAskingTheDeviceAgain) {
  AddEveryFamily();
  const ChannelPtr first = document->GetChannelByID(0x21000001);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "bus1");
  // Read after the first lookup, so a probe made by the second one would show.
  const int probes = bus->list.probes;
  EXPECT_EQ(document->GetChannelByID(0x21000001), first);
  EXPECT_EQ(bus->list.adapters_made, 1);
  EXPECT_EQ(bus->list.probes, probes);
  // An identifier nobody has is asked for anew every time.
  EXPECT_EQ(document->GetChannelByID(0x2F000001), nullptr);
  EXPECT_EQ(document->GetChannelByID(0x2F000001), nullptr);
  // More than probes + 1 means at least two new probes, one or more for each miss.
  EXPECT_GT(bus->list.probes, probes + 1);

  const ChannelPtr card = document->GetChannelByID(logger->Slots(1)->channels(3)->id());
  // A card channel comes back as the logger's own object, not as an adapter around it.
  EXPECT_EQ(card, logger->Slots(1)->channels(3));
  const ChannelPtr virtual_channel = document->GetChannelByID(v2);
  ASSERT_NE(virtual_channel, nullptr);
  EXPECT_EQ(document->GetChannelByID(v2), virtual_channel);
  EXPECT_EQ(virtual_channel->Name(), "v2");
}

TEST_F(ChannelLookupTest, ChannelsThatCeaseToExistLeaveTheCacheAndAreToldKillMe) {
  AddEveryFamily();
  // Holding the pointer keeps the channel alive after the cache lets go of it, so its kill counter
  // can still be read.
  auto held = std::static_pointer_cast<FakeAdapterChannel>(document->GetChannelByID(0x21000001));
  // -1 as the last argument removes the whole device; a module is named by a packed number, as
  // further down.
  document->KillDevice(kDeviceKindBusNetwork, 1, -1);
  EXPECT_EQ(held->kills, 1);
  EXPECT_EQ(document->GetChannelByID(0x21000001), nullptr);

  // A new device at the same place with the same identifier gives a new object.
  auto ms = std::static_pointer_cast<FakeAdapterChannel>(document->GetChannelByID(0x22000001));
  auto replacement = std::make_shared<FakeMeasuringSystem>();
  // The same list means that the identifier still resolves, so only the object can differ.
  replacement->list.channels = measuring->list.channels;
  document->SetTR5120s(0, replacement);
  EXPECT_EQ(ms->kills, 1);
  const ChannelPtr fresh = document->GetChannelByID(0x22000001);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, ms);

  // A module removed from a device that stays.
  document->KillDevice(kDeviceKindMeasuringSystem, 0, 1 * 256 + 5);
  EXPECT_EQ(static_cast<FakeAdapterChannel&>(*fresh).kills, 1);
  EXPECT_EQ(document->GetChannelByID(0x22000001), nullptr);

  // A card replaced in its slot: the same identifier, a new channel.
  const int32_t id = logger->Slots(2)->channels(1)->id();
  const ChannelPtr old_card = document->GetChannelByID(id);
  // The identifier depends on the place alone and stays kSource + 129, so the cache must not go on
  // serving the old card's channel.
  logger->Slots(2)->SetCard(kCardTX4B);
  const ChannelPtr new_card = document->GetChannelByID(id);
  EXPECT_NE(new_card, old_card);
  EXPECT_EQ(new_card, logger->Slots(2)->channels(1));
  EXPECT_EQ(static_cast<FakeCardChannel&>(*old_card).kills, 1);

  // A virtual channel deleted in its control.
  const ChannelPtr v = document->GetChannelByID(v1);
  const int32_t ids[] = {v1};
  Virtual().DeleteChannels(ids);
  EXPECT_EQ(document->GetChannelByID(v1), nullptr);

  // A logger removed with its channels.
  const int32_t card_id = logger->Slots(1)->channels(1)->id();
  // Looked up once while it exists, so that the null after the removal also covers a channel that
  // had already been handed out.
  ASSERT_NE(document->GetChannelByID(card_id), nullptr);
  document->KillDevice(kDeviceKindLogger, 0, -1);
  EXPECT_EQ(document->GetChannelByID(card_id), nullptr);
}

TEST_F(ChannelLookupTest, ALoggerThatMovesTakesItsChannelsToTheirNewIdentifiers) {
  auto first = AddLogger("A");
  auto second = AddLogger("B", 2);
  // The second logger starts as number 1. Once the first is gone it ends up as number 0, which
  // lowers its identifiers by 4096.
  const int32_t old_id = second->Slots(1)->channels(1)->id();
  const ChannelPtr channel = document->GetChannelByID(old_id);
  ASSERT_NE(channel, nullptr);
  document->KillDevice(kDeviceKindLogger, 0, -1);
  document->ChangeDeviceAddress(2, 9, second->ConnectString(), "C-1_2_9", -1, 2);
  EXPECT_EQ(second->LogicalNumber(), 0);
  EXPECT_EQ(document->GetChannelByID(old_id), nullptr);
  // The pointer is compared, so the channel has to be the same object under its new identifier.
  EXPECT_EQ(document->GetChannelByID(old_id - 4096), channel);
}

TEST_F(ChannelLookupTest, VirtualChannelsAreFoundOnlyOnceTheirControlExists) {
  EXPECT_FALSE(document->HasVChn());
  // An identifier in the virtual range must not bring the control into being, whereas counting the
  // channels does, so the count has to come last.
  EXPECT_EQ(document->GetChannelByID(VChannel::kDefaultSourcePart + 1), nullptr);
  EXPECT_FALSE(document->HasVChn());
  EXPECT_EQ(document->TotalChannelCount(), 0);
  EXPECT_TRUE(document->HasVChn());
}

TEST_F(ChannelLookupTest, CountsAndIdentifiersCoverEveryFamilyInOrder) {
  std::vector<int32_t> ids{42, 43};
  // The old contents of the vector are discarded and a closing 0 is added that the returned count
  // leaves out. An empty document gives 0 and {0}; the full one below gives 15 and 16 entries.
  EXPECT_EQ(document->GetAllChannelIDs(&ids), 0);
  EXPECT_EQ(ids, std::vector<int32_t>{0});

  AddEveryFamily();
  EXPECT_EQ(document->TotalChannelCount(), 6 + 2 + 1 + 2 + 1 + 3);
  EXPECT_EQ(document->GetAllChannelIDs(&ids), 15);
  ASSERT_EQ(ids.size(), 16u);
  const int32_t s1 = kSource + 64;
  const int32_t s2 = kSource + 128;
  const std::vector<int32_t> expected = {
      s1 + 1,     s1 + 2,     s1 + 3,     s1 + 4,     s2 + 1, s2 + 2, 0x21000001, 0x21000002,
      0x22000001, 0x23000001, 0x23000002, 0x24000001, v1,     v2,     v3,         0};
  EXPECT_EQ(ids, expected);
}

TEST_F(ChannelLookupTest, ChannelNamesAreSearchedLoggersFirstThenVirtualChannels) {
  AddEveryFamily();
  // Now a card channel and a virtual channel share a name, and the card channel has to win.
  logger->Slots(2)->channels(2)->SetName("v3");
  EXPECT_EQ(document->GetChannelByName("v3"), kSource + 128 + 2);
  EXPECT_EQ(document->GetChannelByName("e1"), 0x24000001);
  EXPECT_EQ(document->GetChannelByName("v2"), v2);
  // Upper and lower case differ in names, and -1 means not found.
  EXPECT_EQ(document->GetChannelByName("V2"), -1);
  EXPECT_EQ(document->GetChannelByName("nothing"), -1);
}

TEST_F(ChannelLookupTest, VirtualChannelAdapterTakesItsFieldsFromTheControl) {
  AddEveryFamily();
  const ChannelPtr v = document->GetChannelByID(v1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ChannelType(), kChannelTypeVirtual);
  // Each pair is the value written and the value kept: 20 is raised to 50, -5 becomes 0, and 0, 75
  // and 1000 stay as they are.
  const std::pair<double, double> intervals[] = {{20, 50}, {0, 0}, {-5, 0}, {1000, 1000}, {75, 75}};
  for (const auto& [written, stored] : intervals) {
    v->PutScanInterval(written);
    EXPECT_EQ(Virtual().Interval(v1), stored) << written;
    EXPECT_EQ(v->ScanInterval(), stored);
  }
  // An exponent that is too large reads back as 252, while 3 passes unchanged.
  Virtual().SetExponent(v1, 9999);
  EXPECT_EQ(v->DefaultExponent(), 252);
  Virtual().SetExponent(v1, 3);
  EXPECT_EQ(v->DefaultExponent(), 3);
  // A virtual channel keeps no balance value, so the 5 is dropped and NoValue is read; the peak
  // values set next are kept.
  v->SetBalanceValue(5);
  EXPECT_EQ(v->BalanceValue(), NoValue);
  v->SetPeakValueHigh(7);
  v->SetPeakValueLow(-7);
  EXPECT_EQ(v->PeakValueHigh(), 7);
  EXPECT_EQ(v->PeakValueLow(), -7);
  v->SetName("renamed");
  // The control counts its channels from 1, so this is v1, and the new name has gone through the
  // adapter into the control.
  EXPECT_EQ(Virtual().Name(1), "renamed");
  EXPECT_EQ(v->CurrentValue(), 0);  // no calculating server: no value
}

}  // namespace
}  // namespace mv::testing
