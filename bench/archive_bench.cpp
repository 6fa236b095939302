// Archive speed of the archive manager alone: writing 1000 channels at 100
// values a second in runs of only 10 values per channel per write, the
// archive's worst case of small writes (the channel rings hand over far
// more at once: a full ring all its unwritten items, about 250 values, and
// a regular flush at least a fifth of them; server_archive_bench measures
// that path), beside a plain sequential write of the same bytes to the same
// directory (in one write per run, and in 64 KiB pieces), and reading one
// day of a 1 kHz channel thinned beside reading it at full resolution.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "common/server_types.h"
#include "server/core/archive/disk_history.h"

namespace mv {
namespace {

using bench::DirectoryBytes;
using bench::MakeTempDir;
using bench::Require;

constexpr int kChannels = 1000;
constexpr int kValuesPerRun = 10;  // 100 ms at 100 values a second
constexpr FileTime kRate100Hz = 100'000;
constexpr FileTime kStart = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;

double g_thinned_day_ms = 0;
double g_full_day_ms = 0;
double g_archive_ns_per_byte = 0;
double g_plain_ns_per_byte = 0;
uint64_t g_archive_bytes_per_iteration = 0;

// Each iteration archives the next 100 ms of every channel, one run of 10
// values per channel.
void BM_ArchiveWrite1000Channels(benchmark::State& state) {
  const std::string dir = MakeTempDir("mv_archive_bench");
  CDiskHistory history(PosixArchiveFs::Instance(), dir);
  for (int c = 0; c < kChannels; ++c) {
    bool changed = false;
    history.RegisterChannel(MakeChannelId(1, 1, static_cast<uint32_t>(c)), dstyReal32, &changed, dir,
                            5242880, kTicksPerDay);
  }
  // A measured-looking signal, computed once so the loop times archiving.
  std::vector<float> wave(4096);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<float>(std::sin(i * 0.01) * 100.0);
  std::vector<ValueRecord> run(kValuesPerRun);
  FileTime t = kStart;
  uint64_t values = 0;
  for (auto _ : state) {
    for (int c = 0; c < kChannels; ++c) {
      for (int i = 0; i < kValuesPerRun; ++i) {
        run[static_cast<size_t>(i)] = {wave[static_cast<size_t>(c * 7 + i + static_cast<int>(values % 997)) % wave.size()],
                                       t + static_cast<FileTime>(i) * kRate100Hz, kQualityGood};
      }
      FileTime last = 0;
      bool first = false;
      history.WriteValues(MakeChannelId(1, 1, static_cast<uint32_t>(c)), dstyReal32, run.data(),
                          run.size(), 1, 0, false, false, &last, &first);
    }
    t += kValuesPerRun * kRate100Hz;
    values += static_cast<uint64_t>(kChannels) * kValuesPerRun;
  }
  const uint64_t bytes = DirectoryBytes(dir);
  state.SetItemsProcessed(static_cast<int64_t>(values));
  state.counters["bytes_per_value"] = static_cast<double>(bytes) / static_cast<double>(values);
  g_archive_bytes_per_iteration = bytes / state.iterations();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ArchiveWrite1000Channels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same number of bytes per iteration, written sequentially to one file
// in the same kind of directory: with argument 0 in one write() per channel
// run (the archive's bytes per run), otherwise in pieces of that many bytes.
void BM_PlainSequentialWriteSameBytes(benchmark::State& state) {
  const std::string dir = MakeTempDir("mv_archive_bench_plain");
  const std::string path = dir + "plain.bin";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const uint64_t per_iteration = g_archive_bytes_per_iteration > 0 ? g_archive_bytes_per_iteration
                                                                   : 5'000'000;
  const uint64_t piece = state.range(0) > 0 ? static_cast<uint64_t>(state.range(0))
                                            : std::max<uint64_t>(1, per_iteration / kChannels);
  std::vector<char> chunk(piece, 'x');
  uint64_t written = 0;
  for (auto _ : state) {
    uint64_t left = per_iteration;
    while (left > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) state.SkipWithError("write failed");
      left -= n;
    }
    written += per_iteration;
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(written));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlainSequentialWriteSameBytes)->Arg(0)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// One day of a 1 kHz channel (86.4 million values) generated once.
class OneDayArchive {
 public:
  static OneDayArchive& Get() {
    static OneDayArchive archive;
    return archive;
  }
  CDiskHistory& history() { return *history_; }
  static constexpr ChannelID kId = MakeChannelId(1, 2, 7);
  static constexpr FileTime kDayStart = kStart / kTicksPerDay * kTicksPerDay + kTicksPerDay;
  ~OneDayArchive() {
    history_.reset();
    std::filesystem::remove_all(dir_);
  }

 private:
  OneDayArchive() : dir_(MakeTempDir("mv_archive_bench_day")) {
    history_ = std::make_unique<CDiskHistory>(PosixArchiveFs::Instance(), dir_);
    bool changed = false;
    history_->RegisterChannel(kId, dstyReal32, &changed, dir_, 5242880, kTicksPerDay);
    std::vector<ValueRecord> run(60'000);  // one minute
    for (int minute = 0; minute < 24 * 60; ++minute) {
      const FileTime base = kDayStart + static_cast<FileTime>(minute) * 60 * kTicksPerSecond;
      for (size_t i = 0; i < run.size(); ++i) {
        // A slow signal sampled in steps of 0.01: consecutive samples often repeat.
        const double x = static_cast<double>(minute * 60'000 + static_cast<int>(i)) * 1e-5;
        run[i] = {static_cast<float>(std::round(std::sin(x) * 100.0) / 100.0),
                  base + static_cast<FileTime>(i) * kTicksPerMillisecond, kQualityGood};
      }
      FileTime last = 0;
      bool first = false;
      history_->WriteValues(kId, dstyReal32, run.data(), run.size(), 1, 0, false, false, &last, &first);
    }
  }
  std::string dir_;
  std::unique_ptr<CDiskHistory> history_;
};

// A client's view of the day: 10000 values spread over the whole day.
void BM_ReadOneDayThinned(benchmark::State& state) {
  OneDayArchive& day = OneDayArchive::Get();
  size_t got = 0;
  for (auto _ : state) {
    auto records = day.history().ReadRange(OneDayArchive::kId, dstyReal32, 10'000,
                                           OneDayArchive::kDayStart,
                                           OneDayArchive::kDayStart + kTicksPerDay - 1, true);
    got = records.size();
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["records"] = static_cast<double>(got);
  state.SetItemsProcessed(state.iterations() * 86'400'000);
}
BENCHMARK(BM_ReadOneDayThinned)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same day at full resolution, paged through as a client would (65536
// records per call, each call starting after the last record it got): the
// plain read the thinned one is compared with.
void BM_ReadOneDayFull(benchmark::State& state) {
  OneDayArchive& day = OneDayArchive::Get();
  constexpr int kPage = 1 << 16;
  const FileTime end = OneDayArchive::kDayStart + kTicksPerDay - 1;
  size_t got = 0;
  for (auto _ : state) {
    got = 0;
    FileTime from = OneDayArchive::kDayStart;
    for (;;) {
      auto records = day.history().ReadRange(OneDayArchive::kId, dstyReal32, kPage, from, end, false);
      got += records.size();
      if (records.size() < static_cast<size_t>(kPage)) break;
      from = records.back().time + 1;
    }
  }
  state.counters["records"] = static_cast<double>(got);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(got));
}
BENCHMARK(BM_ReadOneDayFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Prints how much slower archiving is than writing the same bytes plainly.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations == 0) continue;
      const double ns = run.GetAdjustedRealTime() * 1e6 / static_cast<double>(g_archive_bytes_per_iteration);
      if (run.benchmark_name().find("ArchiveWrite") != std::string::npos) g_archive_ns_per_byte = ns;
      if (run.benchmark_name().find("PlainSequentialWriteSameBytes/0") != std::string::npos) {
        g_plain_ns_per_byte = ns;
      }
      if (run.benchmark_name().find("ReadOneDayThinned") != std::string::npos) {
        g_thinned_day_ms = run.GetAdjustedRealTime();
      }
      if (run.benchmark_name().find("ReadOneDayFull") != std::string::npos) {
        g_full_day_ms = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (g_archive_ns_per_byte > 0 && g_plain_ns_per_byte > 0) {
      const double per_value = static_cast<double>(g_archive_bytes_per_iteration) / (kChannels * kValuesPerRun);
      std::printf("ns per value: archive %.1f, plain write in one write per run %.1f\n",
                  g_archive_ns_per_byte * per_value, g_plain_ns_per_byte * per_value);
      std::printf("archive write time / plain write time for the same bytes in one write per run: %.1f\n",
                  g_archive_ns_per_byte / g_plain_ns_per_byte);
    }
    if (g_thinned_day_ms > 0 && g_full_day_ms > 0) {
      std::printf("one 1 kHz day: thinned to 10000 values %.0f ms, full resolution %.0f ms, "
                  "thinned / full: %.3f\n",
                  g_thinned_day_ms, g_full_day_ms, g_thinned_day_ms / g_full_day_ms);
    }
  }
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mv::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
