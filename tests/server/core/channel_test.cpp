#include "server/core/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "server/core/archive/disk_history.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/base/channel_names.h"
#include "tests/server/core/recording_archive.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

using testing_support::RecordingArchive;

constexpr ChannelID kId = MakeChannelId(1, 1, 5);
constexpr FileTime kT0 = 130'000'000'000'000'000ull;
constexpr FileTime kSec = kTicksPerSecond;
constexpr FileTime kMs = kTicksPerMillisecond;

std::vector<ValueRecord> Series(size_t n, FileTime start, FileTime step, float first_value = 0.0f) {
  std::vector<ValueRecord> run;
  for (size_t i = 0; i < n; ++i) {
    run.push_back(ValueRecord{first_value + static_cast<float>(i), start + i * step, kQualityGood});
  }
  return run;
}

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() : channel_(MakeSetup(), /*archived=*/true, "/arch") { ctx_.writer = &archive_; }

  static ChannelDefinition MakeSetup() {
    ChannelDefinition s;
    s.id = kId;
    s.name = "Force";
    return s;
  }

  StoreResult Store(std::vector<ValueRecord>& run) {
    return channel_.StoreValues(run, run.size(), ctx_);
  }

  RecordingArchive archive_;
  ArchiveContext ctx_;
  CChannel channel_;
};

TEST_F(ChannelTest, FreshChannelHistoryIsOnePlaceholder) {
  const std::vector<ValueRecord> h = channel_.History(100);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0], (ValueRecord{0.0f, 0, kQualityOutOfService}));
}

TEST_F(ChannelTest, OverlongRunKeepsNewest250AndHandsOldestToArchive) {
  channel_.OpenWindow(0, false, ctx_);
  std::vector<ValueRecord> run = Series(251, kT0, kMs);
  Store(run);

  const std::vector<ValueRecord> ring = channel_.History(1000);
  ASSERT_EQ(ring.size(), 250u);
  EXPECT_EQ(ring.front().time, kT0 + 1 * kMs);
  EXPECT_EQ(ring.back().time, kT0 + 250 * kMs);
  const std::vector<ValueRecord> archived = archive_.ItemsOf(kId);
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(archived[0].time, kT0);
  EXPECT_EQ(channel_.unwritten_count(), 250u);
}

TEST_F(ChannelTest, ValueAtNewestStoredTimeIsNotStoredAgain) {
  std::vector<ValueRecord> first = Series(3, kT0, kSec);
  Store(first);
  std::vector<ValueRecord> again{{42.0f, kT0 + 2 * kSec, kQualityGood},
                                 {43.0f, kT0 + 3 * kSec, kQualityGood}};
  Store(again);
  const std::vector<ValueRecord> ring = channel_.History(100);
  ASSERT_EQ(ring.size(), 5u);  // placeholder, three values, one new one
  EXPECT_EQ(ring[3].value, 2.0f);
  EXPECT_EQ(ring[4].value, 43.0f);
}

TEST_F(ChannelTest, LateRunIsMergedInTimeOrderStoredFirstOnEqualTimes) {
  std::vector<ValueRecord> first{{1.0f, kT0, kQualityGood}, {3.0f, kT0 + 2 * kSec, kQualityGood}};
  Store(first);
  std::vector<ValueRecord> late{{2.0f, kT0 + 1 * kSec, kQualityGood},
                                {4.0f, kT0 + 2 * kSec, kQualityGood}};
  Store(late);
  const std::vector<ValueRecord> ring = channel_.History(100);
  std::vector<float> values;
  for (const ValueRecord& r : ring) values.push_back(r.value);
  EXPECT_EQ(values, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));
  for (size_t i = 1; i < ring.size(); ++i) {
    EXPECT_EQ(ring[i].quality, kQualityGood | kQualityNotArchived);
  }
}

TEST_F(ChannelTest, LateRunOverflowingTheRingSpillsUnwrittenItemsInOrder) {
  channel_.OpenWindow(0, false, ctx_);
  std::vector<ValueRecord> first = Series(10, kT0 + 100 * kMs, kMs, 100.0f);
  Store(first);  // capacity grows to 16 (placeholder + 10 → 1.5 × 11)
  ASSERT_EQ(channel_.ring_capacity(), 16u);
  std::vector<ValueRecord> late = Series(8, kT0, kMs);
  Store(late);
  // 1 + 10 + 8 = 19 items for 16 places: the placeholder (already written)
  // and the two oldest new values leave; only the new ones go to the archive.
  const std::vector<ValueRecord> archived = archive_.ItemsOf(kId);
  ASSERT_EQ(archived.size(), 2u);
  EXPECT_EQ(archived[0].time, kT0);
  EXPECT_EQ(archived[1].time, kT0 + kMs);
  const std::vector<ValueRecord> ring = channel_.History(100);
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_EQ(ring.front().time, kT0 + 2 * kMs);
  EXPECT_EQ(channel_.unwritten_count(), 16u);
}

// A late run is merged into the ring as a whole-ring merge would do it:
// stored items first on equal times, the oldest items leaving when the ring
// is full with the unwritten ones among them handed to the archive in order
// and in one write, and the first unwritten item found again. Rows: values
// stored in order first (1 ms apart from kT0, after the placeholder; 250 and
// more fill the ring, 9 fill its first 10 places, 10 leave 5 of 16 free),
// how many of them are already written, where the run starts (ms after kT0,
// may lie before them), its length, and whether its times fall on the
// stored ones.
struct LateMergeRow {
  size_t stored;
  size_t written;
  int start_ms;
  size_t length;
  bool equal_times;
};

TEST_F(ChannelTest, LateRunsMergeIntoTheRingLikeAWholeRingMerge) {
  const LateMergeRow rows[] = {
      // A full ring of 250.
      {250, 0, 100, 10, false},  {250, 200, 100, 10, false}, {250, 50, 0, 30, true},
      {250, 250, 240, 5, false}, {250, 10, -5, 20, false},   {250, 120, 245, 4, true},
      {250, 249, -300, 50, false}, {250, 0, 248, 1, true},   {250, 30, 20, 300, false},
      {250, 100, 249, 3, false},  // after the newest: appended
      {250, 0, 248, 10, false},   // before the newest only, as re-sent values do
      {250, 245, 246, 30, false},  // the written ones end among the moved items
      // Room left: nothing leaves, or some of the run does.
      {10, 0, 8, 1, false}, {10, 0, 8, 5, false}, {10, 0, 8, 10, false}, {10, 0, 6, 3, true},
      {10, 5, 0, 8, false}, {10, 10, -5, 3, false}, {10, 0, 4, 20, true}, {10, 8, 3, 30, false},
      {1, 0, -1, 2, false},
      // Full at its first 10 places.
      {9, 2, 6, 4, false}, {9, 9, 7, 12, false}, {9, 0, -20, 9, true},
  };
  for (const LateMergeRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "stored " << row.stored << " written " << row.written
                                      << " start " << row.start_ms << " length " << row.length);
    RecordingArchive archive;
    ArchiveContext ctx;
    ctx.writer = &archive;
    CChannel channel(MakeSetup(), /*archived=*/true, "/arch");
    std::vector<ValueRecord> first = Series(row.stored, kT0, kMs);
    channel.StoreValues(first, first.size(), ctx);
    if (row.written > 0) channel.CloseWindow(kT0 + row.written * kMs, ctx);
    const size_t written_before = archive.ItemsOf(kId).size();
    const size_t writes_before = archive.writes().size();
    const size_t capacity = channel.ring_capacity();

    struct Item {
      ValueRecord record;
      bool unwritten;
    };
    const std::vector<ValueRecord> before = channel.History(1000);
    std::vector<Item> late_items;
    std::vector<ValueRecord> late;
    for (size_t j = 0; j < row.length; ++j) {
      const FileTime t = kT0 + static_cast<FileTime>(row.start_ms + static_cast<int>(j)) * kMs +
                         (row.equal_times ? 0 : kMs / 2);
      late.push_back(ValueRecord{1000.0f + static_cast<float>(j), t, kQualityGood});
      late_items.push_back(Item{late.back(), true});
      late_items.back().record.quality |= kQualityNotArchived;
    }
    std::vector<Item> merged;
    const size_t first_unwritten = before.size() - channel.unwritten_count();
    for (size_t i = 0, j = 0; i < before.size() || j < late_items.size();) {
      if (j == late_items.size() ||
          (i < before.size() && before[i].time <= late_items[j].record.time)) {
        merged.push_back(Item{before[i], i >= first_unwritten});
        ++i;
      } else {
        merged.push_back(late_items[j++]);
      }
    }
    const size_t leave = merged.size() > capacity ? merged.size() - capacity : 0;
    std::vector<ValueRecord> spilled;
    for (size_t k = 0; k < leave; ++k) {
      if (merged[k].unwritten) spilled.push_back(merged[k].record);
    }
    size_t unwritten = 0;
    for (size_t k = leave; k < merged.size(); ++k) {
      if (merged[k].unwritten) {
        unwritten = merged.size() - k;
        break;
      }
    }

    channel.StoreValues(late, late.size(), ctx);
    const std::vector<ValueRecord> ring = channel.History(1000);
    ASSERT_EQ(ring.size(), merged.size() - leave);
    for (size_t k = 0; k < ring.size(); ++k) ASSERT_EQ(ring[k], merged[leave + k].record) << k;
    const std::vector<ValueRecord> archived = archive.ItemsOf(kId);
    ASSERT_GE(archived.size(), written_before);
    // The spill, then possibly the regular flush's items (none here: the
    // oldest unwritten item is far less than 10 s old).
    EXPECT_EQ(std::vector<ValueRecord>(archived.begin() + static_cast<ptrdiff_t>(written_before),
                                       archived.end()),
              spilled);
    EXPECT_EQ(archive.writes().size() - writes_before, spilled.empty() ? 0u : 1u);
    EXPECT_EQ(channel.unwritten_count(), unwritten);
    EXPECT_EQ(channel.ring_capacity(), capacity);
  }
}

// Rows: the times (seconds after kT0) of stored values, the time of the last
// value, and how many items the regular flush hands over.
struct FlushRow {
  const char* name;
  std::vector<double> times;
  size_t expected_written;
};

class FlushRuleTest : public ChannelTest, public ::testing::WithParamInterface<FlushRow> {};

TEST_P(FlushRuleTest, HandsOverTheDueItems) {
  std::vector<ValueRecord> run;
  for (double s : GetParam().times) {
    run.push_back(ValueRecord{1.0f, kT0 + static_cast<FileTime>(s * kSec), kQualityGood});
  }
  Store(run);
  EXPECT_EQ(archive_.ItemsOf(kId).size(), GetParam().expected_written);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlushRuleTest,
    ::testing::Values(
        // Oldest only 9.9 s old: nothing is due yet.
        FlushRow{"Young", {0, 1, 2, 9.9}, 0},
        // At 10 s the items older than 5 s go: 0..4 (5 of 11).
        FlushRow{"OlderThanFiveSeconds", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5},
        // Only one item is older than 5 s, but at least a fifth (22/5 = 4) goes.
        FlushRow{"AtLeastAFifth",
                 {0,   9,    9.05, 9.1, 9.15, 9.2, 9.25, 9.3, 9.35, 9.4, 9.45,
                  9.5, 9.55, 9.6,  9.65, 9.7, 9.75, 9.8, 9.85, 9.9, 9.95, 10},
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, ClosingTheWindowWritesItemsOlderThanItsTime) {
  channel_.OpenWindow(kT0, false, ctx_);
  std::vector<ValueRecord> run = Series(5, kT0, kSec);
  Store(run);
  ASSERT_TRUE(archive_.writes().empty());
  channel_.CloseWindow(kT0 + 3 * kSec, ctx_);
  EXPECT_EQ(archive_.ItemsOf(kId).size(), 3u);
  EXPECT_EQ(channel_.window_start(), kT0);
  EXPECT_EQ(channel_.window_end(), kT0 + 3 * kSec);
  EXPECT_FALSE(channel_.IsArchivingNow());
  channel_.FlushAll(ctx_);
  EXPECT_EQ(archive_.ItemsOf(kId).size(), 5u);
  EXPECT_EQ(archive_.writes().back().window_end, kT0 + 3 * kSec);
}

// A log group defined or removed acts at time 0: the window change still
// hands every unwritten item over first, under the window it ends.
TEST_F(ChannelTest, WindowChangeAtTimeZeroHandsOverEveryUnwrittenItem) {
  std::vector<ValueRecord> before = Series(3, kT0, kMs);
  Store(before);
  channel_.OpenWindow(0, false, ctx_);
  std::vector<RecordingArchive::Write> writes = archive_.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].items.size(), 3u);
  EXPECT_EQ(writes[0].window_start, 0u);  // the closed window: nothing kept
  EXPECT_EQ(writes[0].window_end, 0u);

  std::vector<ValueRecord> logged = Series(10, kT0 + kSec, kMs);
  Store(logged);
  ASSERT_EQ(archive_.writes().size(), 1u);  // young items wait in the ring
  channel_.CloseWindow(0, ctx_);
  writes = archive_.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].items.size(), 10u);
  EXPECT_LT(writes[1].window_end, writes[1].window_start);  // still open
  EXPECT_EQ(channel_.unwritten_count(), 0u);
  EXPECT_FALSE(channel_.IsArchivingNow());
}

TEST_F(ChannelTest, QualitiesTellWhetherEachValueIsArchived) {
  channel_.OpenWindow(kT0 + 2 * kSec, false, ctx_);
  std::vector<ValueRecord> run = Series(4, kT0, kSec);
  run[3].quality = kQualityOutOfService;
  Store(run);
  EXPECT_EQ(run[0].quality, kQualityGood | kQualityNotArchived);  // before the window
  EXPECT_EQ(run[1].quality, kQualityGood | kQualityNotArchived);
  EXPECT_EQ(run[2].quality, kQualityGood);
  EXPECT_EQ(run[3].quality, kQualityOutOfService);  // never marked

  ctx_.archiving_disabled = true;
  std::vector<ValueRecord> later = Series(1, kT0 + 5 * kSec, kSec);
  Store(later);
  EXPECT_EQ(later[0].quality, kQualityGood | kQualityNotArchived);

  // A closed window ends before its end time.
  ctx_.archiving_disabled = false;
  channel_.CloseWindow(kT0 + 7 * kSec, ctx_);
  std::vector<ValueRecord> at_end = Series(2, kT0 + 7 * kSec - 1, 1);
  Store(at_end);
  EXPECT_EQ(at_end[0].quality, kQualityGood);
  EXPECT_EQ(at_end[1].quality, kQualityGood | kQualityNotArchived);
}

TEST_F(ChannelTest, FullRingHandsEveryOverrunItemToTheArchive) {
  channel_.OpenWindow(0, false, ctx_);
  for (size_t i = 0; i < 400; ++i) {
    std::vector<ValueRecord> one = Series(1, kT0 + i * kMs, kMs, static_cast<float>(i));
    Store(one);
  }
  EXPECT_EQ(channel_.RingSize(), CChannel::kMaxRingCapacity);
  channel_.FlushAll(ctx_);
  const std::vector<ValueRecord> archived = archive_.ItemsOf(kId);
  ASSERT_EQ(archived.size(), 400u);
  for (size_t i = 0; i < archived.size(); ++i) {
    EXPECT_EQ(archived[i].time, kT0 + i * kMs) << i;
  }
}

// 1 kHz in 10 ms runs for 5 s: once the ring is full, each overrun hands
// over the whole unwritten ring, so the archive sees a few hundred values per
// write (not one write per run), and still every value once, in time order.
TEST_F(ChannelTest, FullRingAtHighRateHandsOverWholeRingPerWrite) {
  ASSERT_TRUE(channel_.SetForced(true, ctx_));
  constexpr size_t kRuns = 500;
  constexpr size_t kPerRun = 10;
  for (size_t r = 0; r < kRuns; ++r) {
    std::vector<ValueRecord> run =
        Series(kPerRun, kT0 + r * kPerRun * kMs, kMs, static_cast<float>(r * kPerRun));
    Store(run);
  }
  const size_t writes_while_running = archive_.writes().size();
  EXPECT_LE(writes_while_running, kRuns * kPerRun / (CChannel::kMaxRingCapacity - kPerRun) + 1);
  for (const RecordingArchive::Write& w : archive_.writes()) {
    EXPECT_GE(w.items.size(), CChannel::kMaxRingCapacity - kPerRun);
  }
  channel_.FlushAll(ctx_);
  const std::vector<ValueRecord> archived = archive_.ItemsOf(kId);
  ASSERT_EQ(archived.size(), kRuns * kPerRun);
  for (size_t i = 0; i < archived.size(); ++i) {
    ASSERT_EQ(archived[i].time, kT0 + i * kMs) << i;
    ASSERT_EQ(archived[i].value, static_cast<float>(i)) << i;
  }
}

TEST_F(ChannelTest, MarkerPrecedesFirstValueTheWindowTakesOnce) {
  channel_.OpenWindow(kT0 + 2 * kSec, false, ctx_);
  std::vector<ValueRecord> run = Series(4, kT0, kSec);
  run[2].quality = 0xC4;  // never marks a session start
  StoreResult r = Store(run);
  ASSERT_TRUE(r.marker_time.has_value());
  EXPECT_EQ(*r.marker_time, kT0 + 3 * kSec - 1);
  std::vector<ValueRecord> next = Series(1, kT0 + 5 * kSec, kSec);
  EXPECT_FALSE(Store(next).marker_time.has_value());
}

TEST_F(ChannelTest, OneValueOnlySessionClosesRightAfterItsValue) {
  channel_.OpenWindow(kT0, true, ctx_);
  std::vector<ValueRecord> run = Series(3, kT0, kSec);
  StoreResult r = Store(run);
  EXPECT_TRUE(r.one_value_taken);
  EXPECT_EQ(channel_.window_end(), kT0 + 1);
  EXPECT_EQ(run[0].quality, kQualityGood);
  EXPECT_EQ(run[1].quality, kQualityGood | kQualityNotArchived);
}

TEST_F(ChannelTest, WriteFailureIsReportedOnceAndRecoveryAgain) {
  channel_.OpenWindow(0, false, ctx_);
  archive_.set_result(ArchiveWriteResult::kNoFile);
  std::vector<ValueRecord> run = Series(11, kT0, kSec);
  Store(run);
  EXPECT_TRUE(channel_.failing());
  EXPECT_FALSE(channel_.IsArchivingNow());
  EXPECT_TRUE(channel_.TakeFailureReport());
  EXPECT_FALSE(channel_.TakeFailureReport());

  archive_.set_result(ArchiveWriteResult::kWritten);
  channel_.FlushAll(ctx_);
  EXPECT_FALSE(channel_.failing());
  EXPECT_TRUE(channel_.TakeFailureReport());
}

TEST_F(ChannelTest, ItemsTooOldForTheArchiveAreNoWriteFailure) {
  channel_.OpenWindow(0, false, ctx_);
  archive_.set_result(ArchiveWriteResult::kTooOld);
  std::vector<ValueRecord> run = Series(11, kT0, kSec);
  Store(run);
  EXPECT_FALSE(channel_.failing());
  EXPECT_FALSE(channel_.TakeFailureReport());
}

// A window state set before a steady stream of 1,000 values (runs of ten,
// 1 ms apart, from kT0) and the spans (ms after kT0, `to` excluded) whose
// values the archive must hold afterwards.
struct WindowRow {
  const char* name;
  void (*set)(CChannel&, ArchiveContext&);
  bool disabled;
  std::vector<std::pair<int64_t, int64_t>> archived_ms;
};

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

// The disk archive, noting the fewest items a write that wrote had.
class DiskWriterNotingWrites : public DiskHistoryWriter {
 public:
  using DiskHistoryWriter::DiskHistoryWriter;
  ArchiveWriteResult WriteValues(ArchiveWriteRequest& request) override {
    const size_t count = request.items.size();
    const ArchiveWriteResult result = DiskHistoryWriter::WriteValues(request);
    if (result == ArchiveWriteResult::kWritten) fewest_written = std::min(fewest_written, count);
    return result;
  }
  size_t fewest_written = std::numeric_limits<size_t>::max();
};

FileTime AtMs(int64_t ms) { return kT0 + static_cast<FileTime>(ms) * kMs; }

// The ring hands its unwritten items to the archive whenever new values
// would push them out, mostly as a stretch across the end of its slots.
// Whatever the window takes or leaves, the disk archive then holds exactly
// the values inside it, and the channel's last archived time follows the
// archive even when the archive changed behind the channel and the window
// took nothing since. Items the window takes go in one write per flush.
TEST_F(ChannelTest, DiskArchiveHoldsWhatTheWindowTakesAndLastTimeFollowsIt) {
  const WindowRow rows[] = {
      {"never opened", [](CChannel&, ArchiveContext&) {}, false, {}},
      {"closed before the stream",
       [](CChannel& c, ArchiveContext& ctx) {
         c.OpenWindow(AtMs(-2000), false, ctx);
         c.CloseWindow(AtMs(-1000), ctx);
       },
       false,
       {}},
      {"opens after the stream",
       [](CChannel& c, ArchiveContext& ctx) { c.OpenWindow(AtMs(5000), false, ctx); },
       false,
       {}},
      {"bounded inside the stream",
       [](CChannel& c, ArchiveContext& ctx) {
         c.OpenWindow(AtMs(300), false, ctx);
         c.CloseWindow(AtMs(600), ctx);
       },
       false,
       {{300, 600}}},
      {"opens inside the stream",
       [](CChannel& c, ArchiveContext& ctx) { c.OpenWindow(AtMs(500), false, ctx); },
       false,
       {{500, kAll}}},
      {"reopened inside the stream",
       [](CChannel& c, ArchiveContext& ctx) {
         c.OpenWindow(AtMs(-2000), false, ctx);
         c.CloseWindow(AtMs(200), ctx);
         c.OpenWindow(AtMs(700), false, ctx);
       },
       false,
       {{0, 200}, {700, kAll}}},
      {"forced", [](CChannel& c, ArchiveContext& ctx) { ASSERT_TRUE(c.SetForced(true, ctx)); },
       false,
       {{0, kAll}}},
      {"open but archiving disabled",
       [](CChannel& c, ArchiveContext& ctx) { c.OpenWindow(0, false, ctx); },
       true,
       {}},
      {"forced while archiving is disabled",
       [](CChannel& c, ArchiveContext& ctx) { ASSERT_TRUE(c.SetForced(true, ctx)); },
       true,
       {{0, kAll}}},
  };
  constexpr int kRuns = 100;
  constexpr int kPerRun = 10;
  // A record another path (an injection) puts into the archive while the
  // stream runs, older than the stream.
  const ValueRecord behind{-1.0f, AtMs(-1000), kQualityGood};
  for (const WindowRow& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir("mv_channel");
    ASSERT_FALSE(dir.path().empty());
    CDiskHistory history(PosixArchiveFs::Instance(), dir.path() + "/");
    DiskWriterNotingWrites writer(history);
    ArchiveContext ctx;
    ctx.writer = &writer;
    CChannel channel(MakeSetup(), /*archived=*/true, dir.path());
    row.set(channel, ctx);
    ctx.archiving_disabled = row.disabled;

    std::vector<ValueRecord> expected;
    for (int r = 0; r < kRuns; ++r) {
      std::vector<ValueRecord> run =
          Series(kPerRun, AtMs(r * kPerRun), kMs, static_cast<float>(r * kPerRun));
      channel.StoreValues(run, run.size(), ctx);
      for (int i = 0; i < kPerRun; ++i) {
        const int64_t ms = r * kPerRun + i;
        for (const auto& [from, to] : row.archived_ms) {
          if (ms >= from && ms < to) {
            expected.push_back(ValueRecord{static_cast<float>(ms), AtMs(ms), 0});
          }
        }
      }
      if (r == kRuns / 3) {
        FileTime unused = 0;
        bool no_marker = false;
        history.WriteValues(kId, dstyReal32, &behind, 1, 1, 0, false, false, &unused, &no_marker);
      }
    }
    const auto archive_last = [&] {
      const std::vector<ValueRecord> newest = history.ReadLatest(kId, dstyReal32, 1);
      return newest.empty() ? FileTime{0} : newest.back().time;
    };
    // Disabled archiving leaves the archive alone, its last time too.
    const bool refreshes = !row.disabled || !row.archived_ms.empty();
    EXPECT_EQ(channel.last_archived_time(), refreshes ? archive_last() : 0);
    if (!expected.empty()) EXPECT_GE(writer.fewest_written, CChannel::kMaxRingCapacity - kPerRun);
    channel.FlushAll(ctx);
    EXPECT_EQ(channel.unwritten_count(), 0u);
    EXPECT_EQ(channel.last_archived_time(), refreshes ? archive_last() : 0);

    // One marker just before the first value the window took, then the
    // values; the record put in behind the channel stays where it is.
    std::vector<ValueRecord> got = history.ReadRange(kId, dstyReal32, 1 << 20, 1, 0, false);
    std::erase_if(got, [&](const ValueRecord& r) { return r.time == behind.time; });
    ASSERT_EQ(got.size(), expected.size() + (expected.empty() ? 0 : 1));
    if (expected.empty()) continue;
    EXPECT_EQ(got[0].quality, kQualityOutOfService);
    EXPECT_EQ(got[0].time, expected[0].time - 1);
    for (size_t k = 0; k < expected.size(); ++k) {
      ASSERT_EQ(got[k + 1].time, expected[k].time) << k;
      ASSERT_EQ(got[k + 1].value, expected[k].value) << k;
    }
  }
}

TEST_F(ChannelTest, RedefinitionKeepsDescriptionOnlyForOneBackquote) {
  ChannelDefinition s = MakeSetup();
  s.description = "first";
  channel_.Redefine(s, true);
  s.description = "`";
  channel_.Redefine(s, true);
  EXPECT_EQ(channel_.description(), "first");
  s.description = "``";
  channel_.Redefine(s, true);
  EXPECT_EQ(channel_.description(), "``");

  ChannelDefinition fresh = MakeSetup();
  fresh.description = "`";
  EXPECT_EQ(CChannel(fresh, true, "").description(), "");
}

TEST_F(ChannelTest, RefillFromArchiveLeavesNewestUnwritten) {
  CChannel c(MakeSetup(), true, "");
  const std::vector<ValueRecord> old = Series(12, kT0, kSec);
  c.FillFromArchive(old);
  EXPECT_EQ(c.RingSize(), 12u);
  EXPECT_GE(c.ring_capacity(), 12u);
  EXPECT_EQ(c.unwritten_count(), 1u);
}

TEST(ChannelNamesTest, NextNameCountsUpKeepingWidth) {
  const std::pair<const char*, const char*> rows[] = {
      {"Force", "Force2"},     {"Force7", "Force8"},         {"Force007", "Force008"},
      {"Force09", "Force10"},  {"Force99", "Force100"},      {"0", "1"},
      {"", "2"},               {"x99999999999999999999", "x100000000000000000000"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(MakeUniqueChannelName(in), out) << in;
}

TEST(ValueForDataTypeTest, ConvertsByDataType) {
  EXPECT_EQ(ValueForDataType(2.5f, dstyReal32), 2.5);
  EXPECT_EQ(ValueForDataType(2.6f, dstyInteger32), 3.0);
  EXPECT_EQ(ValueForDataType(70000.0f, dstyInteger16), 32767.0);
  EXPECT_EQ(ValueForDataType(-3.0f, dstyUInteger8), 0.0);
  EXPECT_EQ(ValueForDataType(0.5f, dstyBoolean), -1.0);
  EXPECT_EQ(ValueForDataType(0.0f, dstyBoolean), 0.0);
}

}  // namespace
}  // namespace mv
