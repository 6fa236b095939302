// Throughput of the value intake with the sinks a running suite registers:
// the main window (mask 6, 1000 ms), the channel table (mask 10, 100 ms),
// the LED view (mask 73, 100 ms, 100 selected channels) and a trips control
// (mask 13, 100 ms). Each batch holds 10 values of each of 1000 channels.
// The first benchmark finds the highest rate the intake holds with nothing
// lost to mailbox overflow (batches on a schedule, rising rates); the second
// adds back to back; the third makes the channel table's handler slow (50 ms
// per event) to show what that does to the intake and to the other sinks;
// the last two add batches whose values are all older than each channel's
// newest (merged into the rings) beside the same batches in order.
//
// After the timed loop each benchmark waits (at most 10 s) for every sink's
// handler to get what it is due, then prints one line per sink: the values it wants (the
// mask-6 sink, status and trips, takes none; the LED view only its 100
// selected channels), how many of those its minimum interval thins away by
// design (computed with the server's own thinning), the values its handler
// got, and what is missing beyond the thinning: values lost to mailbox
// overflow, with the mailbox items dropped for lack of room.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "server/core/exe_module.h"
#include "server/core/base/server_settings.h"
#include "server/core/delivery/sink.h"
#include "server/core/delivery/value_thinning.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Ends the run with a message when a setup step the numbers depend on fails.
void Require(HRESULT hr, const char* what) {
  if (hr == S_OK) return;
  std::fprintf(stderr, "%s failed: 0x%08x\n", what, static_cast<unsigned>(hr));
  std::abort();
}


constexpr int kChannels = 1000;
constexpr int kValuesPerChannel = 10;
constexpr FileTime kStep = 10 * kTicksPerMillisecond;

// The sinks a running suite registers.
struct SinkKind {
  const char* name;
  int32_t mask;
  FileTime interval;
  int channels_wanted;  // of kChannels
};
constexpr SinkKind kKinds[] = {
    {"mask6 (main window)", 6, 1000 * kTicksPerMillisecond, 0},
    {"mask10 (channel table)", 10, 100 * kTicksPerMillisecond, kChannels},
    {"mask73 (LED view)", 73, 100 * kTicksPerMillisecond, 100},
    {"mask13 (trips control)", 13, 100 * kTicksPerMillisecond, kChannels},
};

// Values per channel run that a sink with this minimum interval gets after
// thinning (the runs of every batch have the same spacing).
uint64_t ThinnedPerRun(FileTime interval) {
  ChannelValues run;
  for (int v = 0; v < kValuesPerChannel; ++v) {
    run.records.push_back(ValueRecord{static_cast<float>(v), 130'000'000'000'000'000ull + v * kStep,
                                      kQualityGood});
  }
  return ThinValues(run, interval).records.size();
}

// Per sink, what the last run of each benchmark delivered.
struct SinkReport {
  uint64_t wanted = 0;
  uint64_t thinned = 0;
  uint64_t got = 0;
  uint64_t dropped_items = 0;
};
std::vector<SinkReport> g_last_reports;

// An archive that takes everything and keeps nothing.
class DiscardArchive : public ArchiveWriter {
 public:
  FileTime RegisterChannel(ChannelID, EDataTypes, const ArchiveChannelParams&, bool*) override {
    return 0;
  }
  ArchiveWriteResult WriteValues(ArchiveWriteRequest& r) override {
    if (r.items.empty()) return ArchiveWriteResult::kNothingWritten;
    r.archive_marker = false;
    r.last_archived_time = r.items.back().time;
    return ArchiveWriteResult::kWritten;
  }
  std::vector<ValueRecord> ReadLatest(ChannelID, EDataTypes, int) override { return {}; }
  bool InjectValues(ChannelID, std::span<const ValueRecord>, bool*) override { return false; }
  bool FinishInjection(ChannelID) override { return false; }
};

// Counts delivered values; optionally takes its time over every event.
// Counts the values of every value event, whichever form the mask asks for.
class CountingHandler : public SinkEvents {
 public:
  explicit CountingHandler(std::chrono::milliseconds delay = {}) : delay_(delay) {}
  HRESULT NewMeasValues(std::span<const ChannelID> ids, std::span<const double>,
                        std::span<const FileTime>, std::span<const Quality>) override {
    return Count(ids.size());
  }
  HRESULT NewMeasValuesDN(std::span<const ChannelID> ids, std::span<const double>,
                          std::span<const FileTime>, std::span<const Quality>) override {
    return Count(ids.size());
  }
  HRESULT NewTyMeasValues(std::span<const ChannelID> ids, std::span<const float>,
                          std::span<const FileTime>, std::span<const Quality>) override {
    return Count(ids.size());
  }
  HRESULT NewMeasValue(ChannelID, double, FileTime, Quality) override { return Count(1); }
  HRESULT NewTyMeasValue(ChannelID, float, FileTime, Quality) override { return Count(1); }
  std::atomic<uint64_t> values{0};

 private:
  HRESULT Count(size_t n) {
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    values.fetch_add(n, std::memory_order_relaxed);
    return S_OK;
  }
  std::chrono::milliseconds delay_;
};

struct Server {
  explicit Server(std::chrono::milliseconds table_delay)
      : dir(std::filesystem::temp_directory_path() /
            ("mv_intake_bench_" + std::to_string(::getpid()))),
        registry((std::filesystem::create_directories(dir), dir.string())),
        store(registry),
        module(clock, store, &archive) {
    for (int i = 0; i < kChannels; ++i) {
      ChannelDefinition d;
      d.id = MakeChannelId(1, 1, static_cast<uint32_t>(i));
      Require(module.AddChannel(d, false, false), "AddChannel");
      module.SetChannelArchiving(d.id, true, 0, false);
    }
    for (const SinkKind& k : kKinds) {
      handlers.push_back(std::make_shared<CountingHandler>(k.mask == 10 ? table_delay
                                                                         : std::chrono::milliseconds{}));
      sinks.push_back(std::make_unique<CSink>(module));
      sinks.back()->Advise(handlers.back());
      Require(sinks.back()->RegisterSinkType(k.mask, static_cast<int64_t>(k.interval)), "RegisterSinkType");
    }
    std::vector<ChannelID> selected;
    for (int i = 0; i < 100; ++i) selected.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(i)));
    Require(sinks[2]->RegisterSinkChannels(static_cast<int32_t>(selected.size()), selected),
            "RegisterSinkChannels");

    for (int c = 0; c < kChannels; ++c) {
      for (int v = 0; v < kValuesPerChannel; ++v) {
        batch.ids.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(c)));
        batch.records.push_back(ValueRecord{static_cast<float>(v), 0, kQualityGood});
      }
    }
    // A first batch, not counted: it carries each channel's first-value
    // marker, one value more per run than the batches after it.
    NextBatch();
    Require(module.AddValuesCore(batch), "AddValuesCore");
    for (size_t i = 0; i < handlers.size(); ++i) {
      const uint64_t due = static_cast<uint64_t>(kKinds[i].channels_wanted) *
                           (ThinnedPerRun(kKinds[i].interval) + 1);
      WaitUntil([&] { return handlers[i]->values.load() >= due; }, std::chrono::seconds(10));
      handlers[i]->values.store(0);
    }
  }
  ~Server() {
    // Teardown of a finished run: nothing is left to undo on a failure.
    for (auto& s : sinks) (void)s->UnregisterSink();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The next batch: every channel's values follow on from the last batch,
  // with the quality a source sends (the intake marks the stored ones).
  void NextBatch() {
    for (size_t i = 0; i < batch.records.size(); ++i) {
      batch.records[i].time = now + (i % kValuesPerChannel) * kStep;
      batch.records[i].quality = kQualityGood;
    }
    now += kValuesPerChannel * kStep;
  }

  std::filesystem::path dir;
  Registry registry;
  SettingsRegistry store;
  ManualClock clock;
  DiscardArchive archive;
  CExeModule module;
  std::vector<std::shared_ptr<CountingHandler>> handlers;
  std::vector<std::unique_ptr<CSink>> sinks;
  ValueBatch batch;
  FileTime now = 130'000'000'000'000'000ull;
};

// What each sink's handler got so far, and what it was due for `batches`
// batches after the thinning by design.
struct SinkTotals {
  uint64_t got = 0;
  uint64_t due = 0;
};
std::vector<SinkTotals> Totals(Server& server, uint64_t batches) {
  std::vector<SinkTotals> totals;
  for (size_t i = 0; i < server.handlers.size(); ++i) {
    const SinkKind& k = kKinds[i];
    totals.push_back(SinkTotals{server.handlers[i]->values.load(),
                                batches * static_cast<uint64_t>(k.channels_wanted) *
                                    ThinnedPerRun(k.interval)});
  }
  return totals;
}

// Waits (at most `deadline`) until every sink's handler got what it is due
// for `batches` batches: an empty mailbox alone is not enough, its last read
// may still be on its way through the handler.
void WaitForDelivery(Server& server, uint64_t batches, std::chrono::seconds deadline) {
  WaitUntil(
      [&] {
        for (const SinkTotals& t : Totals(server, batches)) {
          if (t.got < t.due) return false;
        }
        return true;
      },
      deadline);
}

void RunIntake(benchmark::State& state, std::chrono::milliseconds table_delay) {
  Server server(table_delay);
  for (auto _ : state) {
    server.NextBatch();
    if (server.module.AddValuesCore(server.batch) != S_OK) {
      state.SkipWithError("AddValuesCore failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kValuesPerChannel);
  // Let the delivery threads finish what was queued before counting.
  const uint64_t batches = state.iterations();
  WaitForDelivery(server, batches, std::chrono::seconds(10));
  g_last_reports.clear();
  uint64_t overflow = 0;
  for (size_t i = 0; i < server.handlers.size(); ++i) {
    const SinkKind& k = kKinds[i];
    SinkReport r;
    const uint64_t runs = batches * static_cast<uint64_t>(k.channels_wanted);
    r.wanted = runs * kValuesPerChannel;
    r.thinned = r.wanted - runs * ThinnedPerRun(k.interval);
    r.got = server.handlers[i]->values.load();
    r.dropped_items = server.sinks[i]->dropped();
    overflow += r.wanted - r.thinned - std::min(r.got, r.wanted - r.thinned);
    g_last_reports.push_back(r);
  }
  state.counters["added"] = static_cast<double>(batches * kChannels * kValuesPerChannel);
  state.counters["lost_to_overflow"] = static_cast<double>(overflow);
}

// The highest rate at which the intake adds values with every sink getting
// every value it is due: batches offered on a fixed schedule, each rate for
// kStepSeconds, rates rising by x1.2 until one loses values to overflow or
// the intake falls more than 10 % behind its schedule. Printed first, as the
// range from the last rate that held to the first that did not.
constexpr double kStepSeconds = 2.0;

void BM_IntakeLosslessRate(benchmark::State& state) {
  Server server({});
  double best = 0, failed = 0;
  for (auto _ : state) {
    uint64_t batches = 0;
    for (double rate = 0.5e6; rate <= 64e6; rate *= 1.2) {
      const std::vector<SinkTotals> before = Totals(server, batches);
      const auto period = std::chrono::nanoseconds(
          static_cast<int64_t>(1e9 * kChannels * kValuesPerChannel / rate));
      const int count = static_cast<int>(rate * kStepSeconds / (kChannels * kValuesPerChannel));
      const auto start = std::chrono::steady_clock::now();
      for (int b = 0; b < count; ++b) {
        std::this_thread::sleep_until(start + b * period);
        server.NextBatch();
        if (server.module.AddValuesCore(server.batch) != S_OK) {
          state.SkipWithError("AddValuesCore failed");
          return;
        }
      }
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      batches += static_cast<uint64_t>(count);
      WaitForDelivery(server, batches, std::chrono::seconds(5));
      const std::vector<SinkTotals> after = Totals(server, batches);
      uint64_t lost = 0;
      for (size_t i = 0; i < after.size(); ++i) {
        const uint64_t due = after[i].due - before[i].due;
        lost += due - std::min(due, after[i].got - before[i].got);
      }
      const double achieved = static_cast<double>(count) * kChannels * kValuesPerChannel / took;
      std::printf("  offered %6.2f M values/s: added %6.2f M/s, lost to overflow %llu\n", rate / 1e6,
                  achieved / 1e6, static_cast<unsigned long long>(lost));
      if (lost != 0 || achieved < 0.9 * rate) {
        failed = rate;
        break;
      }
      best = rate;
    }
  }
  state.counters["lossless_M_values_per_s"] = best / 1e6;
  state.counters["first_lossy_M_values_per_s"] = failed / 1e6;
  if (best == 0) {
    std::printf("highest rate with nothing lost, four sinks: below %.2f M values/s (steps of %.0f s)\n",
                failed / 1e6, kStepSeconds);
  } else if (failed == 0) {
    std::printf("highest rate with nothing lost, four sinks: at least %.2f M values/s (steps of %.0f s)\n",
                best / 1e6, kStepSeconds);
  } else {
    std::printf("highest rate with nothing lost, four sinks: %.2f-%.2f M values/s (steps of %.0f s)\n",
                best / 1e6, failed / 1e6, kStepSeconds);
  }
  std::fflush(stdout);
  g_last_reports.clear();
}

// Late values: every run of every batch is older than its channel's newest
// value (one value an hour ahead, added first), so each is merged into the
// ring instead of appended; beside it the same batches in order. CPU time of
// the adding thread: the delivery threads' work is the same for both.
void RunOrdered(benchmark::State& state, bool late) {
  Server server({});
  if (late) {
    ValueBatch ahead;
    for (int c = 0; c < kChannels; ++c) {
      ahead.ids.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(c)));
      ahead.records.push_back(ValueRecord{0, server.now + 3600 * kTicksPerSecond, kQualityGood});
    }
    Require(server.module.AddValuesCore(ahead), "AddValuesCore");
  }
  for (auto _ : state) {
    server.NextBatch();
    if (server.module.AddValuesCore(server.batch) != S_OK) {
      state.SkipWithError("AddValuesCore failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kValuesPerChannel);
  g_last_reports.clear();
}
void BM_IntakeInOrder(benchmark::State& state) { RunOrdered(state, false); }
void BM_IntakeLate(benchmark::State& state) { RunOrdered(state, true); }

// Prints each benchmark's per-sink lines after its row, and the late values'
// cost beside the in-order cost at the end.
class SinkReporter : public benchmark::ConsoleReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (in_order_ > 0 && late_ > 0) {
      std::printf("late values (older than each channel's newest): %.3f ms per batch of %d, in order "
                  "%.3f ms (CPU of the adding thread, medians of 5 runs); late / in order %.2f\n",
                  late_, kChannels * kValuesPerChannel, in_order_, late_ / in_order_);
      std::fflush(stdout);
    }
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The two are compared by the medians of their repetitions: a single
      // run of either moves by a third from one run to the next.
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      if (run.benchmark_name().find("BM_IntakeInOrder") != std::string::npos) {
        in_order_ = run.GetAdjustedCPUTime();
      }
      if (run.benchmark_name().find("BM_IntakeLate") != std::string::npos) {
        late_ = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
    for (size_t i = 0; i < g_last_reports.size() && i < std::size(kKinds); ++i) {
      const SinkReport& r = g_last_reports[i];
      const uint64_t due = r.wanted - r.thinned;
      const uint64_t lost = due - std::min(r.got, due);
      std::printf("  %-24s wants %llu, thinned by design %llu, got %llu, lost to overflow %llu "
                  "(%.1f %%; %llu mailbox items dropped)\n",
                  kKinds[i].name, static_cast<unsigned long long>(r.wanted),
                  static_cast<unsigned long long>(r.thinned), static_cast<unsigned long long>(r.got),
                  static_cast<unsigned long long>(lost),
                  due > 0 ? 100.0 * static_cast<double>(lost) / static_cast<double>(due) : 0.0,
                  static_cast<unsigned long long>(r.dropped_items));
    }
    std::fflush(stdout);
  }

 private:
  double in_order_ = 0;
  double late_ = 0;
};

void BM_IntakeFourSinks(benchmark::State& state) { RunIntake(state, {}); }
void BM_IntakeWithSlowChannelTable(benchmark::State& state) {
  RunIntake(state, std::chrono::milliseconds(50));
}

BENCHMARK(BM_IntakeLosslessRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IntakeFourSinks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeWithSlowChannelTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeInOrder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IntakeLate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mv::SinkReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
