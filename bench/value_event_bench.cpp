// The part of a sink's delivery thread that turns a merged value event
// (1300 values of 130 channels, the size a mailbox merges up to) into the
// frame a client's connection sends: written straight from the thread's
// arrays, beside its peer, the same event built as doubles and an argument
// list of arrays and then encoded into the frame. Both frames are appended
// to a buffer kept from event to event, as a connection keeps its own.
// Before them, the chain of the event's channel runs read into the arrays.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/peer_ratio_reporter.h"
#include "common/server_types.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_socket.h"
#include "server/core/delivery/value_columns.h"
#include "server/event_forwarder.h"

namespace mv {
namespace {

constexpr size_t kChannels = 130;
constexpr size_t kRun = 10;
constexpr size_t kValues = kChannels * kRun;

// Appends each posted event's frame to `frames`, as a server connection
// appends the frames it holds back.
class FrameSink final : public EventSink {
 public:
  HRESULT Invoke(DispId, const ArgumentList&) override { return E_NOTIMPL; }
  void PostKeepingHeld(DispId dispid, ArgumentList* args, EventDone done) override {
    message_.kind = RpcKind::kPostedEvent;
    message_.id = ++id_;
    message_.dispid = dispid;
    message_.args = std::move(*args);
    if (AppendRpcFrame(message_, kMaxFrameBytes, &frames, nullptr) != S_OK) std::abort();
    *args = std::move(message_.args);
    if (done) done(S_OK);
  }
  void PostWrittenHeld(DispId dispid, const ArgumentBytes& args, EventDone done) override {
    if (AppendPostedEventFrame(++id_, 0, dispid, args, kMaxFrameBytes, &frames, nullptr) != S_OK) {
      std::abort();
    }
    if (done) done(S_OK);
  }
  std::vector<uint8_t> frames;

 private:
  RpcMessage message_;
  uint32_t id_ = 0;
};

struct Arrays {
  Arrays() {
    for (size_t i = 0; i < kValues; ++i) {
      ids.push_back(static_cast<ChannelID>(0x09000000 + i / kRun));
      values.push_back(static_cast<float>(i) * 0.25f);
      times.push_back(FileTime{133000000000000000ull} + i % kRun * 10000);
      qualities.push_back(0xC0);
    }
  }
  std::vector<ChannelID> ids;
  std::vector<float> values;
  std::vector<FileTime> times;
  std::vector<Quality> qualities;
};

template <typename Raise>
void RunEvents(benchmark::State& state, Raise raise) {
  const Arrays a;
  auto sink = std::make_shared<FrameSink>();
  EventForwarder forwarder(sink, std::make_shared<std::atomic<int32_t>>(dsskValues));
  std::vector<double> doubles;
  for (auto _ : state) {
    sink->frames.clear();
    raise(forwarder, a, &doubles);
    benchmark::DoNotOptimize(sink->frames.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_ValueEventWrittenFromArrays(benchmark::State& state) {
  RunEvents(state, [](EventForwarder& f, const Arrays& a, std::vector<double>* doubles) {
    const ValueEventArrays arrays(a.ids, a.values, a.times, a.qualities, doubles);
    benchmark::DoNotOptimize(f.NewMeasValueArrays(true, arrays));
  });
}

void BM_PeerValueEventFromArgumentList(benchmark::State& state) {
  RunEvents(state, [](EventForwarder& f, const Arrays& a, std::vector<double>* doubles) {
    doubles->assign(a.values.begin(), a.values.end());
    benchmark::DoNotOptimize(f.NewMeasValues(a.ids, *doubles, a.times, a.qualities));
  });
}

// Before that: the chain of the event's 130 channel runs, as the mailbox
// hands it over, read into the thread's arrays.
void BM_ChainReadIntoColumns(benchmark::State& state) {
  const Arrays a;
  std::vector<Payload> payloads;
  for (size_t c = 0; c < kChannels; ++c) {
    ChannelValuesItem item;
    item.run.id = a.ids[c * kRun];
    for (size_t i = c * kRun; i < (c + 1) * kRun; ++i) {
      item.run.records.push_back({a.values[i], a.times[i], a.qualities[i]});
    }
    payloads.push_back(EncodeChannelValues(item));
  }
  const std::vector<PayloadView> chain(payloads.begin(), payloads.end());
  ValueColumns columns;
  for (auto _ : state) {
    columns.Clear();
    benchmark::DoNotOptimize(AppendValuePayloads(ItemKind::kChannelValues, chain, &columns));
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(BM_ChainReadIntoColumns)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ValueEventWrittenFromArrays)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PeerValueEventFromArgumentList)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  mv::PeerRatioReporter reporter("WrittenFromArrays", "Peer", [](double ours, double peer) {
    std::printf("value event of %zu values into its frame: %.2f us written from the arrays, "
                "%.2f us through an argument list; ratio %.2f\n",
                mv::kValues, ours, peer, ours / peer);
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
