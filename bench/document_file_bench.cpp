// Opening and saving a configuration of 256 Vantrel loggers with all 13
// slots filled (analog-input cards, 4 channels each: 13,312 channels), through
// the document's own file paths: LoadConfigurationFromFile into an empty
// document and StoreConfigurationToFile over the file. The loggers, cards
// and channels are the logger family's, each over its control on the
// simulated bus. The peers read and write the same number of bytes with the
// platform's file helpers (ReadWholeFile, WriteFileAtomically), so the
// ratios show what the document adds to the bare file work. A variant with
// bridge-amplifier cards in the even slots (10,240 channels) covers the
// other card class. Opening is timed from the file into an empty document;
// emptying the previous one is not part of it. Saving includes the file's
// fsync, as the peer's write does.
//
// Goal: each of open and save within 0.5 s.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/document/config_records.h"
#include "bench/logger_configuration.h"
#include "platform/file_util.h"

namespace mv {
namespace {

std::string g_folder;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string PathOf(int64_t cards) {
  return g_folder + (cards == kMixed ? "/mixed.tvs" : "/analog.tvs");
}

// Reports why a document step failed, with what the document showed.
void Fail(benchmark::State& state, const LoggerConfiguration& config, const std::string& what) {
  std::string text = what;
  for (const std::string& m : config.messages()) text += "; " + m;
  state.SkipWithError(text.c_str());
}

void BM_SaveConfiguration(benchmark::State& state) {
  const int64_t cards = state.range(0);
  LoggerConfiguration config(cards);
  if (!config.Fill()) return Fail(state, config, "the loggers could not be set up");
  const std::string path = PathOf(cards);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool stored = config.document().StoreConfigurationToFile(path);
    const double seconds = SecondsSince(start);
    if (!stored) return Fail(state, config, "the configuration was not stored");
    state.SetIterationTime(seconds);
  }
  state.counters["channels"] = static_cast<double>(config.ChannelCount());
  state.counters["bytes"] = static_cast<double>(FileSizeOf(path));
}

void BM_OpenConfiguration(benchmark::State& state) {
  const int64_t cards = state.range(0);
  const std::string path = PathOf(cards);
  if (FileSizeOf(path) == 0) {
    // Written by the save benchmark; made here when that one was filtered out.
    LoggerConfiguration writer(cards);
    if (!writer.Fill() || !writer.document().StoreConfigurationToFile(path)) {
      return Fail(state, writer, "the configuration to open could not be written");
    }
  }
  LoggerConfiguration config(cards);
  int32_t channels = 0;
  for (auto _ : state) {
    // Opening goes into an empty document; emptying it is not timed.
    if (!config.document().Cleanup()) return Fail(state, config, "the document was not emptied");
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = config.document().LoadConfigurationFromFile(path, false);
    const double seconds = SecondsSince(start);
    if (!loaded) return Fail(state, config, "the configuration was not opened");
    state.SetIterationTime(seconds);
    channels = config.ChannelCount();
  }
  state.counters["channels"] = static_cast<double>(channels);
}

// The peers: the same bytes read whole and written through a temporary.
void BM_PeerReadFile(benchmark::State& state) {
  const int64_t cards = state.range(0);
  const std::string path = PathOf(cards);
  for (auto _ : state) {
    std::string text, error;
    const auto start = std::chrono::steady_clock::now();
    const ReadResult read = ReadWholeFile(path, kMaxConfigurationFileBytes, &text, &error);
    const double seconds = SecondsSince(start);
    if (read != ReadResult::kOk) return state.SkipWithError("the configuration file is missing");
    benchmark::DoNotOptimize(text.data());
    state.SetIterationTime(seconds);
  }
}

void BM_PeerWriteFile(benchmark::State& state) {
  const int64_t cards = state.range(0);
  std::string text, error;
  if (ReadWholeFile(PathOf(cards), kMaxConfigurationFileBytes, &text, &error) != ReadResult::kOk) {
    return state.SkipWithError("the configuration file is missing");
  }
  const std::string path = g_folder + "/peer.bin";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool written = WriteFileAtomically(path, text, &error);
    const double seconds = SecondsSince(start);
    if (!written) return state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds);
  }
}

// Save first: it writes the file the others read.
BENCHMARK(BM_SaveConfiguration)->Arg(kAllAnalog)->Arg(kMixed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWriteFile)->Arg(kAllAnalog)->Arg(kMixed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenConfiguration)->Arg(kAllAnalog)->Arg(kMixed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReadFile)->Arg(kAllAnalog)->Arg(kMixed)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints each step's median time per iteration over its runs (the median
// aggregate when repetitions are reported as aggregates only) and its ratio
// to the peer's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter()
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration) {
        milliseconds_[name].push_back(run.GetAdjustedRealTime());
      } else if (run.aggregate_name == "median") {
        median_milliseconds_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* cards : {"0", "1"}) {
      const char* mix = cards[0] == '0' ? "analog cards only" : "bridge cards in even slots";
      Print(mix, "save", Median("BM_SaveConfiguration", cards), "plain atomic write",
            Median("BM_PeerWriteFile", cards));
      Print(mix, "open", Median("BM_OpenConfiguration", cards), "plain read",
            Median("BM_PeerReadFile", cards));
    }
  }

 private:
  // 0 when the benchmark did not run.
  double Median(const std::string& benchmark, const char* cards) const {
    const std::string name = benchmark + "/" + cards + "/manual_time";
    if (const auto it = median_milliseconds_.find(name); it != median_milliseconds_.end()) {
      return it->second;
    }
    const auto it = milliseconds_.find(name);
    if (it == milliseconds_.end() || it->second.empty()) return 0;
    std::vector<double> runs = it->second;
    std::sort(runs.begin(), runs.end());
    const size_t n = runs.size();
    return n % 2 == 1 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
  }
  static void Print(const char* mix, const char* step, double ms, const char* peer,
                    double peer_ms) {
    if (ms <= 0 || peer_ms <= 0) return;
    std::printf("%s: %s %.0f ms (goal 500 ms), %s of the same bytes %.2f ms: %.0fx\n", mix, step,
                ms, peer, peer_ms, ms / peer_ms);
  }

  // Per run, by benchmark name; all benchmarks report in milliseconds.
  std::map<std::string, std::vector<double>> milliseconds_;
  std::map<std::string, double> median_milliseconds_;
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  char folder[] = "/tmp/mv-docbench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  mv::g_folder = folder;
  benchmark::Initialize(&argc, argv);
  mv::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
