/*
 * Checks packed channel ids, file time conversions, quality classes and the manual clock against
 * worked values.
 */
#include <gtest/gtest.h>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "platform/filetime.h"
#include "common/quality.h"

namespace mv {
namespace {

TEST(ChannelIdTest, FieldsRoundTrip) {
  const ChannelID id = MakeChannelId(5, 3, 0x123456);
  EXPECT_EQ(ComputerIdOf(id), 5u);
  EXPECT_EQ(SourceSlotOf(id), 3u);
  EXPECT_EQ(ChannelNumberOf(id), 0x123456u);
  // The computer id starts at bit 27 and the slot at bit 24, which leaves the low 24 bits for the
  // channel number.
  EXPECT_EQ(MakeSourceId(5, 3), (5u << 27) | (3u << 24));
  EXPECT_TRUE(ChannelBelongsToSource(id, MakeSourceId(5, 3)));
  EXPECT_FALSE(ChannelBelongsToSource(id, MakeSourceId(5, 2)));
  // These values set all 32 bits, so a sign-extending shift would return something other than 31.
  EXPECT_EQ(ComputerIdOf(MakeChannelId(31, 7, 0xFFFFFF)), 31u);
}

TEST(FileTimeTest, UnixEpochAndCurrencyBits) {
  EXPECT_EQ(UnixNanosToFileTime(0), kUnixEpochFileTime);
  // A tick is 100 ns, so 15 ticks are 1500 ns.
  EXPECT_EQ(FileTimeToUnixNanos(kUnixEpochFileTime + 15), 1500);
  const FileTime t = 133485408000000000ull;
  EXPECT_EQ(CurrencyBitsToFileTime(FileTimeToCurrencyBits(t)), t);
  EXPECT_EQ(DNToFileTime(FileTimeToDN(t)), t);
}

TEST(QualityTest, Classes) {
  EXPECT_TRUE(IsGood(kQualityGood));
  EXPECT_TRUE(IsBad(kQualityOutOfService));
  EXPECT_TRUE(IsUncertain(0x41));
  EXPECT_EQ(ClassOf(0xC3), QualityClass::kGood);
}

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(1000);
  EXPECT_EQ(clock.Now(), 1000u);
  // Only the difference is checked, so the monotonic clock may start at any value.
  const uint64_t mono = clock.MonotonicMillis();
  clock.AdvanceMillis(250);
  EXPECT_EQ(clock.Now(), 1000u + 250 * kTicksPerMillisecond);
  EXPECT_EQ(clock.MonotonicMillis(), mono + 250);
  EXPECT_GT(SystemClock::Instance().Now(), kUnixEpochFileTime);
}

}  // namespace
}  // namespace mv
