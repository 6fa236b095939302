// The daily activity file of log group starts and stops.

#include "server/core/logging/activity_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/time_zone.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Pins down the text format, file name and append behaviour of the activity log. Lines are
// formatted or appended through the functions under test, then compared byte for byte; this helper
// reads a whole file in binary mode so that no newline is translated, and gives an empty string if
// the file cannot be opened.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ActivityFileTest, LinesAreExactBytes) {
  struct Row {
    ActivityLine line;
    const char* text;
  };
  // FileTime counts 100 ns ticks, 10,000 to a millisecond, so the trailing 123 ticks are cut off
  // in the output.
  const FileTime t = 130'000'000'000'000'123ull;  // 13000000000000 ms and a rest
  const Row rows[] = {
      {{t, true, 3, 7, 32, false}, "13000000000000\t1\t3\t7\t32\t0\n"},
      {{t, true, 0, 5, 32, true}, "13000000000000\t1\t0\t5\t32\t1\n"},
      {{0, true, 9, 2, 34, false}, "0\t1\t9\t2\t34\t0\n"},
      {{t, false, 1, -1, 3, true}, "13000000000000\t0\t1\t-1\t3\t0\n"},  // stops never say 1
      {{0, false, 2, -1, 2, false}, "0\t0\t2\t-1\t2\t0\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(FormatActivityLine(row.line), row.text);
}

TEST(ActivityFileTest, DailyFileIsNamedByTheLocalDateOfWriting) {
  const FileTime now = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;
  // The expected date goes through the same local conversion, so the test holds in any time zone.
  const LocalTimeParts local = ToLocalTime(now);
  char name[32];
  std::snprintf(name, sizeof(name), "archive_%04d%02d%02d.log", local.year, local.month,
                local.day);
  EXPECT_EQ(ActivityFilePath("/data/run_Archive/", now), std::string("/data/run_Archive/") + name);
  // A folder given without its trailing slash must lead to the same path.
  EXPECT_EQ(ActivityFilePath("/data/run_Archive", now), std::string("/data/run_Archive/") + name);
}

TEST(ActivityFileTest, LinesAreAppendedAndAMissingFolderIsCreated) {
  ScopedTempDir dir;
  const std::string archive = dir.path() + "/new/run_Archive";
  const FileTime now = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;
  // Neither "new" nor "run_Archive" exists yet, so the first append has to create both levels; the
  // second must add to the file, not replace it.
  ASSERT_TRUE(AppendActivityLine(archive, now, {now, true, 0, 1, 32, false}));
  ASSERT_TRUE(AppendActivityLine(archive, now, {now, false, 0, 1, 0, false}));
  EXPECT_EQ(ReadAll(ActivityFilePath(archive, now)),
            "13344473600000\t1\t0\t1\t32\t0\n13344473600000\t0\t0\t1\t0\t0\n");
}

TEST(ActivityFileTest, UnwritableFolderLosesTheLineWithoutHarm) {
  ScopedTempDir dir;
  const std::string blocker = dir.path() + "/file";
  std::ofstream(blocker) << "x";
  // A regular file stands where a parent folder is needed, so creating the folder fails. The call
  // reports false and leaves that file's content as it was.
  EXPECT_FALSE(AppendActivityLine(blocker + "/archive", 1, {1, true, 0, 0, 32, false}));
  EXPECT_EQ(ReadAll(blocker), "x");
}

}  // namespace
}  // namespace mv
