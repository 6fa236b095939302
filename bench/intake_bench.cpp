// Throughput of the value intake with the sinks a running suite registers:
// the main window (mask 6, 1000 ms), the channel table (mask 10, 100 ms),
// the LED view (mask 73, 100 ms, 100 selected channels) and a trips control
// (mask 13, 100 ms). Each batch holds 10 values of each of 1000 channels.
// The second benchmark makes the channel table's handler slow and shows
// that intake and the other sinks go on at the same pace.
//
// After the timed loop each benchmark waits (at most 10 s) for every sink's
// mailbox to empty, then reports per sink the values its handler got and
// the mailbox items it dropped for lack of room. Sinks with a minimum
// interval get thinned runs, so "got" is below the values added by design;
// the mask-6 sink (status and trips) takes no values at all.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "server/core/exe_module.h"
#include "server/core/base/server_settings.h"
#include "server/core/delivery/sink.h"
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
    const struct {
      int32_t mask;
      FileTime interval;
      std::chrono::milliseconds delay;
    } kinds[] = {
        {6, 1000 * kTicksPerMillisecond, {}},
        {10, 100 * kTicksPerMillisecond, table_delay},
        {73, 100 * kTicksPerMillisecond, {}},
        {13, 100 * kTicksPerMillisecond, {}},
    };
    for (const auto& k : kinds) {
      handlers.push_back(std::make_shared<CountingHandler>(k.delay));
      sinks.push_back(std::make_unique<CSink>(module));
      sinks.back()->Advise(handlers.back());
      Require(sinks.back()->RegisterSinkType(k.mask, static_cast<int64_t>(k.interval)), "RegisterSinkType");
    }
    std::vector<ChannelID> selected;
    for (int i = 0; i < 100; ++i) selected.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(i)));
    Require(sinks[2]->RegisterSinkChannels(static_cast<int32_t>(selected.size()), selected),
            "RegisterSinkChannels");

    batch.qualities = {kQualityGood};
    for (int c = 0; c < kChannels; ++c) {
      for (int v = 0; v < kValuesPerChannel; ++v) {
        batch.ids.push_back(MakeChannelId(1, 1, static_cast<uint32_t>(c)));
        batch.values.push_back(static_cast<float>(v));
        batch.times.push_back(0);
      }
    }
  }
  ~Server() {
    // Teardown of a finished run: nothing is left to undo on a failure.
    for (auto& s : sinks) (void)s->UnregisterSink();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The next batch: every channel's values follow on from the last batch.
  void NextBatch() {
    for (size_t i = 0; i < batch.times.size(); ++i) {
      batch.times[i] = now + (i % kValuesPerChannel) * kStep;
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
  WaitUntil(
      [&] {
        for (const auto& sink : server.sinks) {
          if (sink->queued() > 0) return false;
        }
        return true;
      },
      std::chrono::seconds(10));
  const char* masks[] = {"mask6", "mask10", "mask73", "mask13"};
  for (size_t i = 0; i < server.handlers.size(); ++i) {
    state.counters[std::string("got_") + masks[i]] =
        static_cast<double>(server.handlers[i]->values.load());
    state.counters[std::string("dropped_items_") + masks[i]] =
        static_cast<double>(server.sinks[i]->dropped());
  }
  state.counters["added"] = static_cast<double>(state.iterations() * kChannels * kValuesPerChannel);
}

void BM_IntakeFourSinks(benchmark::State& state) { RunIntake(state, {}); }
void BM_IntakeWithSlowChannelTable(benchmark::State& state) {
  RunIntake(state, std::chrono::milliseconds(50));
}

BENCHMARK(BM_IntakeFourSinks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeWithSlowChannelTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mv

BENCHMARK_MAIN();
