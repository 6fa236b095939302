// Peer messages: layouts, the receiver's checks against tampered bytes, the
// origin rule, the link's translation of mailbox items, and splitting.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "server/core/peers/peer_messages.h"

namespace mv {
namespace {

// Builds well-formed messages with small helpers and passes the bytes through DecodePeerMessage,
// SpeaksOnlyFor, WireMessageFor and SplitForWire. The tests share no state; each makes its own
// payloads. A refusal test departs from a valid message in one respect, so a refusal points at
// that one check. Decoding comes before the origin rule, because SpeaksOnlyFor works on the
// decoded message, and a message can decode well and still speak for nobody.
constexpr ChannelID Pc(uint32_t pc, uint32_t n) { return MakeChannelId(pc, 1, n); }

// Overwrites four bytes in place, lowest byte first, so a v of 2 becomes 02 00 00 00. The payload
// must already reach to at + 4, because nothing here makes it longer.
void PutU32(Payload* p, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*p)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Every number here is different, so two fields swapped by the encoder or the decoder would show
// when the round trip is compared. The sender is 3 to match the PC that OneOfEachKind speaks for.
PeerConfig SampleConfig() {
  PeerConfig c;
  c.sender_id = 3;
  c.receiver_number = 5;
  c.config_date = 20240102;
  c.config_time = 130405;
  c.network_timeout_ms = 20000;
  c.reconnect_delay_ms = 60000;
  c.tcp_port = 5049;
  c.full_var_names = 1;
  c.network_text = "A\nB\n";
  return c;
}

// The records differ from entry to entry (entry 2 holds 3.0 and 1002), so a lost, repeated or
// reordered entry shows when whole lists are compared.
Payload Values(uint32_t pc, size_t n) {
  ValuesItem v;
  v.header = 4;
  for (size_t i = 0; i < n; ++i) {
    v.entries.push_back(ValueEntry{Pc(pc, static_cast<uint32_t>(i)),
                                   ValueRecord{1.5f * i, 1000 + i, 0xC0}});
  }
  return EncodeValues(v);
}

// Serves both definition kinds, 3 and 5. The prefix carries the PC number from bit 27 up, so PC 3
// gives 0x18000000; with n = 0 it is the one thing that still says whose list this is.
Payload Definitions(uint32_t kind, uint32_t pc, size_t n) {
  ChannelDefinitionsItem d;
  d.header = kind;
  d.empty_list_prefix = pc << 27;
  for (size_t i = 0; i < n; ++i) {
    ChannelDefinition def;
    def.id = Pc(pc, static_cast<uint32_t>(i));
    def.name = "Ch" + std::to_string(i);
    def.units = "mV/V";
    def.data_type = dstyReal32;
    d.definitions.push_back(def);
  }
  return EncodeChannelDefinitions(d);
}

// All three entries belong to one channel and differ only in their trip number, which is enough
// for a small limit to split the message between them.
Payload TripDefinitions(uint32_t kind, uint32_t pc) {
  TripDefinitionsItem t;
  t.header = kind;
  for (int16_t trip = 0; trip < 3; ++trip) {
    t.entries.push_back(TripDefinitionEntry{Pc(pc, 1), trip, 1, 2.0f, 0.1f, "T"});
  }
  return EncodeTripDefinitions(t);
}

Payload TripEvents(uint32_t pc) {
  TripEventsItem t;
  t.events.push_back(TripEvent{Pc(pc, 1), 2, 1, 77, 3.5});
  return EncodeTripEvents(t);
}

// The channel asked for belongs to PC 1 whoever asks. The origin rule therefore has to go by the
// asking prefix here: a request from PC 3 about a channel of PC 1 still speaks for PC 3.
Payload ArchiveRequest(uint32_t asking_pc) {
  ArchiveRequestItem r;
  r.header = 6;
  r.asking_prefix = asking_pc << 27;
  r.id = Pc(1, 1);
  return EncodeArchiveRequest(r);
}

// The requester, 9, is deliberately not the PC that speaks; the origin has to come from the
// channel identifier of the run.
Payload ArchiveAnswer(uint32_t pc) {
  PeerArchiveAnswerItem a;
  a.header = 7;
  a.requester = 9;
  a.run.id = Pc(pc, 1);
  a.run.records = {ValueRecord{1.0f, 5, 0xC0}, ValueRecord{2.0f, 6, 0xC0}};
  return EncodePeerArchiveAnswer(a);
}

// One well-formed message of every kind, all from PC 3.
std::vector<Payload> OneOfEachKind() {
  // The order matters: the message at index i must be of kind i + 1, which the decoding test
  // relies on. A new kind goes at the end.
  return {EncodePeerConfig(SampleConfig()),
          EncodeChannelsRemovedMessage(std::vector<ChannelID>{Pc(3, 1), Pc(3, 2)}),
          Definitions(3, 3, 2),
          Values(3, 3),
          Definitions(5, 3, 2),
          ArchiveRequest(3),
          ArchiveAnswer(3),
          TripDefinitions(8, 3),
          TripDefinitions(9, 3),
          TripEvents(3)};
}

TEST(PeerMessagesTest, EveryKindDecodesAndConfigRoundTrips) {
  const std::vector<Payload> all = OneOfEachKind();
  for (size_t i = 0; i < all.size(); ++i) {
    PeerMessage m;
    ASSERT_TRUE(DecodePeerMessage(all[i], &m)) << "kind " << i + 1;
    EXPECT_EQ(static_cast<size_t>(m.kind), i + 1);
    EXPECT_TRUE(SpeaksOnlyFor(m, 3)) << "kind " << i + 1;
    EXPECT_FALSE(SpeaksOnlyFor(m, 2)) << "kind " << i + 1;
  }
  PeerMessage m;
  ASSERT_TRUE(DecodePeerMessage(all[0], &m));
  EXPECT_EQ(m.config, SampleConfig());
  EXPECT_EQ(all[0].size(), 28u + 4u);  // 27 bytes of fields, the text, its zero
}

// Holds because the lists in these samples have entries. An empty full list is different: its
// first 48 of 52 bytes are a valid message too, so adding one to OneOfEachKind would fail here.
TEST(PeerMessagesTest, EveryTruncationIsRefused) {
  for (const Payload& full : OneOfEachKind()) {
    for (size_t len = 0; len < full.size(); ++len) {
      PeerMessage m;
      EXPECT_FALSE(DecodePeerMessage(PayloadView(full.data(), len), &m))
          << "kind " << full[0] << " cut to " << len;
    }
  }
}

TEST(PeerMessagesTest, TamperedHeadersAreRefused) {
  struct Row {
    const char* what;
    // A function rather than a finished payload, so each row's bytes, including the very large
    // ones, are made only when its turn comes.
    std::function<Payload()> make;
  };
  const Row rows[] = {
      {"kind 0", [] { Payload p = Values(3, 1); p[0] = 0; return p; }},
      {"kind 11", [] { Payload p = Values(3, 1); p[0] = 11; return p; }},
      {"value array one byte before the end", [] {
         Payload p = Values(3, 2);
         // The word at 12 is the offset of the value array. Two entries make 24 + 2 * 17 = 58
         // bytes, so the array would start at 57 and its eight bytes would run past the end.
         PutU32(&p, 12, static_cast<uint32_t>(p.size() - 1));
         return p; }},
      {"negative count", [] { Payload p = Values(3, 1); PutU32(&p, 4, 0xFFFFFFFFu); return p; }},
      {"count above a million", [] {
         // The buffer really holds all its entries, 17 bytes each (4 + 4 + 8 + 1) behind a 24-byte
         // header, and the four offsets are right. Only the limit on the count is left to refuse
         // it.
         Payload p(24 + 17 * (kMaxPeerEntries + 1), 0);
         p[0] = 4;
         PutU32(&p, 4, kMaxPeerEntries + 1);
         const uint32_t n = kMaxPeerEntries + 1;
         PutU32(&p, 8, 24); PutU32(&p, 12, 24 + 4 * n); PutU32(&p, 16, 24 + 8 * n);
         PutU32(&p, 20, 24 + 16 * n);
         return p; }},
      {"removal count beyond the ids", [] {
         Payload p = EncodeChannelsRemovedMessage(std::vector<ChannelID>{Pc(3, 1)});
         PutU32(&p, 4, 2);
         return p; }},
      {"config text without its zero", [] {
         Payload p = EncodePeerConfig(SampleConfig());
         p.back() = 'x';
         return p; }},
      {"names offset past the end", [] {
         Payload p = Definitions(3, 3, 1);
         // An offset equal to the size points at the first byte behind the message, so this is the
         // smallest offset that is out of range.
         PutU32(&p, 12, static_cast<uint32_t>(p.size()));
         return p; }},
      {"unterminated trip name", [] {
         Payload p = TripDefinitions(8, 3);
         p.back() = 'x';
         return p; }},
  };
  for (const Row& row : rows) {
    PeerMessage m;
    EXPECT_FALSE(DecodePeerMessage(row.make(), &m)) << row.what;
  }
}

TEST(PeerMessagesTest, EmptyFullListNamesItsPcByPrefix) {
  const Payload p = Definitions(5, 3, 0);
  ASSERT_EQ(p.size(), 52u);
  PeerMessage m;
  ASSERT_TRUE(DecodePeerMessage(p, &m));
  EXPECT_TRUE(SpeaksOnlyFor(m, 3));
  EXPECT_FALSE(SpeaksOnlyFor(m, 4));
  // A bare 48-byte empty list names nobody and is no one's to send.
  ASSERT_TRUE(DecodePeerMessage(PayloadView(p.data(), 48), &m));
  // The same PeerMessage was filled with PC 3's prefix just before, so this also fails if decoding
  // leaves an old prefix standing.
  EXPECT_FALSE(SpeaksOnlyFor(m, 3));
}

// The layout is valid, so decoding succeeds and only the origin rule refuses. One foreign
// identifier is enough: the message speaks neither for PC 3 nor for PC 1.
TEST(PeerMessagesTest, MixedIdentifiersSpeakForNobody) {
  ValuesItem v;
  v.header = 4;
  v.entries = {ValueEntry{Pc(3, 1), {}}, ValueEntry{Pc(1, 1), {}}};
  PeerMessage m;
  ASSERT_TRUE(DecodePeerMessage(EncodeValues(v), &m));
  EXPECT_FALSE(SpeaksOnlyFor(m, 3));
  EXPECT_FALSE(SpeaksOnlyFor(m, 1));
}

TEST(PeerMessagesTest, MailboxItemsBecomeTheirWireKinds) {
  const Payload list = EncodeChannelIdList(std::vector<ChannelID>{Pc(1, 1)});
  // A values message stands in for several other kinds, because the translation is expected to
  // replace the header word and carry the rest over without reading it.
  const Payload body = Values(1, 1);
  struct Row {
    ItemKind item;
    Payload payload;
    int wire;  // -1: not sent
  };
  const Row rows[] = {
      {ItemKind::kStop, {}, -1},
      {ItemKind::kChannelsChanged, list, -1},
      {ItemKind::kComputerIdChanged, EncodeComputerId(4), -1},
      {ItemKind::kChannelValues, body, -1},
      {ItemKind::kChannelsRemoved, list, 2},
      {ItemKind::kChannelDefinitions, body, 3},
      {ItemKind::kValues, body, 4},
      {ItemKind::kArchiveAnswer, body, 7},
      {ItemKind::kArchiveRequest, body, 6},
      {ItemKind::kTripEvents, TripEvents(1), 10},
      {ItemKind::kTripDefinitions, body, 8},
  };
  for (const Row& row : rows) {
    std::optional<Payload> wire = WireMessageFor(row.item, row.payload);
    if (row.wire < 0) {
      EXPECT_FALSE(wire) << static_cast<int>(row.item);
      continue;
    }
    ASSERT_TRUE(wire) << static_cast<int>(row.item);
    EXPECT_EQ(HeaderWordOf(*wire), static_cast<uint32_t>(row.wire));
    if (row.item == ItemKind::kChannelsRemoved) {
      // A removal is the exception: the mailbox holds a bare list of identifiers in another
      // layout, so the whole message is compared with a freshly encoded one.
      EXPECT_EQ(*wire, EncodeChannelsRemovedMessage(std::vector<ChannelID>{Pc(1, 1)}));
    } else {
      // The first four bytes are the kind, checked above and allowed to differ from the mailbox
      // item's; from byte 4 on nothing may change.
      EXPECT_TRUE(std::equal(wire->begin() + 4, wire->end(), row.payload.begin() + 4));
    }
  }
}

TEST(PeerMessagesTest, LargeBatchIsSplitIntoMessagesUnderTheLimit) {
  const Payload big = Values(3, 70000);  // 1.19 MB: more than one frame holds
  ASSERT_GT(big.size(), kMaxPeerMessageBytes);
  std::vector<ValueEntry> joined;
  const std::vector<Payload> parts = SplitForWire(big);
  ASSERT_GE(parts.size(), 2u);
  for (const Payload& p : parts) {
    EXPECT_LE(p.size(), kMaxPeerMessageBytes);
    PeerMessage m;
    ASSERT_TRUE(DecodePeerMessage(p, &m));
    ASSERT_EQ(m.kind, PeerKind::kValues);
    joined.insert(joined.end(), m.values.entries.begin(), m.values.entries.end());
  }
  PeerMessage whole;
  ASSERT_TRUE(DecodePeerMessage(big, &whole));
  // Joined in the order of the parts, the entries must equal those of the unsplit message, so none
  // may be lost, doubled or moved at a seam.
  EXPECT_EQ(joined, whole.values.entries);
}

// Only the first part may be a full list. If a later part were one too, it would pass for a
// complete list by itself instead of adding to the first.
TEST(PeerMessagesTest, SplitFullListsKeepTheirKindFirstThenAdd) {
  struct Row {
    Payload message;
    size_t limit;
    PeerKind first, rest;
  };
  // The limits are far below the real one so that 20 channels or three trips already need more
  // than one part.
  const Row rows[] = {
      {Definitions(5, 3, 20), 100, PeerKind::kChannelList, PeerKind::kChannelDefinitions},
      {TripDefinitions(9, 3), 60, PeerKind::kTripList, PeerKind::kTripDefinitions}};
  for (const Row& row : rows) {
    const std::vector<Payload> parts = SplitForWire(row.message, row.limit);
    ASSERT_GE(parts.size(), 2u);
    for (size_t i = 0; i < parts.size(); ++i) {
      PeerMessage m;
      ASSERT_TRUE(DecodePeerMessage(parts[i], &m));
      EXPECT_LE(parts[i].size(), row.limit);
      EXPECT_EQ(m.kind, i == 0 ? row.first : row.rest);
    }
  }
}

}  // namespace
}  // namespace mv
