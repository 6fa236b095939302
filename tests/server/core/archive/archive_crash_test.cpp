// Ends a writing process abruptly (SIGKILL) before its n-th file mutation,
// for many n, and shows that what it completed before survives: every file
// decodes, every index is valid or rebuilt, and the archive keeps working.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

#include "common/server_types.h"
#include "server/core/archive/archive_file.h"
#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/archive_index.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/core/archive/archive_test_util.h"

namespace mv {
namespace {

using testing_archive::AtUnix;
using testing_archive::FaultyFs;
using testing_archive::ReadBytes;
using testing_archive::TempDir;

constexpr ChannelID kId = 0x08000077;
constexpr FileTime kStart = AtUnix(1709251200) + 3600 * kTicksPerSecond;
constexpr FileTime kStep = 15000;  // 1.5 ms: every record carries a difference
constexpr int kRunLength = 120;
constexpr int kSteps = 14;
// Step kCleanStep removes the values of run kCleanRun; step kInjectStep
// injects values back into that span.
constexpr int kCleanStep = 6;
constexpr int kInjectStep = 10;
constexpr int kCleanRun = 2;

FileTime RunStart(int run) { return kStart + static_cast<FileTime>(run) * kRunLength * kStep; }
FileTime RunEnd(int run) { return RunStart(run) + (kRunLength - 1) * kStep; }

std::vector<ValueRecord> RunValues(int run, float offset = 0.0f) {
  std::vector<ValueRecord> v;
  for (int i = 0; i < kRunLength; ++i) {
    v.push_back({offset + static_cast<float>(run * 1000 + i), RunStart(run) + i * kStep, kQualityGood});
  }
  return v;
}

// The scenario every child runs: writes with small files (so they roll
// over), one clean and one injection. Reports each finished step on `fd`.
void Scenario(ArchiveFs& fs, const std::string& dir, int report_fd) {
  CDiskHistory history(fs, dir);
  bool changed = false;
  history.RegisterChannel(kId, dstyReal32, &changed, dir, 4096, kTicksPerDay);
  int run = 0;
  for (int step = 0; step < kSteps; ++step) {
    if (step == kCleanStep) {
      history.CleanRange(kId, dstyReal32, RunStart(kCleanRun), RunEnd(kCleanRun));
    } else if (step == kInjectStep) {
      auto values = RunValues(kCleanRun, 0.5f);
      std::vector<float> v;
      std::vector<FileTime> t;
      std::vector<Quality> q;
      for (const auto& r : values) {
        v.push_back(r.value);
        t.push_back(r.time);
        q.push_back(r.quality);
      }
      bool created = false;
      history.InjectValues(v.size(), kId, v.data(), t.data(), q.data(), &created);
      history.InjectValues(0, kId, nullptr, nullptr, nullptr, nullptr);
    } else {
      const auto values = RunValues(run++);
      FileTime last = 0;
      bool first = false;
      history.WriteValues(kId, dstyReal32, values.data(), values.size(), 1, 0, false, false, &last,
                          &first);
    }
    const uint8_t done = static_cast<uint8_t>(step + 1);
    if (::write(report_fd, &done, 1) != 1) _exit(3);
  }
}

// What must be in the archive after `completed` steps, as time → value.
// The span of a step that was cut short may hold either state.
std::map<FileTime, float> Expected(int completed, std::set<FileTime>* uncertain) {
  std::map<FileTime, float> expected;
  int run = 0;
  for (int step = 0; step < kSteps; ++step) {
    const bool done = step < completed;
    const bool cut_short = step == completed;
    if (!done && !cut_short) break;
    std::vector<ValueRecord> span;
    if (step == kCleanStep || step == kInjectStep) {
      span = RunValues(kCleanRun, step == kInjectStep ? 0.5f : 0.0f);
    } else {
      span = RunValues(run++);
    }
    for (const auto& r : span) {
      if (cut_short) {
        uncertain->insert(r.time);
        expected.erase(r.time);
      } else if (step == kCleanStep) {
        expected.erase(r.time);
      } else {
        expected[r.time] = r.value;
      }
    }
  }
  return expected;
}

// The number of mutating file calls of the whole scenario.
uint64_t CountMutations() {
  TempDir dir;
  FaultyFs fs;
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  Scenario(fs, dir.path(), fds[1]);
  ::close(fds[0]);
  ::close(fds[1]);
  return fs.mutations;
}

TEST(ArchiveCrash, KilledWriterLosesNothingItCompleted) {
  const uint64_t total = CountMutations();
  ASSERT_GT(total, 40u);
  std::vector<uint64_t> points;
  for (uint64_t n = 1; n <= total; n += 1 + n / 12) points.push_back(n);
  for (const uint64_t kill_at : points) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      FaultyFs fs;
      fs.before_mutation = [kill_at](uint64_t n) {
        if (n == kill_at) ::kill(::getpid(), SIGKILL);
        return true;
      };
      Scenario(fs, dir.path(), fds[1]);
      _exit(0);
    }
    ::close(fds[1]);
    int completed = 0;
    uint8_t byte;
    while (::read(fds[0], &byte, 1) == 1) completed = byte;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill point " << kill_at;

    // Reopen: the scan repairs what the crash left.
    CDiskHistory history(PosixArchiveFs::Instance(), dir.path());
    bool changed = false;
    history.RegisterChannel(kId, dstyReal32, &changed, dir.path(), 4096, kTicksPerDay);
    std::set<FileTime> uncertain;
    const auto expected = Expected(completed, &uncertain);
    std::map<FileTime, float> found;
    for (const auto& r : history.ReadRange(kId, dstyReal32, 1 << 20, 1, 0, false)) {
      if (!uncertain.count(r.time)) {
        ASSERT_TRUE(expected.count(r.time)) << "kill point " << kill_at << " stray record";
      }
      found[r.time] = r.value;
    }
    for (const auto& [time, value] : expected) {
      ASSERT_TRUE(found.count(time)) << "kill point " << kill_at << " after step " << completed
                                     << " lost the value at " << (time - kStart) / kStep;
      ASSERT_EQ(found[time], value) << "kill point " << kill_at;
    }
    // Every block of every data file decodes and every index is valid now.
    ArchiveLocation location{&PosixArchiveFs::Instance(), dir.path()};
    for (const auto& name : history.FileNames(kId)) {
      const auto bytes = ReadBytes(dir.path() + name);
      for (size_t at = 0; at < bytes.size(); at += kArchiveBlockSize) {
        std::vector<ValueRecord> records;
        ASSERT_TRUE(DecodeBlockBytes(bytes.data() + at, std::min(kArchiveBlockSize, bytes.size() - at),
                                     dstyReal32, &records))
            << name << " block " << at / kArchiveBlockSize << " kill point " << kill_at;
      }
      CArchiveFile file(&location, name, dstyReal32);
      ASSERT_TRUE(file.EnsureIndex());
      const auto index = ReadBytes(file.IndexPath());
      ASSERT_TRUE(CheckIndexBytes(index.data(), index.size())) << name << " kill point " << kill_at;
    }
    // And the archive takes new values after the crash.
    const auto after = RunValues(40);
    FileTime last = 0;
    bool first = false;
    ASSERT_EQ(history.WriteValues(kId, dstyReal32, after.data(), after.size(), 1, 0, false, false,
                                  &last, &first), 1)
        << "kill point " << kill_at;
    EXPECT_EQ(history.ReadLatest(kId, dstyReal32, 1).at(0).time, after.back().time);
  }
}

}  // namespace
}  // namespace mv
