// Storing and loading the channel list of a trips control with 40,000
// channels through its property bag, beside the same keys and values put
// into and read back from a plain hash map: both should grow in step with
// the list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/trips_control/fake_trips_server.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

// Seconds per channel of the last run of each, by list length.
std::unordered_map<int64_t, double> g_control_seconds, g_plain_seconds;

std::vector<int32_t> Ids(int count) {
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) ids.push_back(0x09000000 + i);
  return ids;
}

// A control whose server knows every channel of `ids`.
std::unique_ptr<VX_Trips> MakeControl(const std::vector<int32_t>& ids) {
  auto server = std::make_shared<FakeTripsServerState>();
  for (const int32_t id : ids) server->Add(id, "Channel " + std::to_string(id & 0xFFFF));
  std::unique_ptr<VX_Trips> control;
  if (VX_Trips::Create(std::make_unique<FakeTripsServer>(server), {}, &control) != S_OK) {
    std::abort();
  }
  return control;
}

void BM_TripsStoreAndLoadChannels(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<int32_t> ids = Ids(count);
  std::unique_ptr<VX_Trips> source = MakeControl(ids);
  if (source->SetChannels(count, ids) != S_OK) {
    state.SkipWithError("SetChannels refused the list");
    return;
  }
  if (source->ChannelCount() != count) {
    state.SkipWithError("the list is incomplete");
    return;
  }
  std::unique_ptr<VX_Trips> target = MakeControl(ids);
  for (auto _ : state) {
    PropertyBag bag;
    if (source->StoreProperties(&bag) != S_OK || target->LoadProperties(bag) != S_OK) {
      state.SkipWithError("store or load failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  const auto started = std::chrono::steady_clock::now();
  PropertyBag bag;
  (void)source->StoreProperties(&bag);  // checked in the loop above
  (void)target->LoadProperties(bag);
  g_control_seconds[count] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / count;
}

// The peer: the same names and values through a plain hash map.
void BM_PlainMapOfTheSameKeys(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<int32_t> ids = Ids(count);
  for (auto _ : state) {
    std::unordered_map<std::string, int32_t> map;
    for (int i = 0; i < count; ++i) map.emplace("ChID_" + std::to_string(i + 1), ids[i]);
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += map.at("ChID_" + std::to_string(i + 1));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
  const auto started = std::chrono::steady_clock::now();
  std::unordered_map<std::string, int32_t> map;
  for (int i = 0; i < count; ++i) map.emplace("ChID_" + std::to_string(i + 1), ids[i]);
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) sum += map.at("ChID_" + std::to_string(i + 1));
  benchmark::DoNotOptimize(sum);
  g_plain_seconds[count] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / count;
}

BENCHMARK(BM_TripsStoreAndLoadChannels)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMapOfTheSameKeys)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const int64_t count : {4000, 40000}) {
    const double control = mv::g_control_seconds[count], plain = mv::g_plain_seconds[count];
    if (control > 0 && plain > 0) {
      std::printf("%lld channels: store + load %.0f ns per channel, plain map %.0f ns: %.1fx\n",
                  static_cast<long long>(count), control * 1e9, plain * 1e9, control / plain);
    }
  }
  benchmark::Shutdown();
  return 0;
}
