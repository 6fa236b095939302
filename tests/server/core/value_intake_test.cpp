// AddValuesCore and the archiving controls, seen from the rings, the archive,
// the sinks, the virtual channels and the peers.

#include <gtest/gtest.h>

#include <memory>

#include "server/core/exe_module.h"
#include "server/core/delivery/sink.h"
#include "tests/server/core/event_recorder.h"
#include "tests/server/core/test_settings_store.h"
#include "tests/server/core/recording_archive.h"

namespace mv {
namespace {

using testing_support::EventRecorder;
using testing_support::RecordingArchive;
using testing_support::RecordingVChannels;

// The fixture adds kA and kB. kMissing is never added, so it stands for values that arrive for an
// unknown channel.
constexpr ChannelID kA = MakeChannelId(1, 1, 1);
constexpr ChannelID kB = MakeChannelId(1, 1, 2);
constexpr ChannelID kMissing = MakeChannelId(1, 1, 99);
constexpr FileTime kT0 = 130'000'000'000'000'000ull;
constexpr FileTime kMs = kTicksPerMillisecond;

// Reports links so that the module posts its batches, and keeps the decoded value items while
// dropping other kinds. There is no lock: the tests read the list right after AddValuesCore
// returns and rely on the posting having happened within that call.
class RecordingPeers : public PeerPort {
 public:
  bool HasLinks() const override { return true; }
  void PostToLinks(ItemKind kind, const Payload& payload, int) override {
    if (kind == ItemKind::kValues) {
      ValuesItem item;
      // On a failed decode this returns at once, so a broken item is reported and not recorded.
      ASSERT_TRUE(DecodeValues(payload, &item));
      values.push_back(item);
    }
  }
  std::vector<ValuesItem> values;
};

// The one quality given here holds for every entry. A single time works the same way, as in three
// ids with {kT0}.
ValueBatch Batch(std::vector<ChannelID> ids, std::vector<float> values,
                 std::vector<FileTime> times) {
  return BatchOfColumns(std::move(ids), values, times, {kQualityGood});
}

// Wires a real module to recorders on all its outputs and adds kA and kB, both with archiving off
// until a test switches it on. Tests feed batches through Add. What sinks receive arrives on their
// delivery threads, so it may be checked only after a wait, while the ring, peers and virtual
// channels are checked directly.
class ValueIntakeTest : public ::testing::Test {
 protected:
  ValueIntakeTest() {
    ServerSettings settings;
    settings.share_protocol = 1;
    module_.SetSettings(settings);
    for (ChannelID id : {kA, kB}) {
      ChannelDefinition d;
      d.id = id;
      EXPECT_EQ(S_OK, module_.AddChannel(d, false, false));
    }
  }
  ~ValueIntakeTest() override {
    // Teardown: a sink already gone with the module has nothing to undo.
    for (auto& s : sinks_) (void)s->UnregisterSink();
  }

  // A registered sink with a recorder.
  std::shared_ptr<EventRecorder> AddSink(int32_t mask, FileTime interval = 1) {
    auto events = std::make_shared<EventRecorder>();
    sinks_.push_back(std::make_unique<CSink>(module_));
    // The recorder is attached before the sink registers its mask, so it is in place when events
    // can first arrive. Sinks stay in sinks_ in the order of the AddSink calls, which is how tests
    // index them.
    sinks_.back()->Advise(events);
    EXPECT_EQ(sinks_.back()->RegisterSinkType(mask, static_cast<int64_t>(interval)), S_OK);
    return events;
  }
  // Every sink with dsskStatus has handled everything queued before this.
  static bool SawBarrier(const EventRecorder& r) { return !r.log_status().empty(); }
  // A sink handles its queue in order, so once this status event is seen, the values queued
  // earlier have been recorded. It works only for sinks whose mask has dsskStatus; others would
  // never see it.
  void Barrier() { module_.PostLogStatus(kLogGroupStartedRuleActive, 1, 1); }
  HRESULT Add(ValueBatch batch) { return module_.AddValuesCore(batch); }

  // The history begins with a placeholder, so an untouched channel yields 1 record and the first
  // stored value is at index 1.
  std::vector<ValueRecord> Ring(ChannelID id) {
    int32_t n = 1000;
    std::vector<HistoryItem> items;
    EXPECT_TRUE(module_.GetChannelHistory(id, &n, &items));
    std::vector<ValueRecord> out;
    for (const HistoryItem& h : items) {
      out.push_back(ValueRecord{static_cast<float>(h.value), h.time, h.quality});
    }
    return out;
  }

  ManualClock clock_;
  RecordingArchive archive_;
  RecordingVChannels vchannels_;
  RecordingPeers peers_;
  testing_support::TestSettingsStore store_;
  // Built from the five members above, which must stay declared before it so that they exist first
  // and are destroyed after it.
  CExeModule module_{clock_, store_.store, &archive_, &vchannels_, &peers_};
  // Declared after module_ so that the sinks, which are constructed with a reference to it, are
  // destroyed first.
  std::vector<std::unique_ptr<CSink>> sinks_;
};

TEST_F(ValueIntakeTest, SameChannelSameTimeKeepsTheLaterValue) {
  auto events = AddSink(dsskValues | dsskStatus);
  // Two entries share kT0, so 2 replaces 1 before delivery and storage alike, and 3 follows at its
  // own time.
  ASSERT_EQ(Add(Batch({kA, kA, kA}, {1, 2, 3}, {kT0, kT0, kT0 + kMs})), S_OK);
  Barrier();
  ASSERT_TRUE(events->WaitUntil(SawBarrier));
  ASSERT_EQ(events->values().size(), 2u);
  EXPECT_EQ(events->values()[0].record.value, 2.0f);
  EXPECT_EQ(Ring(kA).size(), 3u);  // placeholder + 2
  EXPECT_EQ(Ring(kA)[1].value, 2.0f);
}

TEST_F(ValueIntakeTest, SingleTimeBatchStoresOnlyTheFirstValueOfEachRun) {
  // One time covers the whole batch, so kA's run {1, 3} has a single timestamp. Here the first
  // value is stored, unlike in a batch with a time per entry, where the later one wins.
  ASSERT_EQ(Add(Batch({kA, kA, kB}, {1, 3, 2}, {kT0})), S_OK);
  const std::vector<ValueRecord> a = Ring(kA);
  ASSERT_EQ(a.size(), 2u);  // placeholder + the run's first value
  EXPECT_EQ(a[1].value, 1.0f);
  EXPECT_EQ(a[1].time, kT0);
  ASSERT_EQ(Ring(kB).size(), 2u);
}

TEST_F(ValueIntakeTest, ValueAtNewestStoredTimeIsDeliveredButNotStoredAgain) {
  auto events = AddSink(dsskValues | dsskStatus);
  EXPECT_EQ(S_OK, Add(Batch({kA}, {1}, {kT0})));
  // The second batch repeats the newest stored time: sinks still get 5, but the ring keeps 1.
  EXPECT_EQ(S_OK, Add(Batch({kA}, {5}, {kT0})));
  Barrier();
  ASSERT_TRUE(events->WaitUntil(SawBarrier));
  ASSERT_EQ(events->values().size(), 2u);
  EXPECT_EQ(events->values()[1].record.value, 5.0f);
  const std::vector<ValueRecord> ring = Ring(kA);
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(ring[1].value, 1.0f);
}

TEST_F(ValueIntakeTest, FirstArchivedValueIsPrecededByAMarkerForSinks) {
  auto events = AddSink(dsskValues | dsskStatus);
  module_.SetChannelArchiving(kA, true, kT0 + 2 * kMs, false);
  EXPECT_EQ(S_OK, Add(Batch({kA}, {1, 2, 3}, {kT0, kT0 + 2 * kMs, kT0 + 3 * kMs})));
  EXPECT_EQ(S_OK, Add(Batch({kA}, {4}, {kT0 + 4 * kMs})));
  Barrier();
  ASSERT_TRUE(events->WaitUntil(SawBarrier));
  std::vector<ValueRecord> got;
  for (const auto& v : events->values()) got.push_back(v.record);
  // Archiving starts at the second value's time, so the first carries kQualityNotArchived. The
  // marker has value 0 and lies one tick before the first archived value, which keeps times
  // ascending. The second batch continues the archived stretch and brings no further marker.
  const std::vector<ValueRecord> want{
      {1, kT0, kQualityGood | kQualityNotArchived},
      {0, kT0 + 2 * kMs - 1, kQualityOutOfService},
      {2, kT0 + 2 * kMs, kQualityGood},
      {3, kT0 + 3 * kMs, kQualityGood},
      {4, kT0 + 4 * kMs, kQualityGood},
  };
  EXPECT_EQ(got, want);
}

TEST_F(ValueIntakeTest, SinksGetRunsThinnedToTheirInterval) {
  auto slow = AddSink(dsskValues | dsskStatus, 1000 * kMs);
  auto fast = AddSink(dsskValues | dsskStatus, 1);
  // After a sink of another interval: gets the slow one's item again.
  auto slow_again = AddSink(dsskValues | dsskStatus, 1000 * kMs);
  // 25 values 100 ms apart make ten per slow interval. The slow sinks get i = 0, then one value
  // for i = 1..10 and one for 11..20; i = 21..24 do not fill an interval and yield nothing, hence
  // 3 values.
  std::vector<ChannelID> ids(25, kA);
  std::vector<float> values;
  std::vector<FileTime> times;
  for (int i = 0; i < 25; ++i) {
    // Cycling through 0..6 puts both extremes into each stretch of ten, so the expected minimum
    // and maximum are easy to tell apart.
    values.push_back(static_cast<float>(i % 7));
    times.push_back(kT0 + i * 100 * kMs);
  }
  EXPECT_EQ(S_OK, Add(Batch(ids, values, times)));
  Barrier();
  ASSERT_TRUE(slow->WaitUntil(SawBarrier));
  ASSERT_TRUE(fast->WaitUntil(SawBarrier));
  ASSERT_TRUE(slow_again->WaitUntil(SawBarrier));
  ASSERT_EQ(slow->values().size(), 3u);
  EXPECT_EQ(slow->values()[0].record.value, 0.0f);  // the first value itself
  EXPECT_EQ(slow->values()[1].record.value, 0.0f);  // min of 1..10 → 0 (i = 7)
  EXPECT_EQ(slow->values()[2].record.value, 6.0f);  // max of 11..20
  ASSERT_EQ(slow_again->values().size(), 3u);
  // Whole records are compared, so time and quality must agree as well as the value.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(slow_again->values()[i].record, slow->values()[i].record);
  EXPECT_EQ(fast->values().size(), 25u);
  EXPECT_EQ(fast->value_events(), std::vector<size_t>{25});  // one event per batch
}

TEST_F(ValueIntakeTest, SinksGetOnlyWhatTheirMaskAndSelectionAsk) {
  // Hold each sink's delivery thread in a status event, so what the batch
  // queues for it can be counted.
  auto status_only = AddSink(dsskStatus | dsskTrips);
  auto selected = AddSink(dsskStatus | dsskValues | dsskSelectedChannels | dsskChannelChanges);
  auto all = AddSink(dsskStatus | dsskValues);
  // Blocking has to be armed before the status event is posted. Once every sink reports blocked,
  // that event has left its queue, so the counts below start from 0.
  for (auto* e : {status_only.get(), selected.get(), all.get()}) e->BlockOnLogStatus();
  Barrier();
  for (auto* e : {status_only.get(), selected.get(), all.get()}) ASSERT_TRUE(e->WaitBlocked());

  EXPECT_EQ(S_OK, Add(Batch({kA, kB}, {1, 2}, {kT0, kT0})));
  module_.SetChannelDescription(kA, "changed");
  // Per sink: the first asked for neither values nor changes. The second wants selected channels
  // but has none selected yet, so it gets 2 markers + 1 change = 3. The third gets 2 markers + 2
  // channel items = 4, and no change because its mask lacks dsskChannelChanges.
  EXPECT_EQ(sinks_[0]->queued(), 0u);  // neither values nor batch markers
  EXPECT_EQ(sinks_[1]->queued(), 3u);  // the two markers and the change
  EXPECT_EQ(sinks_[2]->queued(), 4u);  // markers and one item per channel

  for (auto* e : {status_only.get(), selected.get(), all.get()}) e->Release();
  ASSERT_TRUE(selected->WaitUntil([](const EventRecorder& r) { return !r.changes().empty(); }));
  EXPECT_TRUE(selected->values().empty());
  EXPECT_EQ(selected->changes(), std::vector<ChannelID>{kA});

  // The second id belongs to no added channel, yet registering it succeeds.
  const ChannelID pick[] = {kB, 0xFFFFFFFFu};
  ASSERT_EQ(sinks_[1]->RegisterSinkChannels(2, pick), S_OK);
  // A count of 3 exceeds the two ids supplied. The call is refused and the earlier selection
  // stands, as the kB value below shows.
  EXPECT_EQ(sinks_[1]->RegisterSinkChannels(3, pick), DISP_E_BADINDEX);
  EXPECT_EQ(S_OK, Add(Batch({kA, kB}, {3, 4}, {kT0 + kMs, kT0 + kMs})));
  ASSERT_TRUE(selected->WaitUntil([](const EventRecorder& r) { return !r.values().empty(); }));
  EXPECT_EQ(selected->values()[0].id, kB);
}

TEST_F(ValueIntakeTest, UnregisteringSelectedChannelsNarrowsOrClearsTheSelection) {
  AddSink(dsskValues | dsskSelectedChannels);
  CSink& sink = *sinks_[0];
  const ChannelID both[] = {kA, kB};
  ASSERT_EQ(sink.RegisterSinkChannels(2, both), S_OK);
  auto wants = [&] {
    return std::vector<bool>{sink.WantsChannel(dsskValues, kA), sink.WantsChannel(dsskValues, kB)};
  };
  ASSERT_EQ(wants(), (std::vector<bool>{true, true}));

  // The count is checked against the ids supplied: 2 with a span of one is refused, and 0 is
  // accepted but removes nothing.
  EXPECT_EQ(sink.UnregisterSinkChannels(2, std::span(both, 1)), DISP_E_BADINDEX);
  EXPECT_EQ(sink.UnregisterSinkChannels(0, {}), S_OK);
  EXPECT_EQ(wants(), (std::vector<bool>{true, true}));  // neither changed anything
  // Only the first id is used although two are supplied, so kA goes and kB stays.
  EXPECT_EQ(sink.UnregisterSinkChannels(1, both), S_OK);
  EXPECT_EQ(wants(), (std::vector<bool>{false, true}));
  ASSERT_EQ(sink.RegisterSinkChannels(1, both), S_OK);
  // A count of -1 clears the whole selection. The sink then gets no channel at all, rather than
  // falling back to every channel.
  EXPECT_EQ(sink.UnregisterSinkChannels(-1, {}), S_OK);
  EXPECT_EQ(wants(), (std::vector<bool>{false, false}));
}

TEST_F(ValueIntakeTest, BatchReachesVirtualChannelsAndPeersWithArchiveMarks) {
  EXPECT_EQ(S_OK, Add(Batch({kMissing, kA}, {9, 1}, {kT0, kT0})));
  ASSERT_EQ(vchannels_.batches.size(), 1u);
  ASSERT_EQ(vchannels_.batches[0].size(), 1u);  // only runs of existing channels
  EXPECT_EQ(vchannels_.batches[0][0].id, kA);
  ASSERT_EQ(peers_.values.size(), 1u);
  // Peers get the entries in channel order, so kA comes first although the batch named kMissing
  // first. Only kA is marked as not archived; the entry without a channel keeps the quality it
  // came with.
  ASSERT_EQ(peers_.values[0].entries.size(), 2u);  // every entry, channel or not
  EXPECT_EQ(peers_.values[0].entries[0].record.quality, kQualityGood | kQualityNotArchived);
  EXPECT_EQ(peers_.values[0].entries[1].id, kMissing);
  EXPECT_EQ(peers_.values[0].entries[1].record.quality, kQualityGood);

  ValueBatch from_peer = Batch({kA}, {2}, {kT0 + kMs});
  // A batch marked like this is not posted to the links again, so the peer count stays at 1, while
  // virtual channels still receive it.
  from_peer.to_peers = false;
  EXPECT_EQ(S_OK, module_.AddValuesCore(from_peer));
  EXPECT_EQ(peers_.values.size(), 1u);
  EXPECT_EQ(vchannels_.batches.size(), 2u);

  // Two ids cannot be matched with three values, so the batch is rejected.
  EXPECT_EQ(Add(Batch({kA, kB}, {1, 2, 3}, {kT0})), E_INVALIDARG);
}

TEST_F(ValueIntakeTest, FailingArchiveRaisesTheFileAlarmAndClosesTheWindow) {
  auto events = AddSink(dsskStatus);
  module_.SetChannelArchiving(kA, true, 0, false);
  archive_.set_result(ArchiveWriteResult::kNoFile);
  // Eleven values one second apart span ten seconds, enough for the module to try a write, and
  // meet the failure, within this one Add.
  std::vector<ChannelID> ids(11, kA);
  std::vector<float> values(11, 1.0f);
  std::vector<FileTime> times;
  for (int i = 0; i < 11; ++i) times.push_back(kT0 + i * kTicksPerSecond);
  EXPECT_EQ(S_OK, Add(Batch(ids, values, times)));
  EXPECT_EQ(module_.file_alarm_count(), 1);
  // The failed write has ended kA's archiving, and an unknown channel is reported as inactive
  // rather than as an error.
  EXPECT_EQ(module_.GetChannelLogActivation(std::vector<ChannelID>{kA, kMissing}),
            (std::vector<bool>{false, false}));

  archive_.set_result(ArchiveWriteResult::kWritten);
  // Archiving has to be switched on again, since the failure closed it.
  module_.SetChannelArchiving(kA, true, 0, false);
  EXPECT_EQ(S_OK, Add(Batch({kA}, {2}, {kT0 + 20 * kTicksPerSecond})));
  // A single value may still be waiting in the ring; the flush hands it to the archive, and the
  // successful write ends the alarm.
  module_.FlushChannel(kA);
  EXPECT_EQ(module_.file_alarm_count(), 0);
  ASSERT_TRUE(events->WaitUntil([](const EventRecorder& r) { return r.alarms().size() == 2; }));
  EXPECT_TRUE(events->alarms()[0].active);
  EXPECT_EQ(events->alarms()[0].type, dsalFileIO);
  EXPECT_FALSE(events->alarms()[1].active);
}

// Sinks get what the intake tells them in the order it happened: the file
// alarm raised by the second channel's run of a batch comes after the
// values of the first channel's run and before its own.
TEST_F(ValueIntakeTest, AnAlarmRaisedWithinABatchComesBetweenTheRunsBeforeAndAfterIt) {
  auto events = AddSink(dsskValues | dsskStatus);
  module_.SetChannelArchiving(kB, true, 0, false);
  archive_.set_result(ArchiveWriteResult::kNoFile);
  // One value for kA is followed by eleven for kB. Only kB is archived, so the failing write falls
  // within the second run.
  std::vector<ChannelID> ids = {kA};
  std::vector<FileTime> times = {kT0};
  for (int i = 0; i < 11; ++i) {
    ids.push_back(kB);
    times.push_back(kT0 + i * kTicksPerSecond);
  }
  EXPECT_EQ(S_OK, Add(Batch(ids, std::vector<float>(ids.size(), 1.0f), times)));
  ASSERT_EQ(module_.file_alarm_count(), 1);
  ASSERT_TRUE(events->WaitUntil([&](const EventRecorder& r) {
    return r.alarms().size() == 1 && r.values().size() == ids.size() + 1;  // and kB's marker
  }));
  // Only kA's value had been delivered when the alarm came; kB's marker and its eleven values
  // follow.
  EXPECT_EQ(events->alarms()[0].values_before, 1u);
}

TEST_F(ValueIntakeTest, ArchivingSwitchesAreAnnouncedAndCounted) {
  auto events = AddSink(dsskStatus);
  module_.SetChannelArchiving(kA, true, kT0, false);
  EXPECT_EQ(module_.ActiveLogChannelsForSource(1), 1);
  module_.ForceArchiving(kB, 0xFFFFFFFFu, true);
  EXPECT_EQ(module_.ActiveLogChannelsForSource(1), 2);
  module_.DisableArchiving(true);
  // Repeating the call changes nothing and announces nothing, so only two status events arrive in
  // all: one for disabling and one for enabling.
  module_.DisableArchiving(true);
  EXPECT_EQ(module_.ActiveLogChannelsForSource(1), 0);
  module_.DisableArchiving(false);
  ASSERT_TRUE(events->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 2; }));
  EXPECT_EQ(events->log_status(), (std::vector<int32_t>{kLogArchivingDisabled, kLogArchivingEnabled}));

  std::vector<ChannelID> taken;
  module_.SetOneValueTakenHandler([&](ChannelID id) { taken.push_back(id); });
  module_.SetChannelArchiving(kA, false, kT0 + kMs, false);
  module_.SetChannelArchiving(kA, true, kT0 + 2 * kMs, /*one_value_only=*/true);
  // The value at +2 ms uses up the one-value request, so the handler fires once and the value at
  // +3 ms does not trigger it. kA then no longer counts as active.
  EXPECT_EQ(S_OK, Add(Batch({kA}, {1, 2}, {kT0 + 2 * kMs, kT0 + 3 * kMs})));
  EXPECT_EQ(taken, std::vector<ChannelID>{kA});
  EXPECT_EQ(module_.ActiveLogChannelsForSource(1), 1);  // kB, forced
}

TEST_F(ValueIntakeTest, InjectedValuesReachSinksWithoutTheRing) {
  auto events = AddSink(dsskValues | dsskStatus);
  const ValueRecord old[] = {{7, kT0 - 10 * kMs, kQualityGood}, {8, kT0 - 9 * kMs, kQualityGood}};
  ASSERT_TRUE(module_.InjectValues(kA, old));
  // An empty injection succeeds and sends nothing, so the three values below all come from the
  // first call.
  ASSERT_TRUE(module_.InjectValues(kA, {}));
  Barrier();
  ASSERT_TRUE(events->WaitUntil(SawBarrier));
  ASSERT_EQ(events->values().size(), 3u);
  // The marker carries the same time as the first injected value, not one tick less as for live
  // values.
  EXPECT_EQ(events->values()[0].record, (ValueRecord{0, kT0 - 10 * kMs, kQualityOutOfService}));
  // Only the placeholder is there.
  EXPECT_EQ(Ring(kA).size(), 1u);
}

}  // namespace
}  // namespace mv
