#include "server/core/delivery/mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kTestDeadline{10000};

Payload Tag(uint8_t tag) { return Payload{tag}; }

// The payloads back to back in one shared buffer, one reference with its
// hold for each; the maker's own hold is let go, so the buffer lives as
// long as the references and the items queued from them.
std::vector<ItemRef> SharedRefs(const std::vector<Payload>& payloads) {
  SharedItems* items = SharedItems::Make();
  std::vector<ItemPlace> places;
  for (const Payload& p : payloads) {
    places.push_back({items, static_cast<uint32_t>(items->bytes().size()),
                      static_cast<uint32_t>(p.size())});
    std::copy(p.begin(), p.end(), items->Extend(p.size()));
  }
  items->AddHolds(places.size());
  std::vector<ItemRef> refs;
  for (const ItemPlace& place : places) refs.emplace_back(place);
  items->Release(1);
  return refs;
}

ChannelValuesItem ValuesRun(ChannelID id, int count, FileTime first_time, FileTime step) {
  ChannelValuesItem item;
  item.run.id = id;
  for (int i = 0; i < count; ++i) {
    item.run.records.push_back({static_cast<float>(i), first_time + step * i, 0xC0});
  }
  return item;
}

// Reads one item that must be there already.
MailboxItem ReadNow(Mailbox& box) {
  MailboxItem item;
  EXPECT_EQ(box.Read(&item, Mailbox::kPoll), MailboxStatus::kOk);
  return item;
}

TEST(MailboxTest, HigherPriorityFirstAndPostingOrderWithinALevel) {
  Mailbox box("PUSHER");
  const struct { ItemKind kind; int priority; uint8_t tag; } posts[] = {
      {ItemKind::kLogStatus, 1, 1},   {ItemKind::kLogStatus, 10, 2}, {ItemKind::kLogStatus, 1, 3},
      {ItemKind::kLogStatus, 10, 4},  {ItemKind::kComputerIdChanged, 15, 5},
      {ItemKind::kStop, 16, 6},  // 15 and 16 share the top level: posting order decides
  };
  for (const auto& p : posts) ASSERT_TRUE(box.Post(p.kind, Tag(p.tag), p.priority));
  EXPECT_EQ(box.size(), 6u);
  for (uint8_t expected : {5, 6, 2, 4, 1, 3}) {
    EXPECT_EQ(ReadNow(box).payload, Tag(expected));
  }
  MailboxItem item;
  EXPECT_EQ(box.Read(&item, Mailbox::kPoll), MailboxStatus::kEmpty);
  EXPECT_FALSE(box.Post(ItemKind::kLogStatus, Tag(0), 0));
  EXPECT_FALSE(box.Post(ItemKind::kLogStatus, Tag(0), 17));
  EXPECT_EQ(box.size(), 0u);
}

TEST(MailboxTest, ConsecutiveChannelValuesOfOneChannelMergeIntoOneRunSortedByTime) {
  Mailbox box("PUSHER");
  // Three runs of 76 values each, the middle one earliest.
  const FileTime starts[] = {1000, 0, 2000};
  for (FileTime start : starts) {
    const Payload p = EncodeChannelValues(ValuesRun(0x09000001, 76, start, 10));
    ASSERT_EQ(p.size(), 1012u);
    ASSERT_TRUE(box.Post(ItemKind::kChannelValues, p, 1));
  }
  const MailboxItem item = ReadNow(box);
  EXPECT_EQ(item.kind, ItemKind::kChannelValues);
  EXPECT_EQ(item.payload.size(), 2988u);
  ChannelValuesItem merged;
  ASSERT_TRUE(DecodeChannelValues(item.payload, &merged));
  ASSERT_EQ(merged.run.records.size(), 228u);
  EXPECT_TRUE(std::is_sorted(merged.run.records.begin(), merged.run.records.end(),
                             [](const ValueRecord& a, const ValueRecord& b) { return a.time < b.time; }));
  EXPECT_EQ(box.size(), 0u);
}

TEST(MailboxTest, ChannelValuesOfSeveralChannelsMergeIntoOneValuesItem) {
  Mailbox box("PUSHER");
  ChannelValuesItem b = ValuesRun(0x09000002, 2, 50, 10);
  b.header = 4;
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(b), 1));
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(0x09000001, 2, 70, 10)), 1));
  const MailboxItem item = ReadNow(box);
  EXPECT_EQ(item.kind, ItemKind::kValues);
  ValuesItem merged;
  ASSERT_TRUE(DecodeValues(item.payload, &merged));
  EXPECT_EQ(merged.header, 4u);  // the first item's header word
  ASSERT_EQ(merged.entries.size(), 4u);
  EXPECT_EQ(merged.entries[0].id, 0x09000001u);
  EXPECT_EQ(merged.entries[0].record.time, 70u);
  EXPECT_EQ(merged.entries[3].id, 0x09000002u);
  EXPECT_EQ(merged.entries[3].record.time, 60u);
}

// One run posted to several mailboxes without a copy each: every reader gets
// the same values, alone or merged with owned items, and the shared bytes
// stay as they were.
TEST(MailboxTest, SharedItemReachesEveryMailboxAndMergesLikeAnOwnedOne) {
  const Payload original = EncodeChannelValues(ValuesRun(0x09000001, 3, 100, 10));
  std::vector<ItemRef> refs = SharedRefs({original, original});
  Mailbox alone("PUSHER");
  Mailbox merged("PUSHER");
  ASSERT_EQ(alone.PostItemsMany(ItemKind::kChannelValues, std::span(refs).first(1), 1), 1u);
  ASSERT_TRUE(merged.Post(ItemKind::kChannelValues,
                          EncodeChannelValues(ValuesRun(0x09000001, 2, 0, 10)), 1));
  ASSERT_EQ(merged.PostItemsMany(ItemKind::kChannelValues, std::span(refs).subspan(1), 1), 1u);

  EXPECT_EQ(ReadNow(alone).payload, original);
  const MailboxItem item = ReadNow(merged);
  EXPECT_EQ(item.kind, ItemKind::kChannelValues);
  ChannelValuesItem run;
  ASSERT_TRUE(DecodeChannelValues(item.payload, &run));
  ASSERT_EQ(run.run.records.size(), 5u);
  EXPECT_EQ(run.run.records[2].time, 100u);
}

// Posting several shared items at once keeps their order, numbers them
// like single posts and leaves the caller's slots empty; a priority outside
// 1..16 or a control kind queues nothing.
TEST(MailboxTest, ManySharedItemsAreQueuedInTheirOrderLikeSinglePosts) {
  Mailbox box("PUSHER");
  ASSERT_TRUE(box.Post(ItemKind::kLogStatus, Tag(1), 1));
  std::vector<ItemRef> many = SharedRefs({Tag(2), Tag(3), Tag(4)});
  EXPECT_EQ(box.PostItemsMany(ItemKind::kLogStatus, many, 0), 0u);
  EXPECT_EQ(box.PostItemsMany(ItemKind::kLogStatus, many, 17), 0u);
  EXPECT_EQ(box.PostItemsMany(ItemKind::kBatchEnds, many, 10), 0u);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box.PostItemsMany(ItemKind::kLogStatus, many, 1), 3u);
  for (const ItemRef& ref : many) EXPECT_FALSE(ref);
  ASSERT_TRUE(box.Post(ItemKind::kLogStatus, Tag(5), 1));
  for (uint8_t expected : {1, 2, 3, 4, 5}) {
    const MailboxItem item = ReadNow(box);
    EXPECT_EQ(item.payload, Tag(expected));
    EXPECT_EQ(item.posted, expected);
  }
}

// Items in a shared buffer are queued in their order like single posts,
// read alone or merged, and the buffer lives exactly as long as a queued or
// dropped item still holds it.
TEST(MailboxTest, ItemsOfASharedBufferAreReadInOrderAndTheirHoldsLetGo) {
  SharedItems* items = SharedItems::Make();
  std::vector<ItemPlace> places;
  for (FileTime start : {100, 0, 200}) {
    const Payload p = EncodeChannelValues(ValuesRun(0x09000001, 2, start, 10));
    places.push_back({items, static_cast<uint32_t>(items->bytes().size()),
                      static_cast<uint32_t>(p.size())});
    std::copy(p.begin(), p.end(), items->Extend(p.size()));
  }
  Mailbox alone("PUSHER");
  Mailbox merged("PUSHER");
  items->AddHolds(4);
  std::vector<ItemRef> refs;
  refs.emplace_back(places[0]);
  EXPECT_EQ(alone.PostItemsMany(ItemKind::kChannelValues, refs, 1), 1u);
  EXPECT_FALSE(refs[0]);
  refs.clear();
  for (const ItemPlace& place : places) refs.emplace_back(place);
  EXPECT_EQ(merged.PostItemsMany(ItemKind::kChannelValues, refs, 0), 0u);  // bad priority
  EXPECT_EQ(merged.PostItemsMany(ItemKind::kChannelValues, refs, 1), 3u);
  items->Release(1);  // the maker lets go: the queued items keep it

  EXPECT_EQ(ReadNow(alone).payload, EncodeChannelValues(ValuesRun(0x09000001, 2, 100, 10)));
  const MailboxItem item = ReadNow(merged);
  ChannelValuesItem run;
  ASSERT_TRUE(DecodeChannelValues(item.payload, &run));
  ASSERT_EQ(run.run.records.size(), 6u);
  EXPECT_EQ(run.run.records[0].time, 0u);
  EXPECT_EQ(run.run.records[5].time, 210u);
  EXPECT_EQ(merged.size(), 0u);
}

// Items posted together that lie back to back in their buffer are queued as
// one entry: reads must still take, merge, number and let go of them exactly
// as they do the same items posted one by one, also where a read's size
// limit ends within them; posted with their holds or by their places.
TEST(MailboxTest, ItemsPostedTogetherAreReadAsTheirSinglePostsWouldBe) {
  const auto runs = [](ChannelID first_id, int channels, int values) {
    std::vector<Payload> out;
    for (int c = 0; c < channels; ++c) {
      out.push_back(EncodeChannelValues(ValuesRun(first_id + c, values, 1000, 10)));
    }
    return out;
  };
  struct Group {
    ItemKind kind;
    std::vector<Payload> payloads;
    bool together;  // posted with PostItemsMany; else one Post each
  };
  std::vector<Payload> mixed = runs(1, 3, 10);
  for (Payload& p : runs(4, 2, 3)) mixed.push_back(std::move(p));
  for (Payload& p : runs(6, 3, 10)) mixed.push_back(std::move(p));
  const struct {
    const char* name;
    std::vector<Group> groups;
  } cases[] = {
      // 158-byte runs: a read takes 127 of them (20,066 bytes).
      {"a batch larger than a read", {{ItemKind::kChannelValues, runs(1, 300, 10), true}}},
      {"runs of other sizes between", {{ItemKind::kChannelValues, mixed, true}}},
      {"a read ends at another kind",
       {{ItemKind::kChannelValues, runs(1, 5, 10), true},
        {ItemKind::kChannelsChanged, {EncodeChannelIdList(std::vector<ChannelID>{7})}, false},
        {ItemKind::kChannelValues, runs(1, 200, 10), true}}},
      {"single posts and a batch merge", {{ItemKind::kChannelValues, runs(1, 100, 10), false},
                                          {ItemKind::kChannelValues, runs(101, 100, 10), true}}},
      {"kinds that do not merge come one by one",
       {{ItemKind::kLogStatus, {Tag(1), Tag(2), Tag(3)}, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mailbox singles("PUSHER");
    Mailbox together("PUSHER");
    Mailbox by_place("PUSHER");
    std::vector<SharedItems*> buffers;
    for (const Group& g : c.groups) {
      for (const Payload& p : g.payloads) ASSERT_TRUE(singles.Post(g.kind, p, 1));
      if (!g.together) {
        for (const Payload& p : g.payloads) {
          ASSERT_TRUE(together.Post(g.kind, p, 1));
          ASSERT_TRUE(by_place.Post(g.kind, p, 1));
        }
        continue;
      }
      // Kept by the test as a maker keeps it, to see every other hold go.
      SharedItems* items = SharedItems::Make();
      buffers.push_back(items);
      std::vector<ItemPlace> places;
      for (const Payload& p : g.payloads) {
        places.push_back(ItemPlace{items, static_cast<uint32_t>(items->bytes().size()),
                                   static_cast<uint32_t>(p.size())});
        std::copy(p.begin(), p.end(), items->Extend(p.size()));
      }
      items->AddHolds(g.payloads.size());
      std::vector<ItemRef> refs(places.begin(), places.end());
      ASSERT_EQ(together.PostItemsMany(g.kind, refs, 1), g.payloads.size());
      ASSERT_EQ(by_place.PostItemPlaces(g.kind, places, 1), g.payloads.size());
    }
    ASSERT_EQ(together.size(), singles.size());
    ASSERT_EQ(by_place.size(), singles.size());
    for (int read = 0; singles.size() != 0; ++read) {
      SCOPED_TRACE(read);
      const MailboxItem expected = ReadNow(singles);
      for (Mailbox* box : {&together, &by_place}) {
        const MailboxItem item = ReadNow(*box);
        EXPECT_EQ(item.kind, expected.kind);
        EXPECT_EQ(item.posted, expected.posted);
        EXPECT_EQ(item.payload, expected.payload);
        ASSERT_EQ(box->size(), singles.size());
      }
    }
    for (SharedItems* items : buffers) {
      EXPECT_TRUE(items->HeldOnlyByCaller());
      items->Release(1);
    }
  }
}

TEST(MailboxTest, OnlyDirectlyFollowingItemsOfOneKindMergeAndOnlyUpToTheSizeLimit) {
  Mailbox box("PUSHER");
  const ChannelID a[] = {1, 2};
  const ChannelID b[] = {3};
  EXPECT_TRUE(box.Post(ItemKind::kChannelsChanged, EncodeChannelIdList(a), 1));
  EXPECT_TRUE(box.Post(ItemKind::kTripDefinitionsChanged, EncodeChannelIdList(b), 1));
  EXPECT_TRUE(box.Post(ItemKind::kChannelsChanged, EncodeChannelIdList(b), 1));
  EXPECT_TRUE(box.Post(ItemKind::kChannelsChanged, EncodeChannelIdList(a), 1));
  EXPECT_EQ(ReadNow(box).kind, ItemKind::kChannelsChanged);
  EXPECT_EQ(ReadNow(box).kind, ItemKind::kTripDefinitionsChanged);
  std::vector<ChannelID> ids;
  ASSERT_TRUE(DecodeChannelIdList(ReadNow(box).payload, &ids));
  EXPECT_EQ(ids, (std::vector<ChannelID>{3, 1, 2}));

  // 10000-byte lists: the second is taken (10000 <= 19999 before it), the
  // third is not (20000 taken).
  const std::vector<ChannelID> big(2500, 7);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(box.Post(ItemKind::kChannelsRemoved, EncodeChannelIdList(big), 1));
  EXPECT_EQ(ReadNow(box).payload.size(), 20000u);
  EXPECT_EQ(ReadNow(box).payload.size(), 10000u);
}

TEST(MailboxTest, MergingTripEventsSortsThem) {
  Mailbox box("NETWORK");
  TripEventsItem first, second;
  first.events = {{2, 0, 1, 50, 1.0}};
  second.events = {{1, 1, 0, 60, 2.0}, {2, 0, 0, 40, 3.0}};
  EXPECT_TRUE(box.Post(ItemKind::kTripEvents, EncodeTripEvents(first), 1));
  EXPECT_TRUE(box.Post(ItemKind::kTripEvents, EncodeTripEvents(second), 1));
  TripEventsItem merged;
  ASSERT_TRUE(DecodeTripEvents(ReadNow(box).payload, &merged));
  EXPECT_EQ(merged.header, kTripEventsWireKind);
  ASSERT_EQ(merged.events.size(), 3u);
  EXPECT_EQ(merged.events[0].id, 1u);
  EXPECT_EQ(merged.events[1].time, 40u);
  EXPECT_EQ(merged.events[2].time, 50u);
}

// Reading value items as columns gives the entries and kinds that reading
// them as payloads gives, read for read: merged chains sorted, a lone item as
// it was posted, malformed items left out, other kinds as payloads.
TEST(MailboxTest, ValueItemsReadAsColumnsMatchTheirPayloadReads) {
  auto run = [](ChannelID id, std::initializer_list<FileTime> times) {
    ChannelValuesItem item;
    item.run.id = id;
    for (FileTime t : times) item.run.records.push_back({static_cast<float>(t) / 2, t, 0xC0});
    return std::make_pair(ItemKind::kChannelValues, EncodeChannelValues(item));
  };
  auto values = [](std::initializer_list<std::pair<ChannelID, FileTime>> entries) {
    ValuesItem item;
    for (auto [id, t] : entries) item.entries.push_back({id, {static_cast<float>(t), t, 0x1C}});
    return std::make_pair(ItemKind::kValues, EncodeValues(item));
  };
  const std::pair<ItemKind, Payload> malformed{ItemKind::kChannelValues, Payload(7, 0xFF)};
  const ChannelID ids[] = {5};
  const std::pair<ItemKind, Payload> other{ItemKind::kChannelsChanged, EncodeChannelIdList(ids)};
  // A run of 1530 values: 19,914 bytes. Behind a run of four values (76
  // bytes) a read takes one more item and stops at 20,027 bytes.
  std::vector<FileTime> long_times(1530);
  for (size_t i = 0; i < long_times.size(); ++i) long_times[i] = 1000 + i;
  ChannelValuesItem long_item;
  long_item.run.id = 3;
  for (FileTime t : long_times) long_item.run.records.push_back({1.0f, t, 0xC0});
  const std::pair<ItemKind, Payload> long_run{ItemKind::kChannelValues, EncodeChannelValues(long_item)};

  const struct {
    const char* name;
    std::vector<std::pair<ItemKind, Payload>> posts;
    size_t reads;
  } cases[] = {
      {"runs of a batch, ordered by channel", {run(1, {10, 20}), run(2, {10}), run(3, {5, 6, 7})}, 1},
      {"channels out of order", {run(3, {10}), run(1, {30, 40}), run(2, {20})}, 1},
      {"one channel, runs out of time order", {run(1, {30, 40}), run(1, {10, 20}), run(1, {50})}, 1},
      {"a lone run keeps its own order", {run(1, {30, 10, 20})}, 1},
      {"a lone values item keeps its own order", {values({{2, 5}, {1, 9}})}, 1},
      {"values items merge sorted", {values({{2, 5}, {1, 9}}), values({{1, 3}})}, 1},
      {"malformed items are left out", {malformed, run(2, {10}), malformed, run(1, {5})}, 1},
      {"a lone malformed item gives nothing", {malformed}, 1},
      {"other kinds come as payloads", {run(1, {1}), other, run(2, {2}), run(2, {1})}, 3},
      {"the size limit splits chains alike", {run(1, {1, 2, 3, 4}), long_run, run(2, {1}), run(4, {1})}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mailbox as_payloads("PUSHER");
    Mailbox as_columns("PUSHER");
    for (const auto& [kind, payload] : c.posts) {
      ASSERT_TRUE(as_payloads.Post(kind, payload, 1));
      std::vector<ItemRef> shared = SharedRefs({payload});
      ASSERT_EQ(as_columns.PostItemsMany(kind, shared, 1), 1u);
    }
    ValueColumns columns;
    columns.ids = {99};  // whatever a read finds in them goes
    for (size_t i = 0; i < c.reads; ++i) {
      const MailboxItem expected = ReadNow(as_payloads);
      MailboxItem item;
      ASSERT_EQ(as_columns.ReadValues(&item, &columns, Mailbox::kPoll), MailboxStatus::kOk);
      EXPECT_EQ(item.kind, expected.kind);
      EXPECT_EQ(item.posted, expected.posted);
      ValueColumns want;
      if (expected.kind == ItemKind::kValues || expected.kind == ItemKind::kChannelValues) {
        EXPECT_TRUE(item.payload.empty());
        (void)AppendValuePayload(expected.kind, expected.payload, &want);
      } else {
        EXPECT_EQ(item.payload, expected.payload);
      }
      EXPECT_EQ(columns.ids, want.ids);
      EXPECT_EQ(columns.values, want.values);
      EXPECT_EQ(columns.times, want.times);
      EXPECT_EQ(columns.qualities, want.qualities);
    }
    EXPECT_EQ(as_payloads.size(), 0u);
    EXPECT_EQ(as_columns.size(), 0u);
  }
}

class MailboxBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = std::make_unique<DiagnosticLog>(clock_, dir_.string(),
                                           [](const std::string& name) {
      return name == "COMErrorLog" ? std::optional<uint32_t>(1) : std::nullopt;
    });
    previous_ = DiagnosticLog::Install(log_.get());
  }
  void TearDown() override {
    DiagnosticLog::Install(previous_);
  }
  int LinesContaining(const std::string& text) {
    std::ifstream in(log_->CurrentPath());
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
  // Posts ordinary items until only `room` more fit.
  void Fill(Mailbox& box, size_t room = 0) {
    for (size_t i = 0; i + room < Mailbox::kMaxItems; ++i) {
      ASSERT_TRUE(box.Post(ItemKind::kLogStatus, Payload(6), 1));
    }
  }

  ManualClock clock_;
  ScopedTempDir temp_{"mailbox"};
  const std::filesystem::path dir_ = std::filesystem::path(temp_.path()) / "logs";  // made by the log
  std::unique_ptr<DiagnosticLog> log_;
  DiagnosticLog* previous_ = nullptr;
};

TEST_F(MailboxBoundTest, FullMailboxDropsOrdinaryItemsAndLogsOnceEachBurst) {
  Mailbox box("PUSHER");
  Fill(box);
  EXPECT_FALSE(box.Post(ItemKind::kChannelValues, Payload(100), 1));
  EXPECT_FALSE(box.Post(ItemKind::kLogStatus, Payload(6), 10));
  std::vector<ItemRef> shared = SharedRefs({Payload(100)});
  EXPECT_EQ(box.PostItemsMany(ItemKind::kChannelValues, shared, 1), 0u);
  EXPECT_EQ(box.size(), Mailbox::kMaxItems);
  EXPECT_EQ(box.dropped(), 3u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 1);

  // Room again ends the burst; the next drop starts a new one.
  ReadNow(box);
  ASSERT_LT(box.size(), Mailbox::kMaxItems);
  while (box.size() < Mailbox::kMaxItems) ASSERT_TRUE(box.Post(ItemKind::kLogStatus, Payload(6), 1));
  EXPECT_FALSE(box.Post(ItemKind::kLogStatus, Payload(6), 1));
  EXPECT_EQ(box.dropped(), 4u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 2);
}

// Posting many at once meets the bound as single posts would: the items
// that fit are queued, the rest dropped and counted, one line a burst.
TEST_F(MailboxBoundTest, ManySharedItemsFillTheMailboxAndTheRestAreDroppedAsOneBurst) {
  Mailbox box("PUSHER");
  Fill(box, 2);
  std::vector<ItemRef> many = SharedRefs({Tag(0), Tag(1), Tag(2), Tag(3), Tag(4)});
  EXPECT_EQ(box.PostItemsMany(ItemKind::kChannelValues, many, 1), 2u);
  EXPECT_EQ(box.size(), Mailbox::kMaxItems);
  EXPECT_EQ(box.dropped(), 3u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 1);
  EXPECT_EQ(LinesContaining("1 dropped in all"), 1);  // the line counts up to the first drop
  // Still full: the burst goes on without another line.
  many = SharedRefs({Tag(9), Tag(9)});
  EXPECT_EQ(box.PostItemsMany(ItemKind::kChannelValues, many, 1), 0u);
  EXPECT_EQ(box.dropped(), 5u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 1);
}

// A full mailbox drops shared items as it drops single posts, and lets go
// of their holds at once.
TEST_F(MailboxBoundTest, SharedItemsBeyondTheBoundAreDroppedWithTheirHolds) {
  Mailbox box("PUSHER");
  Fill(box, 1);
  SharedItems* items = SharedItems::Make();
  items->bytes() = Payload(37, 0);
  items->AddHolds(3);
  std::vector<ItemRef> refs;
  for (int i = 0; i < 3; ++i) refs.emplace_back(ItemPlace{items, 0, 37});
  EXPECT_EQ(box.PostItemsMany(ItemKind::kChannelValues, refs, 1), 1u);
  EXPECT_EQ(box.dropped(), 2u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 1);
  items->AddHolds(1);
  items->Release(2);  // the maker's and the one just added: the queued item's is left
  EXPECT_TRUE(items->HeldOnlyByCaller());
}

// Posted by their places, the items that fit take a hold and those dropped
// none.
TEST_F(MailboxBoundTest, PlacesBeyondTheBoundAreDroppedWithoutHolds) {
  Mailbox box("PUSHER");
  Fill(box, 2);
  SharedItems* items = SharedItems::Make();
  std::copy_n(Payload(4 * 37, 0).begin(), 4 * 37, items->Extend(4 * 37));
  std::vector<ItemPlace> places;
  for (uint32_t i = 0; i < 4; ++i) places.push_back(ItemPlace{items, 37 * i, 37});
  EXPECT_EQ(box.PostItemPlaces(ItemKind::kChannelValues, places, 1), 2u);
  EXPECT_EQ(box.size(), Mailbox::kMaxItems);
  EXPECT_EQ(box.dropped(), 2u);
  EXPECT_EQ(LinesContaining("Mailbox PUSHER full"), 1);
  EXPECT_FALSE(items->HeldOnlyByCaller());
  while (box.size() != 0) ReadNow(box);
  EXPECT_TRUE(items->HeldOnlyByCaller());
  items->Release(1);
}

TEST_F(MailboxBoundTest, StopAndBatchMarkersAreNeverLostWhenFull) {
  Mailbox box("PUSHER");
  Fill(box);
  // The reader has entered batch mode (it took the begin) when the mailbox
  // filled up: the end must still arrive so that it can leave batch mode.
  ASSERT_TRUE(box.Post(ItemKind::kBatchBegins, {}, 10));
  EXPECT_EQ(ReadNow(box).kind, ItemKind::kBatchBegins);
  EXPECT_FALSE(box.Post(ItemKind::kChannelValues, Payload(), 1));
  ASSERT_TRUE(box.Post(ItemKind::kBatchEnds, {}, 10));
  EXPECT_EQ(box.WaitForHead({ItemKind::kBatchEnds, ItemKind::kStop}, Mailbox::kPoll), MailboxStatus::kOk);
  EXPECT_EQ(ReadNow(box).kind, ItemKind::kBatchEnds);
  ASSERT_TRUE(box.Post(ItemKind::kStop, {}, 16));
  EXPECT_EQ(ReadNow(box).kind, ItemKind::kStop);
}

TEST_F(MailboxBoundTest, AnEmptyBatchPostedWhileFullLeavesNoMarkersBehind) {
  Mailbox box("PUSHER");
  Fill(box);
  for (int batch = 0; batch < 1000; ++batch) {
    ASSERT_TRUE(box.Post(ItemKind::kBatchBegins, {}, 10));
    EXPECT_FALSE(box.Post(ItemKind::kChannelValues, Payload(), 1));
    ASSERT_TRUE(box.Post(ItemKind::kBatchEnds, {}, 10));
  }
  EXPECT_EQ(box.size(), Mailbox::kMaxItems);
  ItemKind head;
  ASSERT_EQ(box.PeekHead(&head, Mailbox::kPoll), MailboxStatus::kOk);
  EXPECT_EQ(head, ItemKind::kLogStatus);
}

TEST(MailboxWaitTest, BlockedReaderGetsAPostFromAnotherThreadOrAWakeUp) {
  Mailbox box("DCOM_IN");
  auto reader = std::async(std::launch::async, [&box] {
    MailboxItem item;
    const MailboxStatus status = box.Read(&item, Mailbox::kForever);
    return std::make_pair(status, item.kind);
  });
  EXPECT_TRUE(box.Post(ItemKind::kPeerMessage, EncodePeerInbox({1, {2}}), 1));
  ASSERT_EQ(reader.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(reader.get(), std::make_pair(MailboxStatus::kOk, ItemKind::kPeerMessage));

  auto sleeper = std::async(std::launch::async, [&box] {
    MailboxItem item;
    return box.Read(&item, Mailbox::kForever);
  });
  box.Wake();
  ASSERT_EQ(sleeper.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(sleeper.get(), MailboxStatus::kWoken);
  // The wake-up was consumed: a poll sees only the empty mailbox.
  MailboxItem item;
  EXPECT_EQ(box.Read(&item, Mailbox::kPoll), MailboxStatus::kEmpty);
  EXPECT_EQ(box.Read(&item, milliseconds(1)), MailboxStatus::kTimeout);
}

// A reader blocked on an empty mailbox gets a batch's begins before the
// batch's items, whichever post woke it.
TEST(MailboxWaitTest, BlockedReaderGetsTheBatchBeginsBeforeTheBatchsItems) {
  Mailbox box("PUSHER");
  auto reader = std::async(std::launch::async, [&box] {
    MailboxItem item;
    const MailboxStatus status = box.Read(&item, Mailbox::kForever);
    return std::make_pair(status, item.kind);
  });
  ASSERT_TRUE(box.Post(ItemKind::kBatchBegins, {}, 10));
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(1, 1, 0, 1)), 1));
  ASSERT_EQ(reader.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(reader.get(), std::make_pair(MailboxStatus::kOk, ItemKind::kBatchBegins));
}

// Many items posted at once wake a reader waiting for any item, and one
// waiting for a head of their kind.
TEST(MailboxWaitTest, ManySharedItemsWakeAReaderWaitingForThemAsSinglePostsWould) {
  Mailbox box("PUSHER");
  auto reader = std::async(std::launch::async, [&box] {
    MailboxItem item;
    const MailboxStatus status = box.Read(&item, Mailbox::kForever);
    return std::make_pair(status, item.payload);
  });
  std::vector<ItemRef> many = SharedRefs({Tag(1), Tag(2)});
  ASSERT_EQ(box.PostItemsMany(ItemKind::kLogStatus, many, 1), 2u);
  ASSERT_EQ(reader.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(reader.get(), std::make_pair(MailboxStatus::kOk, Tag(1)));
  (void)ReadNow(box);

  auto waiter = std::async(std::launch::async, [&box] {
    return box.WaitForHead({ItemKind::kLogStatus}, Mailbox::kForever);
  });
  many = SharedRefs({Tag(3), Tag(4)});
  ASSERT_EQ(box.PostItemsMany(ItemKind::kLogStatus, many, 1), 2u);
  ASSERT_EQ(waiter.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(waiter.get(), MailboxStatus::kOk);
  EXPECT_EQ(box.size(), 2u);
}

TEST(MailboxWaitTest, WaitForHeadReturnsWhenTheBatchEndArrives) {
  Mailbox box("PUSHER");
  EXPECT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(1, 1, 0, 1)), 1));
  EXPECT_EQ(box.WaitForHead({ItemKind::kBatchEnds, ItemKind::kStop}, Mailbox::kPoll),
            MailboxStatus::kTimeout);
  auto waiter = std::async(std::launch::async, [&box] {
    return box.WaitForHead({ItemKind::kBatchEnds, ItemKind::kStop}, Mailbox::kForever);
  });
  EXPECT_TRUE(box.Post(ItemKind::kBatchEnds, {}, 10));  // overtakes the queued values
  ASSERT_EQ(waiter.wait_for(kTestDeadline), std::future_status::ready);
  EXPECT_EQ(waiter.get(), MailboxStatus::kOk);
  EXPECT_EQ(box.size(), 2u);
}

// A reader in batch mode may take what was queued before the batch began:
// the wait ends on such a head, and the read merges none of the batch's own.
TEST(MailboxWaitTest, ItemsPostedBeforeAGivenPostEndTheHeadWaitAndMergeOnlyAmongThemselves) {
  Mailbox box("PUSHER");
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(1, 1, 10, 1)), 1));
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(1, 1, 11, 1)), 1));
  ASSERT_TRUE(box.Post(ItemKind::kBatchBegins, {}, 10));
  ASSERT_TRUE(box.Post(ItemKind::kChannelValues, EncodeChannelValues(ValuesRun(1, 1, 12, 1)), 1));
  const MailboxItem begin = ReadNow(box);
  ASSERT_EQ(begin.kind, ItemKind::kBatchBegins);
  EXPECT_EQ(begin.posted, 3u);
  const std::initializer_list<ItemKind> ends = {ItemKind::kBatchEnds, ItemKind::kStop};
  EXPECT_EQ(box.WaitForHead(ends, Mailbox::kPoll), MailboxStatus::kTimeout);
  EXPECT_EQ(box.WaitForHead(ends, Mailbox::kPoll, begin.posted), MailboxStatus::kOk);

  MailboxItem older;
  ASSERT_EQ(box.Read(&older, Mailbox::kPoll, begin.posted), MailboxStatus::kOk);
  EXPECT_EQ(older.posted, 1u);
  ChannelValuesItem run;
  ASSERT_TRUE(DecodeChannelValues(older.payload, &run));
  ASSERT_EQ(run.run.records.size(), 2u);
  EXPECT_EQ(run.run.records.back().time, 11u);
  EXPECT_EQ(box.WaitForHead(ends, Mailbox::kPoll, begin.posted), MailboxStatus::kTimeout);
  EXPECT_EQ(box.size(), 1u);
}

}  // namespace
}  // namespace mv
