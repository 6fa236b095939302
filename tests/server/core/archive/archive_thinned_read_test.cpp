/*
 * Checks that a thinned ReadRange returns exactly the records a plain reference gets from the same
 * files. Each case writes its runs through a fresh CDiskHistory, then the reference reads the raw
 * file bytes and feeds MergeRecords block by block. The result of thinning depends on how the
 * records are split into merges, so the two must agree record for record, not just in count and
 * range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/server_types.h"
#include "server/core/archive/archive_record_codec.h"
#include "server/core/archive/archive_thinning.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/core/archive/archive_test_util.h"

namespace mv {
namespace {

using testing_archive::AtUnix;
using testing_archive::ReadBytes;
using testing_archive::TempDir;

constexpr ChannelID kId = 0x08000077;
constexpr FileTime kMs = kTicksPerMillisecond;
constexpr FileTime kSec = kTicksPerSecond;
// 2024-03-01 00:00:00 UTC, a midnight.
constexpr FileTime kMidnight = AtUnix(1709251200);

// A thinned read as it was first written: every block decoded, cut to the
// range, and joined by MergeRecords one block at a time.
std::vector<ValueRecord> BlockByBlockThinning(const std::string& dir,
                                              const std::vector<std::string>& files,
                                              size_t maximum, FileTime start, FileTime end) {
  std::vector<ValueRecord> result;
  for (const std::string& name : files) {
    const std::vector<uint8_t> bytes = ReadBytes(dir + name);
    for (size_t at = 0; at < bytes.size(); at += kArchiveBlockSize) {
      std::vector<ValueRecord> records;
      if (!DecodeBlockBytes(bytes.data() + at, std::min(kArchiveBlockSize, bytes.size() - at),
                            dstyReal32, &records)) {
        // A block that does not decode adds nothing, and the walk goes on with the next one.
        continue;
      }
      std::erase_if(records, [&](const ValueRecord& r) { return r.time < start; });
      bool done = false;
      // An end of 0 leaves the range open. A record past the end finishes the walk, as files and
      // blocks run in time order, but this block's earlier records still have to be merged first.
      if (end != 0 && !records.empty() && records.back().time > end) {
        std::erase_if(records, [&](const ValueRecord& r) { return r.time > end; });
        done = true;
      }
      MergeRecords(&result, records, maximum);
      if (done) return result;
    }
  }
  return result;
}

struct ReadCase {
  std::string name;
  std::function<std::vector<std::vector<ValueRecord>>()> runs;  // as written
  uint64_t size_limit;
  size_t maximum;
  FileTime start;
  FileTime end;
};

// The value holds for 13 records, climbs to 49 and falls back to 0 at record 650. With qualities
// set, the first 5 of every 37 records carry 0x1C instead of good.
std::vector<ValueRecord> Signal(FileTime from, size_t count, FileTime step, bool qualities = false) {
  std::vector<ValueRecord> out;
  for (size_t i = 0; i < count; ++i) {
    const Quality q = qualities && i % 37 < 5 ? Quality{0x1C} : kQualityGood;
    out.push_back({static_cast<float>((i / 13) % 50), from + i * step, q});
  }
  return out;
}

std::vector<std::vector<ValueRecord>> InRuns(const std::vector<ValueRecord>& all, size_t n) {
  std::vector<std::vector<ValueRecord>> runs;
  for (size_t at = 0; at < all.size(); at += n) {
    runs.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                      all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + n)));
  }
  return runs;
}

TEST(ArchiveThinnedRead, GivesWhatBlockByBlockThinningGave) {
  const FileTime t0 = kMidnight - 40 * kSec;  // the data crosses a midnight
  // In the case that starts inside a block, the 3 ticks past 12,345 ms drop record 12,345, while
  // the end falls exactly on record 71,234 and keeps it: 58,889 records go into the thinning.
  const std::vector<ReadCase> cases = {
      {"spacing above the data spacing, several files", [=] { return InRuns(Signal(t0, 90'000, kMs), 1000); },
       10'000, 700, t0, t0 + 90 * kSec},
      {"maximum above the count: nothing thinned", [=] { return InRuns(Signal(t0, 30'000, kMs), 1000); },
       10'000, 40'000, t0, t0 + 90 * kSec},
      {"maximum just below the count", [=] { return InRuns(Signal(t0, 30'000, kMs), 1000); },
       10'000, 29'990, t0, t0 + 90 * kSec},
      {"range starting and ending inside blocks and files",
       [=] { return InRuns(Signal(t0, 90'000, kMs), 700); }, 10'000, 333,
       t0 + 12'345 * kMs + 3, t0 + 71'234 * kMs},
      {"bursts with long gaps", [=] {
         std::vector<std::vector<ValueRecord>> runs;
         for (int burst = 0; burst < 12; ++burst) {
           runs.push_back(Signal(t0 + static_cast<FileTime>(burst) * 3600 * kSec, 4000, kMs));
         }
         return runs;
       },
       0, 900, t0, t0 + 13 * 3600 * kSec},
      {"quality changes and an uneven spacing", [=] {
         std::vector<ValueRecord> all = Signal(t0, 60'000, kMs, true);
         // The shift is 0, 1000, 2000 or 4000 ticks, less than the 10,000 of a millisecond, so the
         // times stay ascending, with gaps from 7000 to 13,000.
         for (size_t i = 0; i < all.size(); ++i) all[i].time += (i * i) % 7 * 1000;
         return InRuns(all, 10);
       },
       10'000, 1234, t0, 0},
  };
  for (const ReadCase& c : cases) {
    TempDir dir;
    CDiskHistory history(PosixArchiveFs::Instance(), dir.path());
    bool changed = false;
    history.RegisterChannel(kId, dstyReal32, &changed, dir.path(), c.size_limit, kTicksPerDay);
    for (const auto& run : c.runs()) {
      FileTime last = 0;
      bool first = false;
      // A window start of 1 and end of 0 let every record through.
      ASSERT_EQ(history.WriteValues(kId, dstyReal32, run.data(), run.size(), 1, 0, false, false,
                                    &last, &first),
                1)
          << c.name;
    }
    const std::vector<std::string> files = history.FileNames(kId);
    // Makes sure a size limit really split the data, so the read has to cross file borders.
    ASSERT_GE(files.size(), c.size_limit > 0 ? 3u : 1u) << c.name;
    const auto expected = BlockByBlockThinning(dir.path(), files, c.maximum, c.start, c.end);
    const auto got = history.ReadRange(kId, dstyReal32, static_cast<int>(c.maximum), c.start,
                                       c.end, true);
    ASSERT_LE(got.size(), c.maximum) << c.name;
    EXPECT_EQ(got, expected) << c.name;
  }
}

}  // namespace
}  // namespace mv
