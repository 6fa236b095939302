// A simulated Vantrel logger with 13 TX2B cards (26 channels) scanning at
// 1 kHz, each channel bound to a tx2bCtrl, publishing through a running
// valdock. One iteration is 100 ms of logger time: a poll that produces and
// sends 2600 values. Reports values per second and the share of one core
// the simulation and valdock use per second of logger time (below 1: the
// simulation keeps up with real time). The peer sends the same number of
// precomputed values straight through the same DataShare object, so the
// ratio shows what the simulation and the controls add.
//
// Starts its own valdock in a private suite home.
#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "controls/core/control_registry.h"
#include "controls/logger/data_share_publisher.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "tests/testing/process_info.h"
#include "tests/testing/run_program.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr int kCards = 13;
constexpr int kChannels = 2 * kCards;
constexpr uint64_t kStepMs = 100;  // logger time per iteration
constexpr BusKey kKey{1, 1, 1};

std::string g_home;

double CpuSeconds(clockid_t id) {
  timespec t{};
  ::clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The valdock serving this bench's private home.
pid_t ValdockPid() {
  const std::vector<pid_t> pids = ProcessesOfHome(MV_VALDOCK_PATH, g_home);
  return pids.empty() ? -1 : pids.back();
}

std::shared_ptr<DataSharePublisher> Connect(benchmark::State& state) {
  std::unique_ptr<DataSharePublisher> publisher;
  std::string error;
  if (FAILED(DataSharePublisher::Connect("Tessavo|Tessa", &publisher, &error, {.home = g_home}))) {
    state.SkipWithError(("no valdock: " + error).c_str());
    return nullptr;
  }
  return std::shared_ptr<DataSharePublisher>(std::move(publisher));
}

void BM_SimulatedVantrel1kHz(benchmark::State& state) {
  ManualClock clock(SystemClock::Instance().Now());
  LoggerBus::Options options;
  options.live_interval_ms = 1;
  auto bus = std::make_shared<LoggerBus>(clock, options);
  auto publisher = Connect(state);
  if (publisher == nullptr) return;
  bus->SetPublisher(publisher);
  (void)bus->AddLogger(kKey, kModelVantrel, 1);
  for (int s = 1; s <= kCards; ++s) (void)bus->SetCard(kKey, s, kCardTx2b);
  ControlRegistry registry;
  (void)RegisterLoggerControls(registry, bus);
  std::shared_ptr<ControlObject> logger;
  (void)registry.Create(kKd7400ProgId, &logger);
  const auto call = [](ControlObject& o, DispId id, std::vector<Variant> values) {
    ArgumentList args;
    for (Variant& v : values) args.push_back({std::move(v), false});
    return o.Invoke(id, args).hr;
  };
  (void)call(*logger, kd7400::kLogicalNumber, {Variant(int16_t{1})});
  (void)call(*logger, kd7400::kSelect, {Variant(kKey.type), Variant(kKey.number), Variant(kKey.address)});
  std::vector<std::shared_ptr<ControlObject>> cards;
  for (int s = 0; s < kCards; ++s) {
    for (int c = 0; c < 2; ++c) {
      std::shared_ptr<ControlObject> card;
      (void)registry.Create(kTx2bProgId, &card);
      (void)call(*card, tx2b::kSlot, {Variant(static_cast<int16_t>(s))});
      (void)call(*card, tx2b::kChannel, {Variant(static_cast<int16_t>(c))});
      (void)call(*card, tx2b::kAddress, {Variant(int32_t{kKey.address})});
      (void)call(*card, tx2b::kCommType, {Variant(kKey.type)});
      (void)call(*card, tx2b::kCommNumber, {Variant(kKey.number)});
      cards.push_back(card);
    }
  }
  bus->Poll();  // registers the channels
  const pid_t valdock = ValdockPid();
  const double valdock_start = valdock > 0 ? ProcessCpuSeconds(valdock) : 0;
  const double cpu_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  int64_t values = 0;
  for (auto _ : state) {
    clock.AdvanceMillis(kStepMs);
    bus->Poll();
    values += kChannels * static_cast<int64_t>(kStepMs);
  }
  const double logger_seconds = static_cast<double>(state.iterations() * kStepMs) / 1000.0;
  const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
  state.counters["values_per_s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
  state.counters["core_share_sim"] = cpu / logger_seconds;
  if (valdock > 0) state.counters["core_share_valdock"] = (ProcessCpuSeconds(valdock) - valdock_start) / logger_seconds;
  state.SetItemsProcessed(values);
}

void BM_PeerPlainAddValues(benchmark::State& state) {
  auto publisher = Connect(state);
  if (publisher == nullptr) return;
  const uint32_t base = publisher->source_id() + 2 * 4096;
  for (int i = 0; i < kChannels; ++i) (void)publisher->AddChannel(static_cast<int32_t>(base + 64 + i), "peer", "-");
  std::vector<PublishedValue> batch;
  FileTime t = SystemClock::Instance().Now();
  int64_t values = 0;
  for (auto _ : state) {
    batch.clear();
    for (uint64_t ms = 0; ms < kStepMs; ++ms, t += kTicksPerMillisecond) {
      for (int i = 0; i < kChannels; ++i) {
        batch.push_back({static_cast<int32_t>(base + 64 + i), 0.5 * i, t, 0xC0});
      }
    }
    (void)publisher->AddValues(batch);
    values += static_cast<int64_t>(batch.size());
  }
  state.counters["values_per_s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(values);
}

BENCHMARK(BM_SimulatedVantrel1kHz)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PeerPlainAddValues)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Prints the simulation's throughput as a share of the peer's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("values_per_s");
      if (it == run.counters.end()) continue;
      const double rate = it->second.value;
      if (run.benchmark_name().find("Simulated") != std::string::npos) sim_ = rate;
      if (run.benchmark_name().find("Peer") != std::string::npos) peer_ = rate;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (sim_ > 0 && peer_ > 0) {
      std::printf("simulated logger / plain AddValues throughput: %.2f (%.0f vs %.0f values/s; "
                  "real time needs %d)\n",
                  sim_ / peer_, sim_, peer_, kChannels * 1000);
    }
  }

 private:
  double sim_ = 0, peer_ = 0;
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  // A private suite home; the server still running in it at the end is killed.
  mv::ScopedSuiteHome home("mv-lgbench");
  if (!home.ok() || !home.Register(MV_VALDOCK_PATH)) return 1;
  mv::g_home = home.path();
  benchmark::Initialize(&argc, argv);
  mv::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Ended the way a signal ends it, before its home goes away.
  if (const pid_t pid = mv::ValdockPid(); pid > 0 && ::kill(pid, SIGTERM) == 0) {
    if (!mv::WaitForProcessEnd(pid, std::chrono::seconds(15))) {
      std::fprintf(stderr, "valdock %d did not end after SIGTERM\n", static_cast<int>(pid));
    }
  }
  return 0;
}
