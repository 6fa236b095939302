/*
 * Checks how a server's virtual channels are written to one block of bytes and restored from it.
 * Small helpers build blocks by hand, so that the layout is tested against fixed bytes and not
 * only against the writer itself. The server tests then cover what a block holds, a restore into a
 * second server, entries that are ignored or capped, and malformed blocks, which must leave the
 * channels alone. The last test works on the property bag without a server and checks its typed
 * values and the entries it has to step over.
 */
#include <gtest/gtest.h>

#include "server/vchannels/property_block.h"
#include "tests/server/vchannels/vchannel_test_fixture.h"

namespace mv {
namespace {

using Bytes = std::vector<uint8_t>;

// One entry of the byte form.
void AppendEntry(Bytes* out, const std::string& name, int16_t type, const Bytes& value = {}) {
  // The layout is the name, a NUL, the type as two bytes with the low one first, then the value.
  // Type -7 is 0xFFF9 and so becomes F9 FF. Nothing here checks that the value fits the type,
  // which lets the tests build broken entries.
  out->insert(out->end(), name.begin(), name.end());
  out->push_back(0);
  out->push_back(static_cast<uint8_t>(type & 0xFF));
  out->push_back(static_cast<uint8_t>((type >> 8) & 0xFF));
  out->insert(out->end(), value.begin(), value.end());
}

// The length in front counts its own four bytes too, so an empty body gives 4, 0, 0, 0.
Bytes WithLength(Bytes body) {
  const uint32_t n = static_cast<uint32_t>(body.size() + 4);
  Bytes out = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
               static_cast<uint8_t>(n >> 24)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(VChannelServerTest, EmptyServerGivesTheFourByteBlock) {
  EXPECT_EQ(server.GetProperties(), (Bytes{4, 0, 0, 0}));
}

// The expected entries are in alphabetical order of their names, and the comparison is byte for
// byte, so another order or one extra default entry fails.
TEST_F(VChannelServerTest, BlockOfOneChannelHasExactlyItsNonDefaultEntries) {
  ChannelID id = kNoChannel;
  VChannelProperties p;
  p.name = "A";
  p.description = "`";  // the client's default: no description
  server.SetChannel(&id, p, false);
  // 167772160 is 0x0A000000, which appears below as 00 00 00 0A.
  ASSERT_EQ(id, 167772160u);

  Bytes body;
  // Type 0 marks an entry without a value: name, NUL and two zero bytes. It still differs from no
  // entry at all, which stands for the default.
  AppendEntry(&body, "ChDesc_1", 0);
  AppendEntry(&body, "ChFormula_1", 0);
  AppendEntry(&body, "ChID_1", -7, {0x00, 0x00, 0x00, 0x0A});
  AppendEntry(&body, "ChNam_1", -67, {'A', 0});
  // 0x270F with the low byte first, that is 9999, the exponent of properties in which none was
  // set.
  AppendEntry(&body, "ChPrefExp_1", -4, {0x0F, 0x27});
  AppendEntry(&body, "ChUnits_1", 0);
  AppendEntry(&body, "VChanCount", -7, {1, 0, 0, 0});
  EXPECT_EQ(server.GetProperties(), WithLength(body));

  // "VChanCount" 1 is its text, a NUL, F9 FF and the value.
  const Bytes tail = {'V', 'C', 'h', 'a', 'n', 'C', 'o', 'u', 'n', 't', 0, 0xF9, 0xFF, 1, 0, 0, 0};
  // The name takes 10 bytes, the NUL 1, the type 2 and the value 4, so these 17 bytes end the
  // body.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), body.end() - tail.size()));

  p.description = "";  // present but empty: equal to the default
  server.SetChannel(&id, p, false);
  CPropertyBag bag;
  ASSERT_TRUE(bag.Parse(server.GetProperties()));
  // Only the missing entry tells an empty description from none at all, which was written above as
  // an entry without a value.
  EXPECT_FALSE(bag.Contains("ChDesc_1"));
  EXPECT_TRUE(bag.Contains("ChUnits_1"));
}

TEST_F(VChannelServerTest, BlockRestoresChannelsIntoAFreshServer) {
  const ChannelID sum = Formula("sum", "a + b * 2");
  const ChannelID timed = Formula("timed", "sum + 1", 250 * kTicksPerMillisecond);
  VChannelProperties p;
  p.name = "timed";
  p.description = "every quarter second";
  p.units = "V";
  p.exponent = -3;
  p.lower_limit = -5;
  p.upper_limit = 5;
  p.digits = 7;
  p.post_comma_digits = 2;
  // The identifier goes in by pointer, so a copy is passed; as it names an existing channel, that
  // channel is changed and no new one is made.
  ChannelID target = timed;
  server.SetChannel(&target, p, false);
  TripSetting trips[2] = {{1, "high", 4.5, 0.25, 0}, {3, std::string(), 1, 0, 30 * kTicksPerSecond}};
  ASSERT_TRUE(server.SetChannelTrips(timed, trips));
  const Bytes block = server.GetProperties();

  // A second server on its own core, so nothing can come from the first one except through the
  // block. The foreign channels get the same identifiers, since the formulas of the block refer to
  // them.
  FakeCore other_core;
  other_core.AddForeign(kA, "a");
  other_core.AddForeign(kB, "b");
  ManualClock other_clock;
  CVChannelServer restored(other_core, other_clock);
  restored.Begin(false);
  ASSERT_TRUE(restored.SetProperties(block));
  // The identifiers must survive, because "timed" refers to "sum" in its formula.
  EXPECT_EQ(restored.GetChannelIDs(10), (std::vector<ChannelID>{sum, timed}));
  VChannelInformation a, b;
  ASSERT_TRUE(server.GetChannelInformation(timed, &a));
  ASSERT_TRUE(restored.GetChannelInformation(timed, &b));
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.units, b.units);
  EXPECT_EQ(a.exponent, b.exponent);
  EXPECT_EQ(a.lower_limit, b.lower_limit);
  EXPECT_EQ(a.upper_limit, b.upper_limit);
  EXPECT_EQ(a.digits, b.digits);
  EXPECT_EQ(a.post_comma_digits, b.post_comma_digits);
  EXPECT_EQ(other_core.channels.at(timed).definition.units, "V");
  std::optional<std::string> text;
  int64_t interval = 0;
  ASSERT_TRUE(restored.GetChannelFormula(timed, &text, &interval));
  EXPECT_EQ(text, "sum + 1");
  EXPECT_EQ(interval, 250 * kTicksPerMillisecond);
  std::vector<TripSetting> read;
  ASSERT_TRUE(restored.GetChannelTrips(timed, 4, &read));
  EXPECT_EQ(read[0].type, 1);
  EXPECT_EQ(read[0].name, "high");
  EXPECT_EQ(read[0].hysteresis, 0.25);
  EXPECT_EQ(read[1].hold_time, 30 * kTicksPerSecond);
  EXPECT_EQ(other_core.trip_definitions.size(), 8u);

  // The restored formulas calculate.
  restored.OnNewValues({ChannelValues{kA, {{1.0f, 100, 0xC0}}}, ChannelValues{kB, {{2.0f, 100, 0xC0}}}});
  // a is 1 and b is 2, so a + b * 2 gives 5.
  EXPECT_EQ(restored.GetChannelVTQ(sum).value, 5.0);
}

TEST_F(VChannelServerTest, SetPropertiesReplacesEveryChannelAndSkipsForeignIdentifiers) {
  Formula("old", "a");
  // Without an identifier the entry for it is left out altogether; the other three entries are
  // written in every case.
  auto put_channel = [](CPropertyBag* bag, int n, std::optional<int32_t> id, const char* name) {
    if (id) bag->PutInt32("ChID_" + std::to_string(n), *id, -1);
    bag->PutText("ChNam_" + std::to_string(n), std::string(name), std::string());
    // One cell of 9 bytes and 4 bytes that do not fill another.
    bag->PutRaw("ChFormula_" + std::to_string(n), Bytes(9 + 4, 0xFF));
    bag->PutInt64("ChRate_" + std::to_string(n), 1000, 0);
  };
  CPropertyBag bag;
  bag.PutInt32("VChanCount", 4, 0);
  put_channel(&bag, 1, static_cast<int32_t>(kSource + 5), "mine");
  put_channel(&bag, 2, static_cast<int32_t>(kA), "foreign");
  // One past the end: the server's own identifiers run from its source up to 999 above it.
  put_channel(&bag, 3, static_cast<int32_t>(kSource + 1000), "beyond");
  put_channel(&bag, 4, std::nullopt, "no id");
  ASSERT_TRUE(server.SetProperties(bag.Serialize()));

  // The old channel is gone, and the entry without an identifier took the first free one. Of the
  // four entries two are left, the foreign one and the one beyond the range being skipped.
  EXPECT_EQ(server.GetChannelIDs(10), (std::vector<ChannelID>{kSource, kSource + 5}));
  // The skipped entry called this channel "foreign"; neither the server's record nor the core may
  // take over that name.
  EXPECT_EQ(server.FindRecord(kA)->name(), "a");
  EXPECT_EQ(core.channels.at(kA).name, "a");
  // The formula of 9 bytes of 0xFF is no runnable code; the 4 extra bytes
  // are dropped.
  EXPECT_EQ(PrintedFormula(kSource + 5), "<none>");
  std::optional<std::string> text;
  int64_t interval = 0;
  ASSERT_TRUE(server.GetChannelFormula(kSource + 5, &text, &interval));
  EXPECT_EQ(interval, 1000);
  // Without an identifier: a new channel, without interval or formula.
  ASSERT_TRUE(server.GetChannelFormula(kSource, &text, &interval));
  EXPECT_EQ(interval, 0);
  VChannelInformation info;
  ASSERT_TRUE(server.GetChannelInformation(kSource, &info));
  EXPECT_EQ(info.name, "no id");
}

TEST_F(VChannelServerTest, ChannelCountIsCappedAtOneThousand) {
  CPropertyBag bag;
  // Only a count and no entries for the channels: every one counts as a channel without an
  // identifier. The cap keeps a damaged count from creating channels without end.
  bag.PutInt32("VChanCount", 2'000'000'000, 0);
  ASSERT_TRUE(server.SetProperties(bag.Serialize()));
  EXPECT_EQ(server.VirtualChannelCount(), 1000);
}

TEST_F(VChannelServerTest, MalformedBlocksChangeNothing) {
  const ChannelID id = Formula("keep", "a * 3");
  const Bytes good = server.GetProperties();
  Bytes body;
  AppendEntry(&body, "VChanCount", -7, {0, 0, 0, 0});
  const Bytes empty_count = WithLength(body);

  std::vector<std::pair<const char*, Bytes>> cases;
  // The stated length stays the same while the last byte is missing.
  cases.emplace_back("shorter than its length", Bytes(good.begin(), good.end() - 1));
  Bytes longer = good;
  longer[0] += 1;
  cases.emplace_back("length beyond the bytes", longer);
  Bytes no_nul = WithLength({'V', 'C', 'h'});
  cases.emplace_back("name without terminator", no_nul);
  Bytes bad_type;
  // A type without a known size cannot be stepped over, so the whole block has to be refused.
  AppendEntry(&bad_type, "X", -9);
  cases.emplace_back("unknown type", WithLength(bad_type));
  Bytes cut_value;
  AppendEntry(&cut_value, "X", -66, {1, 2, 3});
  cases.emplace_back("value past the end", WithLength(cut_value));
  Bytes text_open;
  AppendEntry(&text_open, "X", -67, {'a', 'b'});
  cases.emplace_back("text without terminator", WithLength(text_open));
  // Too short even for the length itself.
  cases.emplace_back("three bytes", Bytes{4, 0, 0});
  // All cases run on the same server, so its channel must come through each of them unchanged,
  // formula included.
  for (const auto& [label, bytes] : cases) {
    EXPECT_FALSE(server.SetProperties(bytes)) << label;
    EXPECT_EQ(server.GetChannelIDs(10), std::vector<ChannelID>{id}) << label;
    EXPECT_EQ(PrintedFormula(id), "a * 3") << label;
  }
  // Well-formed, and empty of channels: all go.
  ASSERT_TRUE(server.SetProperties(empty_count));
  EXPECT_EQ(server.VirtualChannelCount(), 0);
}

TEST(PropertyBagTest, TypedValuesRoundTripAndOtherTypesAreSkippedBySize) {
  CPropertyBag bag;
  bag.PutInt16("i16", -2, 0);
  // -70000 does not fit 16 bits, and the value of i64 does not fit 32, so a value cut short would
  // show.
  bag.PutInt32("i32", -70000, 0);
  bag.PutFloat("f", 1.5f, 0);
  bag.PutInt64("i64", -(int64_t{1} << 40), 0);
  bag.PutDouble("d", 2.25, 0);
  bag.PutText("t", std::string("text"), std::nullopt);
  bag.PutText("missing", std::nullopt, std::string());
  bag.PutRaw("raw", Bytes{1, 2, 3});
  Bytes block = bag.Serialize();
  // Entries of the types the channels never use are read and skipped.
  block.resize(block.size());
  Bytes extra;
  // The value bytes are as many as the type calls for. A wrong size in the reader would make it
  // look for the next name in the middle of a value.
  for (int16_t type : {-1, -2, -3, -5, -6, -64}) {
    AppendEntry(&extra, "z" + std::to_string(-type), type, Bytes(*PropertyValueSize(type), 7));
  }
  block.insert(block.end(), extra.begin(), extra.end());
  const uint32_t n = static_cast<uint32_t>(block.size());
  // The stated length must cover the added entries too, otherwise the reader would stop before
  // them.
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(n >> (8 * i));
  block.push_back(0xEE);  // beyond the stated length: ignored

  CPropertyBag read;
  ASSERT_TRUE(read.Parse(block));
  EXPECT_EQ(read.GetInt16("i16", 0), -2);
  EXPECT_EQ(read.GetInt32("i32", 0), -70000);
  EXPECT_EQ(read.GetFloat("f", 0), 1.5f);
  EXPECT_EQ(read.GetInt64("i64", 0), -(int64_t{1} << 40));
  EXPECT_EQ(read.GetDouble("d", 0), 2.25);
  EXPECT_EQ(read.GetText("t", std::nullopt), "text");
  EXPECT_EQ(read.GetText("missing", std::string("dflt")), "dflt");  // an entry without value
  EXPECT_EQ(read.GetRaw("raw"), (Bytes{1, 2, 3}));
  EXPECT_EQ(read.GetInt32("i16", 99), 99);  // another type gives the default
  // Eight entries that were put in and six of the other types: skipped ones still count as
  // present.
  EXPECT_EQ(read.size(), 14u);
  // Putting a default removes the entry.
  read.PutInt16("i16", 0, 0);
  // Writing a default has to remove the old entry, or the earlier value would come back on the
  // next read.
  EXPECT_FALSE(read.Contains("i16"));
}

}  // namespace
}  // namespace mv
