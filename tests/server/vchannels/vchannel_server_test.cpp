/*
 * Drives a virtual channel server against a fake core and, except in the last test, a clock moved
 * by hand, so that results and time stamps are exact. Values enter through OnNewValues or Feed and
 * make event-driven formulas run; the results are read from what the core was handed or from the
 * server's latest samples. Timed channels run when a test calls RunCalculationPeriod, while the
 * last test leaves that to the real thread. Editing the fake core's channels tells the server
 * nothing by itself, so a call of OnChannelChanged has to follow.
 */
#include "server/vchannels/vchannel_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "tests/server/vchannels/vchannel_test_fixture.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

TEST_F(VChannelServerTest, StartRegistersTheSourceAndKnowsEveryCoreChannel) {
  EXPECT_EQ(core.reserved_name, "VChannels|VCHN");
  EXPECT_TRUE(core.slot_in_use);
  EXPECT_EQ(server.SourceId(), kSource);
  ASSERT_NE(server.FindRecord(kA), nullptr);
  EXPECT_EQ(server.FindRecord(kA)->name(), "a");
  EXPECT_EQ(server.GetChannelVTQ(kA).quality, kQualityOutOfService);
}

TEST_F(VChannelServerTest, NumbersAreTakenFromZeroReusedAndLimitedToOneThousand) {
  ChannelID first = server.NewVirtualChannel();
  EXPECT_EQ(first, kSource);
  server.RemoveVirtualChannel(first, true);
  EXPECT_EQ(server.NewVirtualChannel(), kSource);
  // Number 0 is already taken above, so starting at 1 adds 999 channels and makes exactly 1000.
  for (int i = 1; i < CVChannelServer::kMaxVirtualChannels; ++i) server.NewVirtualChannel();
  EXPECT_EQ(server.VirtualChannelCount(), 1000);
  EXPECT_EQ(server.NewVirtualChannel(), kNoChannel);
  ChannelID id = kNoChannel;
  // With an unset id SetChannel asks for a new channel; when no number is left the id stays
  // kNoChannel, which is how a caller learns of the failure.
  server.SetChannel(&id, VChannelProperties{}, false);
  EXPECT_EQ(id, kNoChannel);
}

TEST_F(VChannelServerTest, SetChannelDefinesTheCoreChannelAndTakesItsName) {
  // Gives kC the wanted name first, so that the core must answer the definition with another one,
  // x2, and the server has to adopt it in both its channel and its input record.
  core.AddForeign(kC, "x");
  ChannelID id = kNoChannel;
  VChannelProperties p;
  p.name = "x";
  p.description = "first";
  p.units = "V";
  p.exponent = -3;
  p.lower_limit = -1.5;
  p.upper_limit = 2.5;
  server.SetChannel(&id, p, false);
  ASSERT_EQ(id, kSource);
  const VChannelDefinition& d = core.channels.at(id).definition;
  EXPECT_EQ(core.channels.at(id).name, "x2");
  EXPECT_EQ(d.units, "V");
  EXPECT_EQ(d.exponent, -3);
  EXPECT_EQ(d.lower_limit, -1.5);
  VChannelInformation info;
  ASSERT_TRUE(server.GetChannelInformation(id, &info));
  EXPECT_EQ(info.name, "x2");
  EXPECT_EQ(server.FindRecord(id)->name(), "x2");
  EXPECT_EQ(info.flags, kVChannelWritable);

  p.description = "`";  // keeps the description
  p.name = "y";
  server.SetChannel(&id, p, false);
  ASSERT_TRUE(server.GetChannelInformation(id, &info));
  EXPECT_EQ(info.description, "first");
  EXPECT_EQ(info.name, "y");
}

TEST_F(VChannelServerTest, SetChannelNeverTouchesAChannelThatIsNotVirtual) {
  // The create flag makes no difference for an identifier outside the server's own source: the id
  // is reset and the channel is renamed neither in the server nor in the core.
  for (bool create : {false, true}) {
    ChannelID id = kA;
    VChannelProperties p;
    p.name = "renamed";
    server.SetChannel(&id, p, create);
    EXPECT_EQ(id, kNoChannel);
    EXPECT_EQ(server.FindRecord(kA)->name(), "a");
    EXPECT_EQ(core.channels.at(kA).name, "a");
  }
  ChannelID beyond = kSource + 1000;
  server.SetChannel(&beyond, VChannelProperties{}, true);
  EXPECT_EQ(beyond, kNoChannel);
}

TEST_F(VChannelServerTest, CoreChannelChangesUpdateOnlyForeignInputRecords) {
  const ChannelID sum = Formula("sum", "a + b");
  core.channels[kA].name = "a_new";
  server.OnChannelChanged(kA);
  EXPECT_EQ(server.FindRecord(kA)->name(), "a_new");
  // The printed text follows the rename although the formula was not set again, so compiled code
  // is tied to the channel and not to the name it was written with.
  EXPECT_EQ(PrintedFormula(sum), "a_new + b");

  // An own channel reported by the core is ignored.
  core.channels.erase(sum);
  server.OnChannelChanged(sum);
  EXPECT_NE(server.FindChannel(sum), nullptr);
  EXPECT_NE(server.FindRecord(sum), nullptr);

  // A foreign channel removed from the core loses only its input record.
  core.channels.erase(kA);
  server.OnChannelChanged(kA);
  EXPECT_EQ(server.FindRecord(kA), nullptr);
  EXPECT_NE(server.FindChannel(sum), nullptr);
  Feed(kA, 1.0, 100);  // no record: skipped
  EXPECT_TRUE(core.ValuesOf(sum).empty());

  // Back again: the formula follows it again.
  core.AddForeign(kA, "a");
  server.OnChannelChanged(kA);
  Feed(kA, 2.0, 200);
  // The record is new and b has had no value, which counts as 0, so the sum is 2 + 0.
  ASSERT_EQ(core.ValuesOf(sum).size(), 1u);
  EXPECT_EQ(core.ValuesOf(sum)[0].value, 2.0);
}

// Each run's record is looked for at the run's place in the batch before:
// other channels at those places, a record made again and a record gone
// since then must still each get exactly their own runs.
TEST_F(VChannelServerTest, RunsReachTheirRecordsWhateverChangedSinceTheBatchBefore) {
  // Places in this batch are a 0 and b 1; the next batch has b 0 and c 1, so a lookup by place
  // alone would give b's value to a.
  server.OnNewValues({ChannelValues{kA, {{1.0f, 100, 0xC0}}}, ChannelValues{kB, {{2.0f, 100, 0xC0}}}});
  EXPECT_EQ(Latest(kA), 1.0);
  EXPECT_EQ(Latest(kB), 2.0);
  server.OnNewValues({ChannelValues{kB, {{3.0f, 200, 0xC0}}}, ChannelValues{kC, {{4.0f, 200, 0xC0}}}});
  EXPECT_EQ(Latest(kA), 1.0);
  EXPECT_EQ(Latest(kB), 3.0);
  EXPECT_EQ(Latest(kC), 4.0);

  // kB's record goes, another channel's comes (likely where it was) and kB's
  // is made again.
  constexpr ChannelID kD = MakeChannelId(1, 1, 13);
  core.channels.erase(kB);
  server.OnChannelChanged(kB);
  core.AddForeign(kD, "d");
  server.OnChannelChanged(kD);
  core.AddForeign(kB, "b");
  server.OnChannelChanged(kB);
  // kD may now sit where b's record was, so its time 0 below shows that b's run did not land
  // there.
  server.OnNewValues({ChannelValues{kB, {{5.0f, 50, 0xC0}}}, ChannelValues{kC, {{6.0f, 300, 0xC0}}}});
  EXPECT_EQ(Latest(kB), 5.0);  // a new record: older than the old one's latest
  EXPECT_EQ(Latest(kC), 6.0);
  EXPECT_EQ(server.GetChannelVTQ(kD).time, 0u);

  core.channels.erase(kC);
  server.OnChannelChanged(kC);
  server.OnNewValues({ChannelValues{kB, {{7.0f, 400, 0xC0}}}, ChannelValues{kC, {{8.0f, 400, 0xC0}}}});
  EXPECT_EQ(Latest(kB), 7.0);
  EXPECT_EQ(server.FindRecord(kC), nullptr);
}

TEST_F(VChannelServerTest, EventDrivenChannelIsCalculatedOncePerTimeStampAndDeliveredAtOnce) {
  const ChannelID sum = Formula("sum", "a + b");
  // The runs are merged by time before calculating: 1 + 10 at 100, then 2 + 20 at 200. The values
  // of one time stamp are applied together, so there is no in-between result such as 1 + 0, and
  // both results go to the core in one delivery.
  server.OnNewValues({ChannelValues{kA, {{1.0f, 100, 0xC0}, {2.0f, 200, 0xC0}}},
                      ChannelValues{kB, {{10.0f, 100, 0xC0}, {20.0f, 200, 0xC0}}}});
  const std::vector<VChannelResult> results = core.ValuesOf(sum);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].value, 11.0);
  EXPECT_EQ(results[0].time, 100u);
  EXPECT_EQ(results[1].value, 22.0);
  EXPECT_EQ(results[1].time, 200u);
  EXPECT_EQ(core.deliveries, 1);
  EXPECT_EQ(Latest(sum), 22.0);
}

TEST_F(VChannelServerTest, RunsOutOfTimeOrderAreAppliedInTimeOrder) {
  const ChannelID diff = Formula("d", "a - b");
  // Applied in time order, a = 1 at 100 gives 1 - 0, b = 2 at 200 gives 1 - 2, and a = 5 at 300
  // gives 5 - 2. The order matters because a value older than the channel's latest sample is
  // ignored.
  server.OnNewValues({ChannelValues{kA, {{5.0f, 300, 0xC0}, {1.0f, 100, 0xC0}}},
                      ChannelValues{kB, {{2.0f, 200, 0xC0}}}});
  const std::vector<VChannelResult> results = core.ValuesOf(diff);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].value, 1.0);
  EXPECT_EQ(results[1].value, -1.0);
  EXPECT_EQ(results[2].value, 3.0);
  EXPECT_EQ(server.FindRecord(kA)->GetSample(1).value, 1.0);  // previous sample
}

TEST_F(VChannelServerTest, LateWithheldAndMarkerValuesChangeNothing) {
  const ChannelID twice = Formula("t", "a * 2");
  Feed(kA, 4.0, 1000);
  ASSERT_EQ(core.ValuesOf(twice).size(), 1u);
  Feed(kA, 9.0, 999);                         // older than the latest
  // Withheld qualities, also as the core hands them on with its
  // not-archived bit set.
  for (const Quality q : {0x05, 0x06, 0xC4, 0x25, 0x26, 0xE4}) Feed(kA, 9.0, 2000, q);
  Feed(kA, 0.0, 3000, kQualityOutOfService);  // the archive's first-value marker
  EXPECT_EQ(core.ValuesOf(twice).size(), 1u);
  EXPECT_EQ(Latest(kA), 4.0);
  // The same time stamp replaces the latest sample.
  Feed(kA, 5.0, 1000);
  EXPECT_EQ(core.ValuesOf(twice).back().value, 10.0);
}

// The runs of a channel no formula reads are applied each on its own; every
// batch must still end in the samples it gives applied in global time order,
// whether or not a formula reads another channel of the batch (b).
TEST_F(VChannelServerTest, ChannelsNoFormulaReadsEndInTheSamplesOfTimeOrder) {
  struct Row {
    const char* name;
    std::vector<ChannelValues> runs;
    InputSample latest;
    InputSample previous;
  };
  // In the replacement row 3 takes the place of 2 at time 200, so the previous sample is still the
  // one from 100. In the last row the marker and the withheld value leave no trace, not even as
  // the previous sample.
  const Row rows[] = {
      {"one run in time order", {{kA, {{1.0f, 100, 0xC0}, {2.0f, 200, 0xC0}, {3.0f, 300, 0xC0}}}},
       {3.0, 300, 0xC0}, {2.0, 200, 0xC0}},
      {"one run out of time order", {{kA, {{1.0f, 200, 0xC0}, {2.0f, 100, 0xC0}}}},
       {1.0, 200, 0xC0}, {2.0, 100, 0xC0}},
      {"two runs of one channel interleave in time",
       {{kA, {{1.0f, 100, 0xC0}, {3.0f, 300, 0xC0}}}, {kB, {{9.0f, 100, 0xC0}}},
        {kA, {{2.0f, 200, 0xC0}}}},
       {3.0, 300, 0xC0}, {2.0, 200, 0xC0}},
      {"two adjacent runs of one channel",
       {{kA, {{1.0f, 100, 0xC0}, {3.0f, 300, 0xC0}}}, {kA, {{2.0f, 200, 0xC0}}}},
       {3.0, 300, 0xC0}, {2.0, 200, 0xC0}},
      {"runs in descending identifier order",
       {{kB, {{9.0f, 100, 0xC0}}}, {kA, {{1.0f, 100, 0xC0}, {2.0f, 200, 0xC0}}}},
       {2.0, 200, 0xC0}, {1.0, 100, 0xC0}},
      {"a second value at the same time replaces the latest",
       {{kA, {{1.0f, 100, 0xC0}, {2.0f, 200, 0xC0}, {3.0f, 200, 0xC0}}}},
       {3.0, 200, 0xC0}, {1.0, 100, 0xC0}},
      {"marker and withheld values between",
       {{kA, {{1.0f, 100, 0xC0}, {0.0f, 150, kQualityOutOfService}, {7.0f, 200, 0x05},
              {2.0f, 300, 0xC0}}}},
       {2.0, 300, 0xC0}, {1.0, 100, 0xC0}},
  };
  // The rows run twice because a formula on b puts b's values into the time order of the batch,
  // while a's runs are still applied on their own; a must end the same either way.
  for (const bool b_is_read : {false, true}) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (b_is_read ? ", b read" : ""));
    FakeCore fresh_core;
    fresh_core.AddForeign(kA, "a");
    fresh_core.AddForeign(kB, "b");
    CVChannelServer fresh(fresh_core, clock);
    fresh.Begin(/*with_thread=*/false);
    if (b_is_read) {
      ChannelID twice = kNoChannel;
      VChannelProperties p;
      p.name = "twice";
      fresh.SetChannel(&twice, p, false);
      ASSERT_GE(fresh.SetChannelFormula(twice, "b * 2", 0), 0);
    }
    fresh.OnNewValues(row.runs);
    const CDataChannel* a = fresh.FindRecord(kA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSample(0).value, row.latest.value);
    EXPECT_EQ(a->GetSample(0).time, row.latest.time);
    EXPECT_EQ(a->GetSample(1).value, row.previous.value);
    EXPECT_EQ(a->GetSample(1).time, row.previous.time);
  }
  }
}

TEST_F(VChannelServerTest, FormulaOnAChannelNoFormulaReadBeforeSeesItsLatestSamples) {
  server.OnNewValues({ChannelValues{kB, {{4.0f, 100, 0xC0}, {5.0f, 200, 0xC0}}}});
  // The backquote after b reads its previous sample. The values 4 and 5 came before a formula read
  // b, yet both are there: 1 + 5 * 10 + 4 = 55.
  const ChannelID sum = Formula("sum", "a + b * 10 + b`");
  Feed(kA, 1.0, 300);
  ASSERT_EQ(core.ValuesOf(sum).size(), 1u);
  EXPECT_EQ(core.ValuesOf(sum)[0].value, 55.0);
  // Now read, b takes its part in the time order of a batch again.
  server.OnNewValues({ChannelValues{kA, {{2.0f, 400, 0xC0}}},
                      ChannelValues{kB, {{6.0f, 350, 0xC0}, {7.0f, 400, 0xC0}}}});
  const std::vector<VChannelResult> results = core.ValuesOf(sum);
  ASSERT_EQ(results.size(), 3u);
  // At 350 a is still 1 and b goes from 5 to 6; at 400 both channels change before the one
  // calculation.
  EXPECT_EQ(results[1].value, 1.0 + 60.0 + 5.0);
  EXPECT_EQ(results[2].value, 2.0 + 70.0 + 6.0);
}

TEST_F(VChannelServerTest, ChannelWaitingToBeCalculatedIsCalculatedByABatchNoFormulaReads) {
  const ChannelID x = Formula("x", "");
  const ChannelID y = Formula("y", "x * 2");
  ASSERT_GE(server.SetChannelFormula(x, "5", 0), 0);  // marks y, calculates nothing
  EXPECT_TRUE(core.ValuesOf(y).empty());
  // No formula reads c, so this batch starts no calculation of its own; it must still carry out
  // the one left waiting for y, 5 * 2.
  Feed(kC, 1.0, 100);
  ASSERT_EQ(core.ValuesOf(y).size(), 1u);
  EXPECT_EQ(core.ValuesOf(y)[0].value, 10.0);
}

TEST_F(VChannelServerTest, DependantsAreCalculatedInPassesOfIdentifierOrder) {
  // "first" (number 0) reads "second" (number 1); both read a. In the pass
  // that a's value starts, first is calculated before second, so it sees
  // second's old value and is not calculated again for this time stamp.
  const ChannelID first = Formula("first", "");
  const ChannelID second = Formula("second", "a * 10");
  ASSERT_LT(first, second);
  server.SetChannelFormula(first, "a + second", 0);
  Feed(kA, 1.0, 100);
  EXPECT_EQ(core.ValuesOf(second).back().value, 10.0);
  ASSERT_EQ(core.ValuesOf(first).size(), 1u);
  EXPECT_EQ(core.ValuesOf(first).back().value, 1.0);

  // A chain towards higher numbers runs through in one pass.
  const ChannelID c3 = Formula("c3", "second + 1");
  const ChannelID c4 = Formula("c4", "c3 + 1");
  // second becomes 20, c3 21 and c4 22, since each has a higher number than the channel it reads.
  // first runs before second and still adds the old 10.
  Feed(kA, 2.0, 200);
  EXPECT_EQ(core.ValuesOf(c4).back().value, 22.0);
  EXPECT_EQ(core.ValuesOf(c3).size(), 1u);
  EXPECT_EQ(core.ValuesOf(first).back().value, 2.0 + 10.0);
}

TEST_F(VChannelServerTest, LongChainOfDependantsIsCalculatedOnce) {
  ChannelID previous = Formula("n0", "a + 1");
  for (int i = 1; i < 300; ++i) {
    previous = Formula("n" + std::to_string(i), "n" + std::to_string(i - 1) + " + 1");
  }
  Feed(kA, 0.0, 100);
  // One result for each of the 300 channels: the identifiers rise in reading order, so a channel
  // is calculated after the one it reads, and the last value is 0 + 300.
  EXPECT_EQ(core.values.size(), 300u);
  EXPECT_EQ(core.ValuesOf(previous).back().value, 300.0);
}

TEST_F(VChannelServerTest, TimedChannelsRunOnTheirDueTimesAndDeliverEveryTenthSecond) {
  const int64_t kInterval = 200 * kTicksPerMillisecond;
  const ChannelID timed = Formula("timed", "a + 1", kInterval);
  Feed(kA, 1.0, 5);
  EXPECT_TRUE(core.ValuesOf(timed).empty());  // timed channels ignore inputs
  const FileTime start = clock.Now();
  server.RunCalculationPeriod();  // first due time: now
  EXPECT_EQ(server.PendingResultCount(), 1u);
  EXPECT_TRUE(core.values.empty());  // the last delivery was just now
  // 150 ms is past the delivery spacing of 100 ms but short of the 200 ms interval, so the waiting
  // result goes out without a second calculation, still carrying its due time.
  clock.AdvanceMillis(150);
  server.RunCalculationPeriod();
  ASSERT_EQ(core.ValuesOf(timed).size(), 1u);
  EXPECT_EQ(core.ValuesOf(timed)[0].time, start);
  EXPECT_EQ(core.ValuesOf(timed)[0].value, 2.0);
  clock.AdvanceMillis(700);  // missed periods are skipped, the phase stays
  server.RunCalculationPeriod();
  ASSERT_EQ(core.ValuesOf(timed).size(), 2u);
  // The clock is now at 850 ms: the due times 200, 400 and 600 are passed over and the one at 800
  // is used. The next is 1000, so the further call below adds nothing.
  EXPECT_EQ(core.ValuesOf(timed)[1].time, start + 4 * kInterval);
  server.RunCalculationPeriod();
  EXPECT_EQ(core.ValuesOf(timed).size(), 2u);
}

TEST_F(VChannelServerTest, TimedChannelTriggersEventDrivenDependants) {
  const ChannelID timed = Formula("timed", "a + 1", 100 * kTicksPerMillisecond);
  const ChannelID follower = Formula("follower", "timed * 2");
  Feed(kA, 3.0, 5);
  clock.AdvanceMillis(200);
  server.RunCalculationPeriod();
  ASSERT_EQ(core.ValuesOf(follower).size(), 1u);
  EXPECT_EQ(core.ValuesOf(follower)[0].value, 8.0);
  EXPECT_EQ(core.ValuesOf(timed).size(), 1u);
}

TEST_F(VChannelServerTest, FormulasReadingMissingChannelsPublishOutOfService) {
  const ChannelID id = Formula("m", "a + b");
  server.RemoveVirtualChannel(kB, true);  // only the input record of b goes
  EXPECT_EQ(server.FindRecord(kB), nullptr);
  Feed(kA, 1.0, 100);
  ASSERT_EQ(core.ValuesOf(id).size(), 1u);
  EXPECT_EQ(core.ValuesOf(id)[0].quality, kQualityOutOfService);
}

TEST_F(VChannelServerTest, FormulaFlagsAndFailedCompilations) {
  struct Case {
    const char* formula;
    int flags;
  };
  const ChannelID id = Formula("f", "");
  // Writable covers an empty text, a single number and formulas that read their own channel. A
  // channel's own name does not count as referring to others, so f + 1 is writable only, while a +
  // f has both flags.
  const Case cases[] = {
      {"", kVChannelWritable},
      {"12.5", kVChannelWritable},
      {"f + 1", kVChannelWritable},
      {"a + f", kVChannelWritable | kVChannelRefersToOthers},
      {"a * 2", kVChannelRefersToOthers},
      {"ros_tee(1, 0.3, 0.3, 2, 210000, a, b)", kVChannelRosette | kVChannelRefersToOthers},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server.SetChannelFormula(id, c.formula, -1), c.flags) << c.formula;
  }
  // A text that does not compile keeps the code; the interval still changes.
  EXPECT_EQ(server.SetChannelFormula(id, "a +* 2", 5), kVChannelRosette | kVChannelRefersToOthers);
  std::optional<std::string> text;
  int64_t interval = 0;
  ASSERT_TRUE(server.GetChannelFormula(id, &text, &interval));
  EXPECT_EQ(interval, 5);
  EXPECT_EQ(text, "ros_tee(1, 0.3, 0.3, 2, 210000, a, b)");
  // A channel that is not virtual gives -1 in place of flags, so callers have to test for a
  // negative result before looking at bits.
  EXPECT_EQ(server.SetChannelFormula(kA, "1", 0), -1);
  EXPECT_FALSE(server.GetChannelFormula(kA, &text, &interval));
}

// A client may set formulas before the channels they name exist: the text
// waits and becomes the code once every name is known, whether the channel
// comes from another source, is renamed to the name, or is a virtual one.
TEST_F(VChannelServerTest, FormulaNamingChannelsNotYetKnownCompilesWhenTheyAppear) {
  constexpr ChannelID kLate = MakeChannelId(1, 1, 20);
  const ChannelID sum = Formula("sum", "a + late + twice");
  EXPECT_EQ(PrintedFormula(sum), "<none>");
  // The late channel first arrives under another name, so its appearance alone resolves nothing;
  // the rename does.
  core.AddForeign(kLate, "early");
  server.OnChannelChanged(kLate);
  EXPECT_EQ(PrintedFormula(sum), "<none>");  // "twice" is still unknown
  core.channels[kLate].name = "late";
  server.OnChannelChanged(kLate);
  EXPECT_EQ(PrintedFormula(sum), "<none>");
  const ChannelID twice = Formula("twice", "a * 2");
  EXPECT_EQ(PrintedFormula(sum), "a + late + twice");
  // sum has the lower number and runs before twice at time 100, when twice has no value yet. The
  // second feed makes sum run again with twice = 6.
  Feed(kA, 3.0, 100);  // twice = 6
  Feed(kLate, 1.0, 200);  // sum = 3 + 1 + 6
  EXPECT_EQ(Latest(twice), 6.0);
  EXPECT_EQ(Latest(sum), 10.0);

  // A later text replaces a waiting one, also one that does not compile;
  // a text that fails for another reason waits for nothing.
  const ChannelID other = Formula("other", "missing + 1");
  // The rejected text discards the waiting one, and since the channel still has no code it counts
  // as writable, like one with an empty formula.
  EXPECT_EQ(server.SetChannelFormula(other, "a +* 2", -1), kVChannelWritable);
  const ChannelID third = Formula("third", "missing * 3");
  EXPECT_EQ(server.SetChannelFormula(third, "b", -1), kVChannelRefersToOthers);
  const ChannelID removed = Formula("removed", "missing - 1");
  server.RemoveVirtualChannel(removed, true);
  core.AddForeign(MakeChannelId(1, 1, 21), "missing");
  server.OnChannelChanged(MakeChannelId(1, 1, 21));
  EXPECT_EQ(PrintedFormula(other), "<none>");
  EXPECT_EQ(PrintedFormula(third), "b");
  EXPECT_EQ(server.FindChannel(removed), nullptr);
}

TEST_F(VChannelServerTest, SwitchingBetweenTimedAndEventDrivenMovesTheSubscriptions) {
  const ChannelID id = Formula("s", "a + 1");
  EXPECT_TRUE(server.FindRecord(kA)->HasSubscriber(id));
  // A missing text, or a single backquote, keeps the formula and changes just the interval. A
  // positive interval makes the channel timed and takes it off a's subscribers; 0 makes it
  // event-driven and puts it back.
  server.SetChannelFormula(id, std::nullopt, 10 * kTicksPerMillisecond);
  EXPECT_FALSE(server.FindRecord(kA)->HasSubscriber(id));
  server.SetChannelFormula(id, "`", 0);
  EXPECT_TRUE(server.FindRecord(kA)->HasSubscriber(id));
  server.RemoveVirtualChannel(id, true);
  EXPECT_EQ(server.FindRecord(kA)->SubscriberCount(), 0u);
  EXPECT_EQ(core.channels.count(id), 0u);
}

TEST_F(VChannelServerTest, BlockStatesGoWithTheCodeAndTheChannel) {
  const ChannelID average = Formula("avg", "t_avg(a, 3)");
  Feed(kA, 1.0, 100);
  EXPECT_EQ(server.engine().BlockStateCount(), 1u);
  // The state of t_avg goes as soon as the code is replaced; the one for t_max appears with the
  // next calculation.
  server.SetChannelFormula(average, "t_max(a, 3)", -1);
  EXPECT_EQ(server.engine().BlockStateCount(), 0u);
  Feed(kA, 2.0, 200);
  EXPECT_EQ(server.engine().BlockStateCount(), 1u);
  server.RemoveVirtualChannel(average, true);
  EXPECT_EQ(server.engine().BlockStateCount(), 0u);
}

TEST_F(VChannelServerTest, SetOutputWritesWritableChannelsOnly) {
  const ChannelID plain = Formula("plain", "");
  // The write is queued like a calculated result, so the value reaches the core by way of the
  // calculation period.
  ASSERT_TRUE(server.SetOutput(plain, 7.0));
  server.RunCalculationPeriod();
  clock.AdvanceMillis(200);
  server.RunCalculationPeriod();
  ASSERT_EQ(core.ValuesOf(plain).size(), 1u);
  EXPECT_EQ(core.ValuesOf(plain)[0].value, 7.0);
  EXPECT_EQ(core.ValuesOf(plain)[0].quality, 0xC3);

  const ChannelID constant = Formula("k", "12.5");
  EXPECT_EQ(Latest(constant), 12.5);
  EXPECT_EQ(server.GetChannelVTQ(constant).quality, 0xC3);
  const ChannelID follower = Formula("follower", "k * 2");
  // Writing to a constant replaces its formula text, here 12.5 by 3, so the written value and the
  // formula agree.
  ASSERT_TRUE(server.SetOutput(constant, 3.0));
  EXPECT_EQ(PrintedFormula(constant), "3");
  EXPECT_EQ(Latest(follower), 6.0);  // dependants are calculated at once

  const ChannelID computed = Formula("c", "a * 2");
  EXPECT_FALSE(server.SetOutput(computed, 1.0));
  EXPECT_FALSE(server.SetOutput(kA, 1.0));
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_FALSE(server.SetOutput(plain, bad));
  EXPECT_EQ(Latest(plain), 7.0);
}

TEST_F(VChannelServerTest, SetOutputNeverGoesBackInTime) {
  const ChannelID id = Formula("w", "");
  ASSERT_TRUE(server.SetOutput(id, 1.0));
  const FileTime first = server.GetChannelVTQ(id).time;
  // With the clock 10 seconds back, the new sample is stamped one tick after the previous one,
  // because a sample older than the latest would not count.
  clock.Set(first - 10 * kSecond);
  ASSERT_TRUE(server.SetOutput(id, 2.0));
  EXPECT_EQ(server.GetChannelVTQ(id).time, first + 1);
  EXPECT_EQ(Latest(id), 2.0);
}

TEST_F(VChannelServerTest, StopRemovesEveryChannelAndReleasesTheSource) {
  const ChannelID id = Formula("x", "a");
  Formula("y", "");
  // Numbers are handed out in order, so id + 1 is y. Its value is still pending when Stop is
  // called.
  ASSERT_TRUE(server.SetOutput(id + 1, 4.0));
  server.Stop();
  EXPECT_EQ(core.ValuesOf(id + 1).size(), 1u);  // pending results delivered first
  EXPECT_EQ(core.removed.size(), 2u);
  EXPECT_EQ(core.channels.count(id), 0u);
  EXPECT_FALSE(core.slot_in_use);
  EXPECT_EQ(server.SourceId(), 0u);
  EXPECT_EQ(server.InputRecordCount(), 0u);
  server.Stop();  // idempotent
}

TEST_F(VChannelServerTest, WithoutAFreeSlotTheSourceHoldsOnlyTheComputerId) {
  FakeCore full;
  // Slot 0 stands for no free slot. Begin still completes, and NewVirtualChannel returns the bare
  // source identifier instead of kNoChannel.
  full.slot = 0;
  ManualClock c;
  CVChannelServer s(full, c);
  s.Begin(false);
  EXPECT_EQ(s.SourceId(), MakeSourceId(1, 0));
  EXPECT_EQ(s.NewVirtualChannel(), MakeSourceId(1, 0));
}

TEST(VChannelThreadTest, CalculationThreadDeliversTimedResults) {
  FakeCore core;
  CVChannelServer server(core, SystemClock::Instance());
  server.Start();
  ChannelID id = kNoChannel;
  server.SetChannel(&id, VChannelProperties{}, false);
  // The result 0 means no flags: unlike a single number, 1 + 1 is not writable, and it refers to
  // no channel.
  ASSERT_EQ(server.SetChannelFormula(id, "1 + 1", kTicksPerMillisecond), 0);
  const bool delivered = WaitUntil(
      [&] {
        // The calculation thread adds to values, so they are read under the core's lock while it
        // runs.
        MutexLock lock(core.lock);
        return !core.values.empty();
      },
      std::chrono::seconds(20));
  // The thread is stopped before the assertion, since a failed ASSERT leaves the test at once;
  // after that, values is read without the lock.
  server.RequestStop();
  server.Stop();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(core.values[0].value, 2.0);
}

}  // namespace
}  // namespace mv
