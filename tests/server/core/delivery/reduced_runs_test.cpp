#include "server/core/delivery/reduced_runs.h"

#include <gtest/gtest.h>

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

ChannelValues Decoded(const SharedPayload& item) {
  ChannelValuesItem decoded;
  EXPECT_TRUE(DecodeChannelValues(*item, &decoded));
  return decoded.run;
}

void ExpectRun(const ChannelValues& expected, const ChannelValues& actual) {
  EXPECT_EQ(expected.id, actual.id);
  EXPECT_EQ(expected.records, actual.records);
}

TEST(ReducedRunsTest, SinksOfOneIntervalShareOneThinnedItem) {
  ReducedRuns reduced;
  const ChannelValues run = TenValues(7, 0);
  const SharedPayload every = reduced.For(run, 1);
  const SharedPayload thinned = reduced.For(run, 300);
  EXPECT_EQ(reduced.For(run, 1), every);
  EXPECT_NE(thinned, every);
  ExpectRun(run, Decoded(every));
  ExpectRun(ThinValues(run, 300), Decoded(thinned));
}

// An item a mailbox still holds is never written again; once every holder
// let go, its memory carries a later run.
TEST(ReducedRunsTest, AnItemIsReusedOnlyOnceNoMailboxHoldsIt) {
  ReducedRuns reduced;
  SharedPayload held = reduced.For(TenValues(1, 0), 1);
  const Payload* first_storage = held.get();
  reduced.Clear();
  const SharedPayload second = reduced.For(TenValues(2, 50), 1);
  EXPECT_NE(second.get(), first_storage);
  ExpectRun(TenValues(1, 0), Decoded(held));
  ExpectRun(TenValues(2, 50), Decoded(second));

  held.reset();
  reduced.Clear();
  const SharedPayload third = reduced.For(TenValues(3, 90), 1);
  EXPECT_EQ(third.get(), first_storage);
  ExpectRun(TenValues(3, 90), Decoded(third));
  ExpectRun(TenValues(2, 50), Decoded(second));
}

}  // namespace
}  // namespace mv
