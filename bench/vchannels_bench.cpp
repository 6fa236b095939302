// The cost of the virtual-channel server inside the server: 1000 formula
// channels recalculated every 50 ms, as the share of one core they take
// (goal: under 10 %). Two ways a channel is calculated: timed (every 50 ms
// on the calculation thread's period) and event-driven (by a batch of 1000
// new input values every 50 ms through the core's intake, which is counted
// too). The peer in the same run is the bare formula engine calculating the
// same 1000 formulas without the server; the ratio printed at the end is the
// server's time over the engine's.
//
// The intake benchmarks hand one batch of 1000 channels x 10 values straight
// to the virtual-channel server (as the core does after each AddValues): with
// no virtual channel at all, with 1000 timed ones (nothing to calculate at
// once) and with one event-driven channel reading three inputs, whose runs
// keep their global time order. The peer in the same run copies the batch's
// 10,000 values into one array, the least any reader of the batch does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "server/core/archive/archive_fs.h"
#include "server/core/archive/disk_history.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/exe_module.h"
#include "server/exe_module_vchannel_core.h"
#include "server/vchannels/vchannel_server.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

constexpr int kChannels = 1000;
constexpr int64_t kPeriodMs = 50;
constexpr FileTime kPeriod = kPeriodMs * kTicksPerMillisecond;

std::string Formula(int i) {
  return "in" + std::to_string(i) + " * 2.5 + in" + std::to_string((i + 1) % kChannels) +
         " / 3 - sqrt(abs(in" + std::to_string((i + 7) % kChannels) + "))";
}

// A core with 1000 input channels and the virtual-channel server on it,
// holding 1000 formula channels of the given interval (0: event-driven).
struct Setup {
  // `archived`: the module archives on disk in the setup's folder, as the
  // server does.
  explicit Setup(int64_t interval, int formulas = kChannels, bool archived = false)
      : registry(dir.path()),
        store(registry),
        vchannels(core, clock),
        history(PosixArchiveFs::Instance(), dir.path() + "/archive"),
        writer(history),
        module(clock, store, archived ? &writer : nullptr, &vchannels) {
    core.Attach(&module);
    ServerSettings settings;
    settings.computer_id = 1;
    module.SetSettings(settings);
    for (int i = 0; i < kChannels; ++i) {
      ChannelDefinition d;
      d.id = MakeChannelId(1, 3, static_cast<uint32_t>(i));
      d.name = "in" + std::to_string(i);
      if (module.AddChannel(d, false, false) != S_OK) {
        std::fprintf(stderr, "AddChannel %s failed\n", d.name.c_str());
        std::abort();
      }
    }
    vchannels.Begin(/*with_thread=*/false);
    for (int i = 0; i < formulas; ++i) {
      ChannelID id = kNoChannel;
      VChannelProperties p;
      p.name = "out" + std::to_string(i);
      vchannels.SetChannel(&id, p, false);
      vchannels.SetChannelFormula(id, Formula(i), interval);
      std::optional<std::string> text;
      int64_t ignored = 0;
      if (!vchannels.GetChannelFormula(id, &text, &ignored) || !text) {
        std::fprintf(stderr, "formula %d not set (%zu input records)\n", i, vchannels.InputRecordCount());
        std::abort();
      }
    }
    batch.to_vchannels = true;
    for (int i = 0; i < kChannels; ++i) {
      batch.ids.push_back(MakeChannelId(1, 3, static_cast<uint32_t>(i)));
      batch.records.push_back(ValueRecord{static_cast<float>(i), 0, kQualityGood});
    }
    batch.one_time = true;
  }
  ~Setup() {
    vchannels.Stop();
  }

  // One batch of new values for every input at the current time.
  void FeedInputs(int64_t step) {
    const FileTime now = clock.Now();
    for (int i = 0; i < kChannels; ++i) {
      batch.records[i] = ValueRecord{static_cast<float>(i + step % 17), now, kQualityGood};
    }
    (void)module.AddValuesCore(batch);
  }

  ScopedTempDir dir{"mv_vch_bench"};
  ManualClock clock;
  Registry registry;
  SettingsRegistry store;
  ExeModuleVChannelCore core;
  CVChannelServer vchannels;
  CDiskHistory history;
  DiskHistoryWriter writer;
  CExeModule module;
  ValueBatch batch;
};

double g_server_ns = 0;
double g_engine_ns = 0;
double g_intake_bare_ns = 0;
double g_intake_event_ns = 0;
double g_intake_copy_ns = 0;
double g_get_properties_ns = 0;
double g_set_properties_ns = 0;

// The calculation thread's period with 1000 due timed channels.
void BM_TimedChannels(benchmark::State& state) {
  Setup s(static_cast<int64_t>(kPeriod));
  s.FeedInputs(0);
  for (auto _ : state) {
    s.clock.AdvanceTicks(kPeriod);
    s.vchannels.RunCalculationPeriod();
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}

// One batch of 1000 input values through the core's intake, calculating the
// 1000 event-driven channels that read them and delivering their results.
void BM_EventDrivenChannels(benchmark::State& state) {
  Setup s(0);
  int64_t step = 0;
  for (auto _ : state) {
    s.clock.AdvanceTicks(kPeriod);
    s.FeedInputs(++step);
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}

// The peer: the same 1000 formulas in the bare engine, no server around.
void BM_EngineOnly(benchmark::State& state) {
  Setup s(static_cast<int64_t>(kPeriod));
  s.FeedInputs(0);
  std::vector<FormulaCode> codes(kChannels);
  for (int i = 0; i < kChannels; ++i) {
    if (!s.vchannels.engine().Compile(Formula(i), &codes[i])) std::abort();
  }
  double sink = 0;
  for (auto _ : state) {
    for (int i = 0; i < kChannels; ++i) {
      sink += s.vchannels.engine().Evaluate(codes[i], 0, 0, 0).value;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kChannels);
}

constexpr int kValuesPerRun = 10;

// One batch as the core hands it to the virtual-channel server: every
// channel's run of ten values, oldest first, ten values a millisecond apart.
std::vector<ChannelValues> IntakeRuns() {
  std::vector<ChannelValues> runs(kChannels);
  for (int i = 0; i < kChannels; ++i) {
    runs[i].id = MakeChannelId(1, 3, static_cast<uint32_t>(i));
    for (int k = 0; k < kValuesPerRun; ++k) {
      runs[i].records.push_back(ValueRecord{static_cast<float>(i + k), k * kTicksPerMillisecond,
                                            kQualityGood});
    }
  }
  return runs;
}

// Moves every time of the batch one period on (counted in the figure: it is
// about 10,000 additions).
void AdvanceRuns(std::vector<ChannelValues>* runs) {
  for (ChannelValues& run : *runs) {
    for (ValueRecord& r : run.records) r.time += kPeriod;
  }
}

void RunIntake(benchmark::State& state, Setup& s) {
  std::vector<ChannelValues> runs = IntakeRuns();
  const std::vector<ChannelRun> views(runs.begin(), runs.end());
  for (auto _ : state) {
    AdvanceRuns(&runs);
    s.vchannels.OnNewValues(std::span<const ChannelRun>(views));
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kValuesPerRun);
}

void BM_IntakeWithoutVirtualChannels(benchmark::State& state) {
  Setup s(0, 0);
  RunIntake(state, s);
}

void BM_IntakeWithTimedChannels(benchmark::State& state) {
  Setup s(static_cast<int64_t>(kPeriod));
  RunIntake(state, s);
}

void BM_IntakeWithOneEventDrivenChannel(benchmark::State& state) {
  Setup s(0, 1);
  RunIntake(state, s);
}

void BM_IntakeCopyPeer(benchmark::State& state) {
  std::vector<ChannelValues> runs = IntakeRuns();
  std::vector<ValueRecord> copy;
  copy.reserve(static_cast<size_t>(kChannels) * kValuesPerRun);
  for (auto _ : state) {
    AdvanceRuns(&runs);
    copy.clear();
    for (const ChannelValues& run : runs) copy.insert(copy.end(), run.records.begin(), run.records.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kValuesPerRun);
}

BENCHMARK(BM_IntakeCopyPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntakeWithoutVirtualChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntakeWithTimedChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntakeWithOneEventDrivenChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimedChannels)->Unit(benchmark::kMicrosecond);
// The property block of 1000 formula channels: written, and read back into
// the server (which replaces every channel by the block's).
void BM_GetProperties(benchmark::State& state) {
  Setup s(0);
  size_t bytes = 0;
  for (auto _ : state) bytes = s.vchannels.GetProperties().size();
  state.counters["block_bytes"] = static_cast<double>(bytes);
}

void BM_SetProperties(benchmark::State& state) {
  Setup s(0, kChannels, /*archived=*/true);
  const std::vector<uint8_t> block = s.vchannels.GetProperties();
  for (auto _ : state) {
    if (!s.vchannels.SetProperties(block)) {
      state.SkipWithError("the block was refused");
      return;
    }
  }
  if (s.vchannels.VirtualChannelCount() != kChannels) state.SkipWithError("channels went missing");
}

BENCHMARK(BM_EventDrivenChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetProperties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetProperties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMicrosecond);

// Collects the time per iteration of each benchmark to print the share of
// one core and the ratio at the end.
class ShareReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double ns = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond   ? 1e3
                                                      : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                                                 : 1.0);
      const std::string name = run.benchmark_name();
      if (name.find("Timed") != std::string::npos) g_server_ns = ns;
      if (name.find("EngineOnly") != std::string::npos) g_engine_ns = ns;
      if (name.find("IntakeWithout") != std::string::npos) g_intake_bare_ns = ns;
      if (name.find("IntakeWithOneEvent") != std::string::npos) g_intake_event_ns = ns;
      if (name.find("IntakeCopyPeer") != std::string::npos) g_intake_copy_ns = ns;
      if (name.find("GetProperties") != std::string::npos) g_get_properties_ns = ns;
      if (name.find("SetProperties") != std::string::npos) g_set_properties_ns = ns;
      if (name.find("EngineOnly") == std::string::npos && name.find("Intake") == std::string::npos &&
          name.find("Properties") == std::string::npos) {
        std::printf("%s: %.2f %% of one core at one period every %lld ms\n", name.c_str(),
                    100.0 * ns / (kPeriodMs * 1e6), static_cast<long long>(kPeriodMs));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mv::ShareReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (mv::g_engine_ns > 0) {
    std::printf("timed period / bare engine for the same 1000 formulas: %.2f\n",
                mv::g_server_ns / mv::g_engine_ns);
  }
  if (mv::g_intake_bare_ns > 0 && mv::g_intake_event_ns > 0 && mv::g_intake_copy_ns > 0) {
    std::printf("intake of 10,000 values: %.1f us without virtual channels, %.1f us with one "
                "event-driven channel; a plain copy of the values %.1f us (ratios %.2f, %.2f)\n",
                mv::g_intake_bare_ns / 1e3, mv::g_intake_event_ns / 1e3, mv::g_intake_copy_ns / 1e3,
                mv::g_intake_bare_ns / mv::g_intake_copy_ns,
                mv::g_intake_event_ns / mv::g_intake_copy_ns);
  }
  if (mv::g_get_properties_ns > 0 && mv::g_set_properties_ns > 0) {
    std::printf("property block of 1000 formula channels: SetProperties %.1f ms, GetProperties "
                "%.1f ms (ratio %.1f)\n",
                mv::g_set_properties_ns / 1e6, mv::g_get_properties_ns / 1e6,
                mv::g_set_properties_ns / mv::g_get_properties_ns);
  }
  benchmark::Shutdown();
  return 0;
}
