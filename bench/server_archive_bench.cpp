// Archiving through the server at a high rate: 100 channels with forced
// archiving, each at 1 kHz, added in 10 ms batches (10 values per channel
// per call) for 30 s of measured time (3 million values), through the value
// intake, the channel rings and the archive on disk. Printed beside it: a
// plain sequential write of the same bytes to one file of the same kind of
// directory, in as many write() calls as the archive made writes.
//
// The figure of interest is the server time per archived value (the whole
// AddValuesCore call, disk work included) and how many values each archive
// write carries.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "server/core/archive/disk_history.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/base/server_settings.h"
#include "server/core/exe_module.h"

namespace mv {
namespace {

using bench::DirectoryBytes;
using bench::MakeTempDir;
using bench::Require;

constexpr int kChannels = 100;
constexpr int kValuesPerCall = 10;  // 10 ms at 1 kHz
constexpr int kCalls = 3000;        // 30 s
constexpr FileTime kMsStep = kTicksPerMillisecond;
constexpr FileTime kStart = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;

// The disk archive, counting the writes the rings hand it.
class CountingWriter : public DiskHistoryWriter {
 public:
  using DiskHistoryWriter::DiskHistoryWriter;
  ArchiveWriteResult WriteValues(ArchiveWriteRequest& request) override {
    ++writes;
    items += request.items.size();
    return DiskHistoryWriter::WriteValues(request);
  }
  uint64_t writes = 0;
  uint64_t items = 0;
};

struct Results {
  uint64_t bytes = 0;
  uint64_t writes = 0;
  uint64_t values = 0;
  double server_ns = 0;
  double plain_ns = 0;
} g;

void BM_ServerArchives100ChannelsAt1kHz(benchmark::State& state) {
  const std::string dir = MakeTempDir("mv_server_archive_bench");
  {
    Registry registry(dir + "registry");
    SettingsRegistry store(registry);
    ManualClock clock;
    CDiskHistory history(PosixArchiveFs::Instance(), dir);
    CountingWriter writer(history);
    CExeModule module(clock, store, &writer);
    ServerSettings settings = module.settings();
    settings.archive_directory = dir;
    module.SetSettings(settings);
    for (int c = 0; c < kChannels; ++c) {
      ChannelDefinition d;
      d.id = MakeChannelId(1, 1, static_cast<uint32_t>(c));
      Require(module.AddChannel(d, false, false) == S_OK, "AddChannel");
    }
    module.ForceArchiving(MakeChannelId(1, 1, 0), 0xFFFF0000u, true);

    ValueBatch batch;
    for (int c = 0; c < kChannels; ++c) {
      for (int v = 0; v < kValuesPerCall; ++v) {
        batch.ids.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(c)));
        batch.records.push_back(ValueRecord{0, 0, kQualityGood});
      }
    }
    FileTime now = kStart;
    uint64_t call = 0;
    for (auto _ : state) {
      state.PauseTiming();
      for (size_t i = 0; i < batch.records.size(); ++i) {
        const uint64_t k = call * kValuesPerCall + i % kValuesPerCall;
        batch.records[i] = ValueRecord{
            static_cast<float>(std::round(std::sin(k * 0.001 + i / kValuesPerCall) * 1000.0) / 10.0),
            now + (i % kValuesPerCall) * kMsStep, kQualityGood};
      }
      now += kValuesPerCall * kMsStep;
      ++call;
      state.ResumeTiming();
      if (module.AddValuesCore(batch) != S_OK) {
        state.SkipWithError("AddValuesCore failed");
        break;
      }
    }
    g.values = call * kChannels * kValuesPerCall;
    g.writes = writer.writes;
    Require(writer.writes > 0, "archiving (no write reached the archive)");
    state.SetItemsProcessed(static_cast<int64_t>(g.values));
    state.counters["archive_writes"] = static_cast<double>(writer.writes);
    state.counters["values_per_write"] =
        static_cast<double>(writer.items) / static_cast<double>(writer.writes);
  }
  g.bytes = DirectoryBytes(dir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerArchives100ChannelsAt1kHz)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kCalls);

// The archive's bytes of one call, written sequentially to one file in
// pieces of the archive's mean bytes per write.
void BM_PlainSequentialWriteSameBytes(benchmark::State& state) {
  const std::string dir = MakeTempDir("mv_server_archive_bench_plain");
  const int fd = ::open((dir + "plain.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const uint64_t per_call = g.bytes > 0 ? g.bytes / kCalls : 16'000;
  const uint64_t piece = g.writes > 0 ? std::max<uint64_t>(1, g.bytes / g.writes) : per_call;
  std::vector<char> chunk(piece, 'x');
  uint64_t carry = 0;  // bytes of the pieces that straddle calls
  for (auto _ : state) {
    carry += per_call;
    while (carry >= piece) {
      if (::write(fd, chunk.data(), piece) != static_cast<ssize_t>(piece)) {
        state.SkipWithError("write failed");
      }
      carry -= piece;
    }
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * per_call));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlainSequentialWriteSameBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kCalls);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      const double ns_per_call = run.GetAdjustedRealTime() * 1e6;
      if (run.benchmark_name().find("ServerArchives") != std::string::npos) g.server_ns = ns_per_call;
      if (run.benchmark_name().find("PlainSequential") != std::string::npos) g.plain_ns = ns_per_call;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (g.server_ns <= 0 || g.plain_ns <= 0) return;
    constexpr double kValues = kChannels * kValuesPerCall;
    std::printf("%llu values, %llu archive writes (%.1f values per write), %.2f bytes per value\n",
                static_cast<unsigned long long>(g.values), static_cast<unsigned long long>(g.writes),
                static_cast<double>(g.values) / static_cast<double>(g.writes),
                static_cast<double>(g.bytes) / static_cast<double>(g.values));
    std::printf("us per archived value: server %.3f, plain write of the same bytes %.3f, "
                "server / plain: %.1f\n",
                g.server_ns / kValues / 1000.0, g.plain_ns / kValues / 1000.0,
                g.server_ns / g.plain_ns);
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
