#include "server/core/delivery/reduced_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/core/delivery/value_thinning.h"

namespace mv {
namespace {

ChannelValues TenValues(ChannelID id, float first) {
  ChannelValues run;
  run.id = id;
  for (int i = 0; i < 10; ++i) {
    run.records.push_back(ValueRecord{first + static_cast<float>(i), 1000u + 100u * i, 0xC0});
  }
  return run;
}

ChannelValues Decoded(const ItemPlace& place) {
  ChannelValuesItem decoded;
  EXPECT_TRUE(DecodeChannelValues(
      PayloadView(place.items->bytes().data() + place.offset, place.size), &decoded));
  return decoded.run;
}

void ExpectRun(const ChannelValues& expected, const ChannelValues& actual) {
  EXPECT_EQ(expected.id, actual.id);
  EXPECT_EQ(expected.records, actual.records);
}

bool SamePlace(const ItemPlace& a, const ItemPlace& b) {
  return a.items == b.items && a.offset == b.offset && a.size == b.size;
}

TEST(ReducedRunsTest, SinksOfOneIntervalShareOneThinnedItem) {
  ReducedRuns reduced;
  const ChannelValues run = TenValues(7, 0);
  const ItemPlace every = reduced.For(run, 1);
  const ItemPlace thinned = reduced.For(run, 300);
  EXPECT_TRUE(SamePlace(reduced.For(run, 1), every));
  EXPECT_NE(thinned.items, every.items);
  ExpectRun(run, Decoded(every));
  ExpectRun(ThinValues(run, 300), Decoded(thinned));
}

// The runs of a batch lie back to back in one buffer per interval until it
// is sealed; then the next runs go into another.
TEST(ReducedRunsTest, RunsOfABatchShareABufferUntilItIsSealed) {
  ReducedRuns reduced;
  std::vector<ItemPlace> places;
  for (ChannelID id = 1; id <= 3; ++id) {
    places.push_back(reduced.For(TenValues(id, static_cast<float>(id)), 1));
    reduced.Clear();
  }
  EXPECT_EQ(places[1].items, places[0].items);
  EXPECT_EQ(places[2].items, places[0].items);
  EXPECT_EQ(places[1].offset, places[0].offset + places[0].size);
  places[0].items->AddHolds(1);  // a mailbox holds the first run
  reduced.Seal();
  const ItemPlace after = reduced.For(TenValues(4, 4), 1);
  EXPECT_NE(after.items, places[0].items);
  for (ChannelID id = 1; id <= 3; ++id) {
    ExpectRun(TenValues(id, static_cast<float>(id)), Decoded(places[id - 1]));
  }
  ExpectRun(TenValues(4, 4), Decoded(after));
  places[0].items->Release(1);
}

// A buffer a mailbox still holds is never written again; once every holder
// let go, it carries later runs. A buffer outlives the intake's own hold
// while a mailbox holds it.
TEST(ReducedRunsTest, ABufferIsReusedOnlyOnceNoMailboxHoldsIt) {
  SharedItems* first = nullptr;
  {
    ReducedRuns reduced;
    const ItemPlace held = reduced.For(TenValues(1, 0), 1);
    first = held.items;
    first->AddHolds(1);  // posted: a mailbox holds it
    reduced.Seal();
    const ItemPlace second = reduced.For(TenValues(2, 50), 1);
    EXPECT_NE(second.items, first);
    reduced.Seal();
    ExpectRun(TenValues(1, 0), Decoded(held));

    first->Release(1);  // the mailbox let go
    const ItemPlace third = reduced.For(TenValues(3, 90), 1);
    EXPECT_EQ(third.items, first);
    ExpectRun(TenValues(3, 90), Decoded(third));
    ExpectRun(TenValues(2, 50), Decoded(second));

    third.items->AddHolds(1);  // posted again, and the intake goes away
    reduced.Seal();
  }
  EXPECT_TRUE(first->HeldOnlyByCaller());  // the mailbox's hold is the last
  ExpectRun(TenValues(3, 90),
            Decoded(ItemPlace{first, 0, static_cast<uint32_t>(first->bytes().size())}));
  first->Release(1);  // frees it (the sanitized build checks nothing leaks)
}

// A full mailbox drops the newer items first: a buffer freed that way is
// reused even while an older one is still held.
TEST(ReducedRunsTest, AFreeBufferIsReusedWhileAnOlderOneIsStillHeld) {
  ReducedRuns reduced;
  const ItemPlace older = reduced.For(TenValues(1, 0), 1);
  older.items->AddHolds(1);
  reduced.Seal();
  const ItemPlace dropped = reduced.For(TenValues(2, 0), 1);
  reduced.Seal();
  const ItemPlace next = reduced.For(TenValues(3, 0), 1);
  EXPECT_EQ(next.items, dropped.items);
  ExpectRun(TenValues(1, 0), Decoded(older));
  older.items->Release(1);
}

}  // namespace
}  // namespace mv
