#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/server_types.h"
#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/archive_index.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/core/archive/archive_test_util.h"

namespace mv {
namespace {

using testing_archive::AtUnix;
using testing_archive::FaultyFs;
using testing_archive::ReadBytes;
using testing_archive::TempDir;

constexpr ChannelID kId = 0x08000042;
constexpr FileTime kSec = kTicksPerSecond;
// 2024-03-01 00:00:00 UTC, a midnight.
constexpr FileTime kMidnight = AtUnix(1709251200);

std::vector<ValueRecord> Values(FileTime first, int count, FileTime step, float base = 0.0f) {
  std::vector<ValueRecord> run;
  for (int i = 0; i < count; ++i) {
    run.push_back({base + static_cast<float>(i), first + static_cast<FileTime>(i) * step, kQualityGood});
  }
  return run;
}

// Reports how many records match rather than printing them all.
void ExpectRecords(const std::vector<ValueRecord>& got, const std::vector<ValueRecord>& expected) {
  EXPECT_EQ(got.size(), expected.size());
  const size_t same = static_cast<size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  EXPECT_EQ(same, expected.size()) << "records read back as written";
}

class ChannelArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
  void Register() {
    bool changed = false;
    history_.RegisterChannel(kId, dstyReal32, &changed, dir_.path(), 5242880, kTicksPerDay);
  }
  int Write(const std::vector<ValueRecord>& run, bool first = false) {
    FileTime last = 0;
    return history_.WriteValues(kId, dstyReal32, run.data(), run.size(), 1, 0, false, false,
                                &last, &first);
  }
  std::vector<ValueRecord> All() {
    return history_.ReadRange(kId, dstyReal32, 1 << 30, 1, 0, false);
  }
  std::vector<std::string> Files() { return history_.FileNames(kId); }

  TempDir dir_;
  FaultyFs fs_;
  CDiskHistory history_{fs_, dir_.path()};
};

TEST_F(ChannelArchiveTest, RunBeforeMidnightStaysInOldFileAndNextRunStartsNewOne) {
  ASSERT_EQ(Write(Values(kMidnight - 2 * kSec, 4, kSec)), 1);  // crosses midnight
  ASSERT_EQ(Write(Values(kMidnight + 5 * kSec, 2, kSec)), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{DataFileName(dstyReal32, kId, kMidnight - 2 * kSec),
                                               DataFileName(dstyReal32, kId, kMidnight + 5 * kSec)}));
  EXPECT_EQ(All().size(), 6u);
}

TEST_F(ChannelArchiveTest, FileRollsOverAfterReachingFiveMebibytes) {
  FileTime t = kMidnight + kSec;
  // Changing values 1 ms apart: 5 bytes a record, about a million per file.
  while (history_.FileNames(kId).size() < 2) {
    auto run = Values(t, 200000, kTicksPerMillisecond, static_cast<float>(t % 1000));
    ASSERT_EQ(Write(run), 1);
    t = run.back().time + kTicksPerMillisecond;
  }
  const auto files = Files();
  const auto first_size = std::filesystem::file_size(dir_.path() + files[0]);
  EXPECT_GE(first_size, 5242880u);
  EXPECT_LT(first_size, 5242880u + 200000 * 5 + 2048);
  // The new file is named by the first time of the run that started it.
  EXPECT_EQ(files[1], DataFileName(dstyReal32, kId, t - 200000 * kTicksPerMillisecond));
}

// The file name only has whole seconds: a file that fills up within the
// second it started in cannot give its name to the next file.
TEST_F(ChannelArchiveTest, FileFullWithinItsStartSecondKeepsTakingValues) {
  bool changed = false;
  history_.RegisterChannel(kId, dstyReal32, &changed, dir_.path(), 4096, kTicksPerDay);
  std::vector<ValueRecord> expected;
  FileTime t = kMidnight + kSec;
  for (int i = 0; i < 3; ++i) {  // each run alone passes the limit
    const auto run = Values(t, 1000, 100, static_cast<float>(1000 * i));  // 10 µs apart
    ASSERT_EQ(Write(run), 1);
    expected.insert(expected.end(), run.begin(), run.end());
    t = run.back().time + 100;
  }
  EXPECT_EQ(Files().size(), 1u);
  const auto next_second = Values(kMidnight + 2 * kSec, 10, kSec, 5000);
  ASSERT_EQ(Write(next_second), 1);
  expected.insert(expected.end(), next_second.begin(), next_second.end());
  EXPECT_EQ(Files(), (std::vector<std::string>{DataFileName(dstyReal32, kId, kMidnight + kSec),
                                               DataFileName(dstyReal32, kId, kMidnight + 2 * kSec)}));
  ExpectRecords(All(), expected);
}

TEST_F(ChannelArchiveTest, WindowKeepsOnlyItsItems) {
  const auto run = Values(kMidnight + kSec, 10, kSec);
  FileTime last = 0;
  bool first = false;
  // Reopened window: items older than E (3rd) and from S (7th) on.
  ASSERT_EQ(history_.WriteValues(kId, dstyReal32, run.data(), run.size(), run[6].time,
                                 run[2].time, false, false, &last, &first), 1);
  const auto all = All();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1].time, run[1].time);
  EXPECT_EQ(all[2].time, run[6].time);
  // S = E writes nothing unless forced.
  const auto later = Values(kMidnight + 100 * kSec, 3, kSec);
  EXPECT_EQ(history_.WriteValues(kId, dstyReal32, later.data(), 3, later[1].time, later[1].time,
                                 false, false, &last, &first), 0);
  EXPECT_EQ(history_.WriteValues(kId, dstyReal32, later.data(), 3, later[1].time, later[1].time,
                                 true, true, &last, &first), 1);
  EXPECT_EQ(last, later[2].time);
}

TEST_F(ChannelArchiveTest, ReadRangeIsInclusiveLimitedAndThinned) {
  const auto run = Values(kMidnight + kSec, 1000, kTicksPerMillisecond);
  ASSERT_EQ(Write(run), 1);
  auto some = history_.ReadRange(kId, dstyReal32, 5, run[10].time, run[20].time, false);
  ASSERT_EQ(some.size(), 5u);
  EXPECT_EQ(some.front().time, run[10].time);
  auto span = history_.ReadRange(kId, dstyReal32, 100, run[10].time, run[20].time, false);
  EXPECT_EQ(span.size(), 11u);
  auto thin = history_.ReadRange(kId, dstyReal32, 100, run[0].time, run[999].time, true);
  ASSERT_LE(thin.size(), 100u);
  ASSERT_GE(thin.size(), 50u);
  EXPECT_EQ(thin.front().time, run[0].time);
  EXPECT_GT(thin.back().time, run[900].time);
  auto latest = history_.ReadLatest(kId, dstyReal32, 3);
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest.back().time, run.back().time);
}

TEST_F(ChannelArchiveTest, CleaningInsideOneFileKeepsBeforeAndMakesNewFileAfter) {
  // Enough values for several blocks.
  const auto run = Values(kMidnight + kSec, 2000, 15000);
  ASSERT_EQ(Write(run), 1);
  ASSERT_TRUE(history_.CleanRange(kId, dstyReal32, run[500].time, run[1500].time));
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1], DataFileName(dstyReal32, kId, run[1501].time));
  const auto all = All();
  ASSERT_EQ(all.size(), 999u);
  EXPECT_EQ(all[499].time, run[499].time);
  EXPECT_EQ(all[500].time, run[1501].time);
  EXPECT_EQ(all.back().time, run.back().time);
  // Both indexes match their files and the archive keeps writing after.
  for (const auto& f : files) {
    const auto index = ReadBytes(dir_.path() + IndexFileName(f));
    size_t blocks = 0;
    EXPECT_TRUE(CheckIndexBytes(index.data(), index.size(), &blocks)) << f;
    EXPECT_EQ(blocks, (std::filesystem::file_size(dir_.path() + f) + 2039) / 2048) << f;
  }
  ASSERT_EQ(Write(Values(run.back().time + kSec, 5, kSec, 7)), 1);
  EXPECT_EQ(All().size(), 1004u);
  EXPECT_FALSE(history_.CleanRange(kId, dstyReal32, 10, 5));
}

TEST_F(ChannelArchiveTest, InjectionReplacesItsSpanAndMergesIntoFileOfSameStart) {
  const auto run = Values(kMidnight + kSec, 100, kSec);
  ASSERT_EQ(Write(run), 1);
  // Inject 10 values over the first ones, starting exactly at the file's
  // start time, so the injection merges into that file.
  std::vector<float> values;
  std::vector<FileTime> times;
  std::vector<Quality> qualities;
  for (int i = 0; i < 10; ++i) {
    values.push_back(1000.0f + static_cast<float>(i));
    times.push_back(run[0].time + static_cast<FileTime>(i) * kSec / 2);
    qualities.push_back(kQualityUncertain);
  }
  bool created = false;
  ASSERT_TRUE(history_.InjectValues(10, kId, values.data(), times.data(), qualities.data(), &created));
  EXPECT_TRUE(created);
  ASSERT_TRUE(history_.InjectValues(0, kId, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(history_.InjectValues(0, kId, nullptr, nullptr, nullptr, nullptr));
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u) << files[0];
  EXPECT_EQ(files[0], DataFileName(dstyReal32, kId, run[0].time));
  const auto all = All();
  // Originals at 0..4 s were replaced by ten injected values at half seconds.
  ASSERT_EQ(all.size(), 10u + 95u);
  EXPECT_EQ(all[0].value, 1000.0f);
  EXPECT_EQ(all[9].value, 1009.0f);
  EXPECT_EQ(all[10].time, run[5].time);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + WorkingFileName(dstyReal32, kId, kInjectSuffix)));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + WorkingFileName(dstyReal32, kId, kMergeSuffix)));
}

// A crash test cannot see a missing sync: the file-system calls show the
// order that keeps a merge safe at every moment.
TEST_F(ChannelArchiveTest, MergeOutputIsSyncedThenRenamedOverItsTargetBeforeTheInputGoes) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 5, 100 * kTicksPerMillisecond)), 1);  // 1.0 .. 1.4 s
  // Injected later in the same second: same file name, so it is merged.
  const float values[] = {7.0f, 8.0f};
  const FileTime times[] = {kMidnight + kSec + 6 * kSec / 10, kMidnight + kSec + 7 * kSec / 10};
  const Quality qualities[] = {kQualityGood, kQualityGood};
  bool created = false;
  ASSERT_TRUE(history_.InjectValues(2, kId, values, times, qualities, &created));
  fs_.journal.clear();
  ASSERT_TRUE(history_.InjectValues(0, kId, nullptr, nullptr, nullptr, nullptr));
  const std::string target = DataFileName(dstyReal32, kId, kMidnight + kSec);
  EXPECT_EQ(Files(), std::vector<std::string>{target});
  EXPECT_EQ(All().size(), 7u);

  const std::vector<std::string>& journal = fs_.journal;
  const std::string merge = WorkingFileName(dstyReal32, kId, kMergeSuffix);
  auto at = [&](const std::string& entry) {
    const auto it = std::find(journal.begin(), journal.end(), entry);
    EXPECT_NE(it, journal.end()) << entry << " in " << testing::PrintToString(journal);
    return it - journal.begin();
  };
  const auto synced = at("sync " + merge);
  const auto renamed = at("rename " + merge + " " + target);
  const auto removed = at("remove " + WorkingFileName(dstyReal32, kId, kInjectSuffix));
  EXPECT_LT(synced, renamed);
  EXPECT_LT(renamed, removed);
}

TEST_F(ChannelArchiveTest, DeletedNewestFileMakesNextWriteStartANewOne) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 10, kSec)), 1);
  std::filesystem::remove(dir_.path() + Files().back());
  ASSERT_EQ(Write(Values(kMidnight + 20 * kSec, 10, kSec)), 1);
  EXPECT_EQ(Files().back(), DataFileName(dstyReal32, kId, kMidnight + 20 * kSec));
  EXPECT_EQ(All().size(), 10u);
  // With the disk (nearly) full the same situation reports no file.
  std::filesystem::remove(dir_.path() + Files().back());
  fs_.free_bytes = 65536;
  EXPECT_EQ(Write(Values(kMidnight + 40 * kSec, 10, kSec)), kArchiveNoFile);
}

TEST_F(ChannelArchiveTest, FileShorterThanRecordedKeepsWhatItStillHolds) {
  const auto first = Values(kMidnight + kSec, 10, kTicksPerMillisecond, 0.5f);
  ASSERT_EQ(Write(first), 1);
  const std::string path = dir_.path() + Files().back();
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2);  // cut from outside
  // The next run starts in the same second: a new file would take the
  // damaged file's name, so this run is refused...
  const auto next = Values(kMidnight + kSec + 100 * kTicksPerMillisecond, 5,
                           kTicksPerMillisecond, 100.5f);
  EXPECT_EQ(Write(next), kArchiveNoFile);
  // ...and the one after continues behind the damaged file's whole records.
  const auto later = Values(kMidnight + kSec + 200 * kTicksPerMillisecond, 5,
                            kTicksPerMillisecond, 200.5f);
  ASSERT_EQ(Write(later), 1);
  std::vector<ValueRecord> expected(first.begin(), first.end() - 1);
  expected.insert(expected.end(), later.begin(), later.end());
  ExpectRecords(All(), expected);
}

TEST_F(ChannelArchiveTest, StaleTailBeyondRecordedSizeIsCutBeforeAppending) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 10, kSec)), 1);
  const std::string path = dir_.path() + Files().back();
  const auto size = std::filesystem::file_size(path);
  {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const uint8_t junk[] = {0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::fwrite(junk, 1, sizeof junk, f);
    std::fclose(f);
  }
  ASSERT_EQ(Write(Values(kMidnight + 20 * kSec, 3, kSec, 50)), 1);
  const auto all = All();
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[10].value, 50.0f);
  EXPECT_LT(std::filesystem::file_size(path), size + 13 + 14);
}

// A power loss or a full disk before the server ended leaves a broken tail
// behind the last whole record of the newest file. After the restart, every
// value written before and after stays readable and no value is invented.
TEST_F(ChannelArchiveTest, BrokenTailIsCutAtRestartBeforeAppending) {
  struct Row {
    const char* what;
    size_t cut;                 // bytes taken off the end of the file
    bool fill_block;            // then the block filled up with filler
    std::vector<uint8_t> tail;  // bytes appended after that
    size_t lost;                // values of the first run no longer there
  } rows[] = {
      {"partial record", 0, false, {0x0E, 0xC0, 0x01}, 0},
      {"torn last record", 2, false, {}, 1},
      {"piece of filler", 0, false, {0xFF, 0xFF, 0xFF}, 0},
      {"lone block header", 0, true, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    std::vector<ValueRecord> expected;
    {
      CDiskHistory before(fs_, dir.path());
      bool changed = false;
      before.RegisterChannel(kId, dstyReal32, &changed, dir.path(), 5242880, kTicksPerDay);
      // Changing values 1 ms apart, five bytes each: the run ends inside
      // its only block.
      const auto run = Values(kMidnight + kSec, 300, kTicksPerMillisecond, 0.5f);
      FileTime last = 0;
      bool first = false;
      ASSERT_EQ(before.WriteValues(kId, dstyReal32, run.data(), run.size(), 1, 0, false, false,
                                   &last, &first), 1);
      expected.assign(run.begin(), run.end() - static_cast<std::ptrdiff_t>(row.lost));
    }
    const std::string file = dir.path() + DataFileName(dstyReal32, kId, kMidnight + kSec);
    auto bytes = ReadBytes(file);
    ASSERT_LT(bytes.size(), 2048u);
    bytes.resize(bytes.size() - row.cut);
    if (row.fill_block) bytes.resize(2048, 0xFF);
    bytes.insert(bytes.end(), row.tail.begin(), row.tail.end());
    testing_archive::WriteBytes(file, bytes);

    CDiskHistory after(fs_, dir.path());
    bool changed = false;
    after.RegisterChannel(kId, dstyReal32, &changed, dir.path(), 5242880, kTicksPerDay);
    auto next = Values(kMidnight + 2 * kSec, 1000, kTicksPerMillisecond, 1000.25f);
    FileTime last = 0;
    bool first = false;
    ASSERT_EQ(after.WriteValues(kId, dstyReal32, next.data(), next.size(), 1, 0, false, false,
                                &last, &first), 1);
    expected.insert(expected.end(), next.begin(), next.end());
    ExpectRecords(after.ReadRange(kId, dstyReal32, 1 << 20, 1, 0, false), expected);
  }
}

TEST_F(ChannelArchiveTest, FailedWriteKeepsSizeAndNextWriteContinues) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 10, kSec)), 1);
  fs_.before_mutation = [](uint64_t) { return false; };
  EXPECT_EQ(Write(Values(kMidnight + 20 * kSec, 5, kSec, 20)), kArchiveWriteFailed);
  fs_.before_mutation = nullptr;
  ASSERT_EQ(Write(Values(kMidnight + 30 * kSec, 5, kSec, 30)), 1);
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_EQ(All().size(), 15u);
}

TEST_F(ChannelArchiveTest, RescanRestoresWriteStateAndDropsInterruptedMerge) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 10, kSec)), 1);
  testing_archive::WriteBytes(dir_.path() + WorkingFileName(dstyReal32, kId, kMergeSuffix), {1, 2, 3});
  CDiskHistory again(fs_, dir_.path());
  bool changed = false;
  EXPECT_EQ(again.RegisterChannel(kId, dstyReal32, &changed, dir_.path(), 5242880, kTicksPerDay),
            kMidnight + 10 * kSec);
  EXPECT_TRUE(changed);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + WorkingFileName(dstyReal32, kId, kMergeSuffix)));
  const auto more = Values(kMidnight + 11 * kSec, 5, kSec, 100);
  FileTime last = 0;
  bool first = false;
  ASSERT_EQ(again.WriteValues(kId, dstyReal32, more.data(), 5, 1, 0, false, false, &last, &first), 1);
  EXPECT_EQ(again.ReadRange(kId, dstyReal32, 100, 1, 0, false).size(), 15u);
}

// Writes touch only the changed tail of the index file; the file must still
// be exactly the index rebuilt from the data file, over many runs and blocks.
TEST_F(ChannelArchiveTest, IndexWrittenByTailsEqualsTheRebuiltIndex) {
  for (int run = 0; run < 300; ++run) {
    ASSERT_EQ(Write(Values(kMidnight + static_cast<FileTime>(run) * 40 * kSec, 40, kSec,
                           static_cast<float>(run))),
              1);
  }
  const std::string index = dir_.path() + IndexFileName(Files().back());
  const std::vector<uint8_t> written = ReadBytes(index);
  ASSERT_TRUE(CheckIndexBytes(written.data(), written.size()));
  EXPECT_GT(written.size(), 20u + 8 * 10) << "several blocks";
  std::filesystem::remove(index);
  CDiskHistory again(fs_, dir_.path());
  bool changed = false;
  again.RegisterChannel(kId, dstyReal32, &changed, dir_.path(), 5242880, kTicksPerDay);
  EXPECT_EQ(ReadBytes(index), written);
}

// The archive trusts the index file to be as it left it; one removed from
// outside between two writes is caught when it is next loaded, and rebuilt
// from the data file.
TEST_F(ChannelArchiveTest, IndexRemovedBetweenWritesIsRebuiltOnLoad) {
  ASSERT_EQ(Write(Values(kMidnight + kSec, 600, kSec)), 1);
  const std::string index = dir_.path() + IndexFileName(Files().back());
  std::filesystem::remove(index);
  ASSERT_EQ(Write(Values(kMidnight + 601 * kSec, 600, kSec, 1000)), 1);
  CDiskHistory again(fs_, dir_.path());
  bool changed = false;
  EXPECT_EQ(again.RegisterChannel(kId, dstyReal32, &changed, dir_.path(), 5242880, kTicksPerDay),
            kMidnight + 1200 * kSec);
  const auto all = again.ReadRange(kId, dstyReal32, 10'000, 1, 0, false);
  ASSERT_EQ(all.size(), 1200u);
  EXPECT_EQ(all.back().value, 1599.0f);
  const auto middle = again.ReadRange(kId, dstyReal32, 1, kMidnight + 700 * kSec, 0, false);
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0].time, kMidnight + 700 * kSec);
  const std::vector<uint8_t> rebuilt = ReadBytes(index);
  EXPECT_TRUE(CheckIndexBytes(rebuilt.data(), rebuilt.size()));
}

// The archive folder may be shared (mode 1777, like the folder of a
// configuration kept for several users). Links planted there at every name
// the archive writes (description, data file and index, the working files
// of cleaning, injection and merging) never carry a byte elsewhere.
TEST_F(ChannelArchiveTest, LinksPlantedInASharedFolderAreNeverWrittenThrough) {
  TempDir outside;
  const std::string victim = outside.path() + "victim";
  testing_archive::WriteBytes(victim, {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
  ASSERT_EQ(0, ::chmod(dir_.path().c_str(), 01777));
  const bool root = ::geteuid() == 0;
  std::vector<std::string> names = {DataFileName(dstyReal32, kId, kMidnight + kSec)};
  for (const char* suffix : {kMergeSuffix, kCopySuffix, kInjectSuffix}) {
    names.push_back(WorkingFileName(dstyReal32, kId, suffix));
  }
  for (size_t i = 0, n = names.size(); i < n; ++i) names.push_back(IndexFileName(names[i]));
  // A link of the user's own is followed by design; only root can plant one
  // of another user.
  if (root) names.push_back(DescriptionFileName(dstyReal32, kId));
  for (const std::string& name : names) {
    const std::string link = dir_.path() + name;
    ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str())) << name;
    if (root) {
      ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534)) << name;
    }
  }

  ChannelDefinition d;
  d.name = "planted";
  d.data_type = dstyReal32;
  EXPECT_EQ(history_.WriteDescription(kId, d), !root);
  // The first file's name is taken by a link: that run is refused, the next
  // starts a file of its own.
  EXPECT_LT(Write(Values(kMidnight + kSec, 3, kSec)), 0);
  const auto run = Values(kMidnight + 10 * kSec, 2000, 15000);
  ASSERT_EQ(Write(run), 1);
  EXPECT_TRUE(history_.CleanRange(kId, dstyReal32, run[500].time, run[1500].time));
  const float values[] = {7.0f, 8.0f};
  const FileTime times[] = {run[0].time + 5000, run[0].time + 10000};  // between two records
  const Quality qualities[] = {kQualityGood, kQualityGood};
  bool created = false;
  // The planted working files are removed (the link, not its target) and
  // made afresh; the injection merges into the file of its second.
  ASSERT_TRUE(history_.InjectValues(2, kId, values, times, qualities, &created));
  EXPECT_TRUE(history_.InjectValues(0, kId, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(999u + 2u, All().size());
  const auto bytes = ReadBytes(victim);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "precious");
}

TEST(DiskHistoryWriter, OlderValuesAreASkipNotAFailure) {
  TempDir dir;
  CDiskHistory history(PosixArchiveFs::Instance(), dir.path());
  DiskHistoryWriter writer(history);
  ArchiveChannelParams params;
  params.directory = dir.path();
  bool changed = false;
  writer.RegisterChannel(kId, dstyReal32, params, &changed);
  const auto run = Values(kMidnight + 100 * kSec, 5, kSec);
  ArchiveWriteRequest request;
  request.channel = kId;
  request.data_type = dstyReal32;
  request.items = run;
  request.window_start = 1;
  request.archive_marker = true;
  request.collect_written = true;
  EXPECT_EQ(writer.WriteValues(request), ArchiveWriteResult::kWritten);
  EXPECT_FALSE(request.archive_marker);
  EXPECT_EQ(request.written.size(), 6u);
  EXPECT_EQ(request.written[0].quality, kQualityOutOfService);
  EXPECT_EQ(request.last_archived_time, run.back().time);
  const auto old = Values(kMidnight, 5, kSec);
  ArchiveWriteRequest late = request;
  late.items = old;
  late.written.clear();
  EXPECT_EQ(writer.WriteValues(late), ArchiveWriteResult::kNothingWritten);
  EXPECT_EQ(late.last_archived_time, run.back().time);
  // Disabled archiving writes nothing unless forced.
  ArchiveWriteRequest disabled = request;
  const auto next = Values(kMidnight + 200 * kSec, 2, kSec);
  disabled.items = next;
  disabled.archiving_disabled = true;
  EXPECT_EQ(writer.WriteValues(disabled), ArchiveWriteResult::kNothingWritten);
  disabled.forced = true;
  EXPECT_EQ(writer.WriteValues(disabled), ArchiveWriteResult::kWritten);
  EXPECT_EQ(writer.ReadLatest(kId, dstyReal32, 100).size(), 8u);
}

TEST(DescriptionFile, NineLinesWithLineBreaksFlattened) {
  TempDir dir;
  CDiskHistory history(PosixArchiveFs::Instance(), dir.path());
  bool changed = false;
  history.RegisterChannel(kId, dstyInteger16, &changed, dir.path(), 0, 0);
  ChannelDefinition d;
  d.name = "Strain\nA1";
  d.units = "µm/m";
  d.data_type = dstyInteger16;
  d.exponent = -3;
  d.lower_limit = -1.5f;
  d.upper_limit = 2500.0f;
  d.digits = 6;
  d.post_comma_digits = 2;
  ASSERT_TRUE(history.WriteDescription(kId, d));
  const auto bytes = ReadBytes(dir.path() + "W0000042.DES");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "Strain A1\n\nµm/m\n4\n-3\n-1.500000\n2500.000000\n6\n2\n");
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// A channel's first description file is put in place whole without a sync
// (nothing older could be lost); a changed one replaces the old one only
// after a sync; an unchanged one is left alone.
TEST(DescriptionFile, FirstIsUnsyncedChangedIsSyncedUnchangedIsLeft) {
  TempDir dir;
  FaultyFs fs;
  CDiskHistory history(fs, dir.path());
  bool changed = false;
  history.RegisterChannel(kId, dstyReal32, &changed, dir.path(), 0, 0);
  ChannelDefinition d;
  d.name = "Force";
  const std::string name = DescriptionFileName(dstyReal32, kId);
  ASSERT_TRUE(history.WriteDescription(kId, d));
  EXPECT_EQ(fs.journal, std::vector<std::string>{"replace " + name});
  fs.journal.clear();
  ASSERT_TRUE(history.WriteDescription(kId, d));
  EXPECT_TRUE(fs.journal.empty());
  d.name = "Load";
  ASSERT_TRUE(history.WriteDescription(kId, d));
  EXPECT_EQ(fs.journal, std::vector<std::string>{"replace " + name + " synced"});
  const auto bytes = ReadBytes(dir.path() + name);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Load\n", 0), 0u);
}

}  // namespace
}  // namespace mv
