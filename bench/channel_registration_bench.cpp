// Registering channels with the server: n new archived channels added as a
// client adds them (AddChannel with a unique name, refilled from the archive)
// to a server whose archive directory is on disk, for n = 1,000, 10,000 and
// 100,000; then the same n channels added again by a second server started
// over the directory the first one left (a source re-adding its channels
// after a restart). Goal: the cost per channel stays flat from 1,000 to
// 100,000 and 100,000 new channels take less than 30 s.
//
// Beside each, in the same run, its plain peer: a std::map insert of the
// definition plus the same file work without the server: for a new channel
// its description file written whole through a temporary and a rename, for
// a re-added one the existing file opened and read.
//
// The summary prints microseconds per channel at each size, the peer's, and
// their ratio.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "server/core/archive/archive_description_file.h"
#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/disk_history.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/base/server_settings.h"
#include "server/core/exe_module.h"

namespace mv {
namespace {

using bench::DirectoryBytes;
using bench::MakeTempDir;
using bench::Require;

ChannelDefinition Definition(int i) {
  ChannelDefinition d;
  d.id = MakeChannelId(1, 1, static_cast<uint32_t>(i));
  d.name = "Channel" + std::to_string(i);
  d.description = "strain gauge " + std::to_string(i);
  d.units = "mV/V";
  return d;
}

size_t FilesIn(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

// Microseconds per channel of each run, by size: [new|again][ours|peer].
struct Figures {
  std::map<int64_t, double> us[2][2];
} g;

using Clock = std::chrono::steady_clock;
double UsPerChannel(Clock::duration d, int64_t n) {
  return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(n);
}

// One server over `dir`, adding channels 0..n-1 as a client does.
Clock::duration AddThroughServer(const std::string& dir, int64_t n) {
  Registry registry(dir + "registry");
  SettingsRegistry store(registry);
  ManualClock clock;
  CDiskHistory history(PosixArchiveFs::Instance(), dir);
  DiskHistoryWriter writer(history);
  CExeModule module(clock, store, &writer);
  ServerSettings settings = module.settings();
  settings.archive_directory = dir;
  module.SetSettings(settings);
  const Clock::time_point start = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    Require(module.AddChannel(Definition(static_cast<int>(i)), /*unique_name=*/true,
                              /*from_client=*/true) == S_OK,
            "AddChannel");
  }
  return Clock::now() - start;
}

void BM_ServerAddsNewChannels(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::string dir = MakeTempDir("mv_registration_bench");
  for (auto _ : state) {
    const Clock::duration took = AddThroughServer(dir, n);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    g.us[0][0][n] = UsPerChannel(took, n);
  }
  // Every channel is archived: its description file is in place.
  Require(FilesIn(dir) >= static_cast<size_t>(n), "description files");
  // The same channels again, by a server started over what the first left.
  const Clock::duration again = AddThroughServer(dir, n);
  g.us[1][0][n] = UsPerChannel(again, n);
  state.counters["us_per_channel"] = g.us[0][0][n];
  state.counters["again_us_per_channel"] = g.us[1][0][n];
  std::filesystem::remove_all(dir);
}

// The plain peer: a map insert plus the description's file work.
void BM_PlainMapAndSameFiles(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::string dir = MakeTempDir("mv_registration_bench_plain");
  std::map<ChannelID, ChannelDefinition> map;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int64_t i = 0; i < n; ++i) {
      const ChannelDefinition d = Definition(static_cast<int>(i));
      map.emplace(d.id, d);
      const std::string path = dir + DescriptionFileName(d.data_type, d.id);
      const std::string temp = path + ".tmp";
      const std::string content = FormatDescriptionFile(d);
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      Require(fd >= 0 && ::write(fd, content.data(), content.size()) ==
                             static_cast<ssize_t>(content.size()),
              "write");
      ::close(fd);
      Require(std::rename(temp.c_str(), path.c_str()) == 0, "rename");
    }
    const Clock::duration took = Clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    g.us[0][1][n] = UsPerChannel(took, n);
  }
  std::map<ChannelID, ChannelDefinition> again;
  const Clock::time_point start = Clock::now();
  char buffer[512];
  for (int64_t i = 0; i < n; ++i) {
    const ChannelDefinition d = Definition(static_cast<int>(i));
    again.emplace(d.id, d);
    const int fd = ::open((dir + DescriptionFileName(d.data_type, d.id)).c_str(), O_RDONLY);
    Require(fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0, "read");
    ::close(fd);
  }
  g.us[1][1][n] = UsPerChannel(Clock::now() - start, n);
  state.counters["us_per_channel"] = g.us[0][1][n];
  state.counters["again_us_per_channel"] = g.us[1][1][n];
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_ServerAddsNewChannels)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMapAndSameFiles)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* what[2] = {"new channels", "re-added over the left directory"};
    for (int k = 0; k < 2; ++k) {
      std::printf("%s, us per channel:\n", what[k]);
      for (const auto& [n, ours] : g.us[k][0]) {
        const auto peer = g.us[k][1].find(n);
        if (peer == g.us[k][1].end()) continue;
        std::printf("  %7lld channels: server %8.1f, plain map + same files %6.1f, "
                    "server / plain %5.2f; all %lld take %.2f s\n",
                    static_cast<long long>(n), ours, peer->second, ours / peer->second,
                    static_cast<long long>(n), ours * static_cast<double>(n) / 1e6);
      }
    }
    std::fflush(stdout);
  }
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mv::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
