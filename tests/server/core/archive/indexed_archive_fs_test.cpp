// The archive manager finds each channel's files through its index of the
// directory's names: one listing for any number of channels, kept current by
// the archive's own file changes and read again when another program's file
// turns up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/server_types.h"
#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/core/archive/archive_test_util.h"

namespace mv {
namespace {

using testing_archive::AtUnix;
using testing_archive::FaultyFs;
using testing_archive::ReadBytes;
using testing_archive::TempDir;

constexpr FileTime kSec = kTicksPerSecond;
constexpr FileTime kMidnight = AtUnix(1709251200);  // 2024-03-01 00:00:00 UTC
constexpr ChannelID kFirst = 0x08000100;

std::vector<ValueRecord> Values(FileTime first, int count, float base = 0.0f) {
  std::vector<ValueRecord> run;
  for (int i = 0; i < count; ++i) {
    run.push_back(
        {base + static_cast<float>(i), first + static_cast<FileTime>(i) * kSec, kQualityGood});
  }
  return run;
}

class IndexedArchiveTest : public ::testing::Test {
 protected:
  void Register(CDiskHistory& history, ChannelID id, int32_t type = dstyReal32) {
    bool changed = false;
    history.RegisterChannel(id, type, &changed, dir_.path(), 5242880, kTicksPerDay);
  }
  int Write(CDiskHistory& history, ChannelID id, const std::vector<ValueRecord>& run) {
    FileTime last = 0;
    bool first = false;
    return history.WriteValues(id, dstyReal32, run.data(), run.size(), 1, 0, false, false, &last,
                               &first);
  }

  TempDir dir_;
  FaultyFs fs_;
};

TEST_F(IndexedArchiveTest, ManyChannelsFindTheirFilesWithOneListing) {
  {
    CDiskHistory before(fs_, dir_.path());
    for (ChannelID id = kFirst; id < kFirst + 50; id += 7) {
      Register(before, id);
      ASSERT_EQ(Write(before, id, Values(kMidnight + kSec, 5)), kArchiveWritten);
    }
  }
  fs_.lists = 0;
  CDiskHistory history(fs_, dir_.path());
  for (ChannelID id = kFirst; id < kFirst + 200; ++id) Register(history, id);
  EXPECT_EQ(fs_.lists, 1u);
  for (ChannelID id = kFirst; id < kFirst + 200; ++id) {
    const bool written = (id - kFirst) % 7 == 0 && id < kFirst + 50;
    EXPECT_EQ(history.FileNames(id).size(), written ? 1u : 0u) << std::hex << id;
  }
}

TEST_F(IndexedArchiveTest, FilesTheArchiveMakesAndRemovesAfterTheListingAreKnown) {
  CDiskHistory history(fs_, dir_.path());
  Register(history, kFirst);
  ASSERT_EQ(Write(history, kFirst, Values(kMidnight + kSec, 5)), kArchiveWritten);
  // Another data type is another file set; coming back reads the channel's
  // files again, from the index.
  Register(history, kFirst, dstyInteger16);
  Register(history, kFirst);
  EXPECT_EQ(history.FileNames(kFirst),
            std::vector<std::string>{DataFileName(dstyReal32, kFirst, kMidnight + kSec)});
  ASSERT_TRUE(history.CleanRange(kFirst, dstyReal32, 1, kMidnight + kTicksPerDay));
  Register(history, kFirst, dstyInteger16);
  Register(history, kFirst);
  EXPECT_TRUE(history.FileNames(kFirst).empty());
  EXPECT_EQ(fs_.lists, 1u);
}

TEST_F(IndexedArchiveTest, FileAnotherProgramPutUnderTheNewFilesNameIsContinuedNotTruncated) {
  CDiskHistory history(fs_, dir_.path());
  Register(history, kFirst);  // the directory is listed: no files yet
  {
    FaultyFs other_fs;
    CDiskHistory other(other_fs, dir_.path());
    Register(other, kFirst);
    ASSERT_EQ(Write(other, kFirst, Values(kMidnight, 5)), kArchiveWritten);
  }
  const std::string path = dir_.path() + DataFileName(dstyReal32, kFirst, kMidnight);
  const std::vector<uint8_t> theirs = ReadBytes(path);
  ASSERT_EQ(Write(history, kFirst, Values(kMidnight, 10, 100.0f)), kArchiveWritten);
  const std::vector<uint8_t> after = ReadBytes(path);
  ASSERT_GT(after.size(), theirs.size());
  EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), after.begin()));
  // Theirs stay; of ours only what is newer than theirs follows.
  const std::vector<ValueRecord> read = history.ReadRange(kFirst, dstyReal32, 100, 1, 0, false);
  ASSERT_EQ(read.size(), 10u);
  EXPECT_EQ(read[4].value, 4.0f);
  EXPECT_EQ(read[5].value, 105.0f);
}

}  // namespace
}  // namespace mv
