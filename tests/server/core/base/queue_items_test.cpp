/*
 * Pins down the byte layout of the queue items and checks that decoding gives back what encoding
 * wrote. One part compares sizes, offsets and a whole payload with bytes laid out by hand; another
 * sends items of eleven kinds through encoder and decoder and then offers the decoder shortened
 * payloads. The last tests change single words, drop a terminator or use empty and zero-bearing
 * data, to show what a decoder refuses and what it quietly shortens. No state passes between
 * tests.
 */
#include "server/core/base/queue_items.h"

#include <gtest/gtest.h>

#include <functional>

namespace mv {
namespace {

ChannelValues MakeRun(ChannelID id, std::initializer_list<ValueRecord> records) {
  return ChannelValues{id, std::vector<ValueRecord>(records)};
}

// Stores v lowest byte first over four bytes that are already in p; the payload is not grown, so
// offset + 4 must lie within it. 0x3FC00000 becomes 00 00 C0 3F.
void PutU32(Payload& p, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(QueueItemsTest, LayoutsHaveTheDocumentedSizesAndOffsets) {
  // A record costs 13 bytes: 4 for the value, 8 for the time, 1 for the quality. They are stored
  // as three arrays behind a 24-byte head, so two records end at byte 50.
  ChannelValuesItem run{7, MakeRun(0x09000001, {{1.5f, 100, 0xC0}, {2.5f, 200, 0x40}})};
  const Payload p9 = EncodeChannelValues(run);
  EXPECT_EQ(p9.size(), 24u + 13 * 2);
  EXPECT_EQ(HeaderWordOf(p9), 7u);
  // Offsets of values, times and qualities.
  EXPECT_EQ(p9[12], 24);
  // Two 4-byte values put the times at 32, and two 8-byte times after them put the qualities at
  // 48. Looking at one byte of each offset is enough while the offsets stay below 256.
  EXPECT_EQ(p9[16], 24 + 8);
  EXPECT_EQ(p9[20], 24 + 24);

  ValuesItem values{0, {{1, {1.0f, 5, 0xC0}}, {2, {2.0f, 6, 0xC0}}, {3, {3.0f, 7, 0xC0}}}};
  EXPECT_EQ(EncodeValues(values).size(), 24u + 17 * 3);
  TripEventsItem trips;
  trips.events = {{1, 2, 1, 10, 3.5}};
  const Payload p14 = EncodeTripEvents(trips);
  EXPECT_EQ(p14.size(), 28u + 23);
  EXPECT_EQ(HeaderWordOf(p14), kTripEventsWireKind);
  EXPECT_EQ(EncodeArchiveRequest({}).size(), kArchiveRequestSize);
  EXPECT_EQ(EncodeLogStatus({}).size(), 6u);
  EXPECT_EQ(EncodeAlarmStatus({}).size(), 8u);
  EXPECT_EQ(EncodePeerArchiveAnswer({0, 9, run.run}).size(), 28u + 13 * 2);
  ChannelDefinitionsItem empty_list;
  empty_list.empty_list_prefix = 3u << 27;
  EXPECT_EQ(EncodeChannelDefinitions(empty_list).size(), 52u);
}

// A kind-9 item is the documented bytes whatever the payload it is written
// into held before (the intake reuses its payloads from run to run).
TEST(QueueItemsTest, ChannelValuesItemIsItsBytesInAReusedPayload) {
  // The eight bytes of the first time all differ, so a swapped word or byte would show in the
  // comparison.
  const ChannelValues run = MakeRun(0x09000001, {{1.5f, 0x0102030405060708, 0xC0},
                                                 {-2.0f, 200, 0x41}});
  Payload expected(24 + 13 * 2, 0);
  const uint32_t head[] = {7, 2, 0x09000001, 24, 32, 48};
  for (size_t i = 0; i < 6; ++i) PutU32(expected, 4 * i, head[i]);
  PutU32(expected, 24, 0x3FC00000);  // 1.5f
  PutU32(expected, 28, 0xC0000000);  // -2.0f
  PutU32(expected, 32, 0x05060708);
  PutU32(expected, 36, 0x01020304);
  PutU32(expected, 40, 200);
  expected[48] = 0xC0;
  expected[49] = 0x41;
  // Before the call the payload is empty, shorter or longer than the 50 bytes needed. The 0xAA
  // filling makes a byte that was left unwritten, or a tail that was not cut off, differ from
  // expected.
  for (const Payload& before : {Payload{}, Payload(5, 0xAA), Payload(300, 0xAA)}) {
    Payload p = before;
    EncodeChannelValuesInto(7, run, &p);
    EXPECT_EQ(p, expected) << "payload of " << before.size() << " bytes before";
  }
  EXPECT_EQ(EncodeChannelValues({7, run}), expected);
  // WriteChannelValues gets a bare pointer and no size, so the buffer must have the length
  // ChannelValuesBytes reports; a mismatch stops the test before the write.
  ASSERT_EQ(ChannelValuesBytes(2), expected.size());
  Payload written(expected.size(), 0xAA);
  WriteChannelValues(7, run, written.data());
  EXPECT_EQ(written, expected);
}

// Every kind is written and read back, and every shortened copy of the
// payload is refused or read without touching a byte outside it.
TEST(QueueItemsTest, EveryKindRoundTripsAndRefusesTruncation) {
  struct Case {
    const char* name;
    Payload payload;
    // check_equal is false for shortened payloads, where the return value alone counts.
    std::function<bool(PayloadView, bool check_equal)> decode;
    size_t accepts_from;  // shorter payloads must be refused; 0 = only the whole one
  };
  const ValuesItem values{4, {{0x08000002, {-1.25f, 123456789, 0xC0}}, {0x08000001, {3.0f, 1, 0x1C}}}};
  const ChannelValuesItem run{0, MakeRun(0x09000001, {{1.5f, 100, 0xC0}, {2.5f, 200, 0x41}})};
  const PeerArchiveAnswerItem answer{7, 0xDEADBEEF, MakeRun(5, {{9.0f, 77, 0xC0}})};
  const ArchiveRequestItem request{6, 11, 2u << 27, 0x10000005, 500, 1000, 2000};
  TripEventsItem trips;
  // 1e300 is beyond the range of a float, so the event's value has to travel as a double.
  trips.events = {{0x08000001, 3, 1, 99, -2.5}, {0x08000002, 0, 0, 98, 1e300}};
  const LogStatusItem log{32, 4, -1};
  const AlarmStatusItem alarm{1, 1, 0x08000009};
  TripDefinitionsItem tripdefs{8, {{1, 0, 2, 10.0f, 0.5f, "High"}, {1, 1, 3, -1.0f, 0.0f, ""}}};
  const NetworkStatusItem net{3, 3, 0x0123456789ABCDEFull, "pc-three"};
  ChannelDefinitionsItem defs;
  defs.header = 3;
  defs.definitions = {{0x08000001, "Force", dstyReal32, "desc", "kN", -3, -10.0f, 10.0f, 6, 2},
                      {0x08000002, "Strain", dstyReal64, "", "µm/m", 0, 0.0f, 1.0f, 5, 0}};
  const PeerInboxItem inbox{42, {1, 0, 0, 0, 9}};

  std::vector<Case> cases = {
      {"values", EncodeValues(values),
       [&](PayloadView p, bool eq) {
         // A fresh item for each call, so nothing decoded from an earlier length can make a later
         // one look right.
         ValuesItem out;
         return DecodeValues(p, &out) && (!eq || (out.header == 4 && out.entries == values.entries));
       },
       0},
      {"channel values", EncodeChannelValues(run),
       [&](PayloadView p, bool eq) {
         ChannelValuesItem out;
         return DecodeChannelValues(p, &out) &&
                (!eq || (out.run.id == run.run.id && out.run.records == run.run.records));
       },
       0},
      {"peer archive answer", EncodePeerArchiveAnswer(answer),
       [&](PayloadView p, bool eq) {
         PeerArchiveAnswerItem out;
         return DecodePeerArchiveAnswer(p, &out) &&
                (!eq || (out.header == 7 && out.requester == answer.requester &&
                         out.run.records == answer.run.records));
       },
       0},
      {"archive request", EncodeArchiveRequest(request),
       [&](PayloadView p, bool eq) {
         ArchiveRequestItem out;
         return DecodeArchiveRequest(p, &out) && (!eq || out == request);
       },
       0},
      {"trip events", EncodeTripEvents(trips),
       [&](PayloadView p, bool eq) {
         TripEventsItem out;
         return DecodeTripEvents(p, &out) && (!eq || out.events == trips.events);
       },
       0},
      {"log status", EncodeLogStatus(log),
       [&](PayloadView p, bool eq) {
         LogStatusItem out;
         return DecodeLogStatus(p, &out) && (!eq || out == log);
       },
       0},
      {"alarm status", EncodeAlarmStatus(alarm),
       [&](PayloadView p, bool eq) {
         AlarmStatusItem out;
         return DecodeAlarmStatus(p, &out) && (!eq || out == alarm);
       },
       0},
      {"trip definitions", EncodeTripDefinitions(tripdefs),
       [&](PayloadView p, bool eq) {
         TripDefinitionsItem out;
         return DecodeTripDefinitions(p, &out) && (!eq || out.entries == tripdefs.entries);
       },
       0},
      {"network status", EncodeNetworkStatus(net),
       [&](PayloadView p, bool eq) {
         NetworkStatusItem out;
         return DecodeNetworkStatus(p, &out) && (!eq || out == net);
       },
       0},
      {"channel definitions", EncodeChannelDefinitions(defs),
       [&](PayloadView p, bool eq) {
         ChannelDefinitionsItem out;
         return DecodeChannelDefinitions(p, &out) &&
                (!eq || (out.header == 3 && out.definitions == defs.definitions));
       },
       0},
      {"peer inbox", EncodePeerInbox(inbox),
       [&](PayloadView p, bool eq) {
         PeerInboxItem out;
         // The message has no length of its own: whatever follows the identity is the message.
         // Lengths 0 to 3 are refused, and from 4 on a cut payload is accepted with a shorter
         // message.
         return DecodePeerInbox(p, &out) &&
                (!eq || (out.identity == 42 && out.message == inbox.message));
       },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.decode(c.payload, true));
    // Arrays end exactly at the end: any shorter copy cuts one of them.
    const size_t accepts_from = c.accepts_from == 0 ? c.payload.size() : c.accepts_from;
    for (size_t len = 0; len < c.payload.size(); ++len) {
      EXPECT_EQ(c.decode(PayloadView(c.payload.data(), len), false), len >= accepts_from)
          << "length " << len;
    }
  }
}

TEST(QueueItemsTest, OffsetsOrCountsPointingOutsideAreRefused) {
  ValuesItem values{0, {{1, {1.0f, 5, 0xC0}}, {2, {2.0f, 6, 0xC0}}}};
  // Two entries make 24 + 17 * 2 = 58 bytes. The first row moves the 8 bytes of values to 57, the
  // last moves the 2 quality bytes to 58; both run past the end.
  const Payload good = EncodeValues(values);
  ValuesItem out;
  struct Tamper {
    // Counted in bytes from the start of the payload, not in words.
    size_t word_offset;
    uint32_t value;
  } rows[] = {
      {12, static_cast<uint32_t>(good.size() - 1)},  // value array one byte before the end
      {8, 0xFFFFFFF0u},                              // ids far outside
      {4, 0x40000000u},                              // a count no payload can hold
      {20, static_cast<uint32_t>(good.size())},      // qualities start at the end
  };
  for (const Tamper& t : rows) {
    Payload bad = good;
    PutU32(bad, t.word_offset, t.value);
    EXPECT_FALSE(DecodeValues(bad, &out)) << "word at " << t.word_offset;
  }
  // A string array without its final zero byte.
  TripDefinitionsItem defs{0, {{1, 0, 1, 1.0f, 0.0f, "name"}}};
  Payload p17 = EncodeTripDefinitions(defs);
  p17.pop_back();
  TripDefinitionsItem defs_out;
  EXPECT_FALSE(DecodeTripDefinitions(p17, &defs_out));
  std::vector<ChannelID> ids;
  EXPECT_FALSE(DecodeChannelIdList(Payload{1, 2, 3}, &ids));
}

TEST(QueueItemsTest, StringsAreCutAtTheirFirstZeroByte) {
  // The explicit length keeps the zero and the "cd" behind it in the string; built from the
  // literal alone it would already end at "ab".
  NetworkStatusItem net{1, 7, 0, std::string("ab\0cd", 5)};
  NetworkStatusItem out;
  ASSERT_TRUE(DecodeNetworkStatus(EncodeNetworkStatus(net), &out));
  EXPECT_EQ(out.pc_name, "ab");
}

TEST(QueueItemsTest, EmptyDefinitionListCarriesThePrefixOfThePc) {
  ChannelDefinitionsItem empty;
  empty.header = 5;
  // With no definitions there is no channel id to tell whose list it is, so the prefix has to
  // survive the round trip by itself.
  empty.empty_list_prefix = 3u << 27;
  ChannelDefinitionsItem out;
  ASSERT_TRUE(DecodeChannelDefinitions(EncodeChannelDefinitions(empty), &out));
  EXPECT_TRUE(out.definitions.empty());
  EXPECT_EQ(out.empty_list_prefix, 3u << 27);
}

}  // namespace
}  // namespace mv
