// Live graph cost on the main thread: one iteration is one 100 ms tick of a
// graph of 100 channels at 100 Hz: the tick's 1000 values arrive as the
// server's event (its arrays decoded on the main thread) and go into the
// control, then the graph is drawn (800 x 500, 10 s shown, full buffers).
// The peer, measured in the same run, takes the same events and draws the
// same values the plain way: one QPainter polyline of every shown value per
// channel. The goal is at most 5 ms a tick; the ratio to the peer is printed
// at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "bench/peer_ratio_reporter.h"
#include "controls/display/qt/vx_graphics.h"
#include "controls/display/remote_display_server.h"
#include "interfaces/data_share_events.h"
#include "platform/safe_array.h"
#include "platform/filetime.h"

namespace mv {
namespace {

constexpr int kChannels = 100;
constexpr int kRateHz = 100;
constexpr int kValuesPerTick = kRateHz / 10;
constexpr int kShownSeconds = 10;
const QSize kGraphSize(800, 500);
constexpr int64_t kStart = kUnixEpochFileTime + 1'750'000'000ll * kTicksPerSecond;
constexpr int64_t kStep = kTicksPerSecond / kRateHz;

// The values of one tick, in runs per channel as the server sends them.
struct Tick {
  std::vector<int32_t> ids;
  std::vector<double> values;
  std::vector<int64_t> times;
  std::vector<uint8_t> qualities;
};

Tick MakeTick(int64_t tick) {
  Tick batch;
  for (int c = 0; c < kChannels; ++c) {
    for (int k = 0; k < kValuesPerTick; ++k) {
      const int64_t n = tick * kValuesPerTick + k;
      batch.ids.push_back(c + 1);
      batch.values.push_back(std::sin(n / 40.0 + c) * (1 + c % 7) + c);
      batch.times.push_back(kStart + n * kStep);
      batch.qualities.push_back(0xC0);
    }
  }
  return batch;
}

// The tick as the server's NewMeasValues event carries it.
ArgumentList EventOf(const Tick& tick) {
  return ArgumentList{{Variant(static_cast<int32_t>(tick.ids.size())), false},
                      {Variant(SafeArray::FromVector(VT_I4, tick.ids)), true},
                      {Variant(SafeArray::FromVector(VT_R8, tick.values)), true},
                      {Variant(SafeArray::FromVector(VT_CY, tick.times)), true},
                      {Variant(SafeArray::FromVector(VT_UI1, tick.qualities)), true}};
}

// Hands decoded values to the graph, as its connection does.
class GraphFeed : public DisplayServerEvents {
 public:
  explicit GraphFeed(GraphicsModel* graph) : graph_(graph) {}
  void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                       std::span<const int64_t> times,
                       std::span<const uint8_t> qualities) override {
    graph_->AddValues(ids, values, times, qualities);
  }

 private:
  GraphicsModel* graph_;
};

// A graph filled with 80 s of values (its buffers full).
struct FilledGraph {
  VXGraphics graph;
  int64_t next_tick = 0;
  FilledGraph() {
    graph.resize(kGraphSize);
    for (int c = 1; c <= kChannels; ++c) graph.AddGraphChannel(c);
    graph.SetTimeSpanSeconds(kShownSeconds);
    for (; next_tick < 800; ++next_tick) Feed();
  }
  void Feed() {
    const Tick tick = MakeTick(next_tick);
    graph.AddValues(tick.ids, tick.values, tick.times, tick.qualities);
  }
};

void BM_LiveGraphTick(benchmark::State& state) {
  FilledGraph filled;
  GraphFeed feed(&filled.graph);
  for (auto _ : state) {
    state.PauseTiming();
    ArgumentList event = EventOf(MakeTick(filled.next_tick++));
    state.ResumeTiming();
    (void)DispatchDisplayEvent(&feed, kEventNewMeasValues, event);
    QImage frame = filled.graph.Render(kGraphSize);
    benchmark::DoNotOptimize(frame.bits());
  }
}

void BM_PeerPolylineTick(benchmark::State& state) {
  FilledGraph filled;
  GraphFeed feed(&filled.graph);
  QImage image(kGraphSize, QImage::Format_ARGB32_Premultiplied);
  std::vector<QPointF> points;
  for (auto _ : state) {
    state.PauseTiming();
    ArgumentList event = EventOf(MakeTick(filled.next_tick++));
    state.ResumeTiming();
    (void)DispatchDisplayEvent(&feed, kEventNewMeasValues, event);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    const auto [start, end] = filled.graph.VisibleTimeRange();
    const double x_scale = kGraphSize.width() / static_cast<double>(end - start);
    for (const GraphChannel& channel : filled.graph.channels()) {
      const TrendBuffer& trend = *filled.graph.Trend(channel.id);
      points.clear();
      for (size_t i = trend.LowerBound(start); i < trend.size(); ++i) {
        const TrendSample& s = trend.at(i);
        points.emplace_back((s.time - start) * x_scale, 250 - s.value * 2);
      }
      painter.setPen(QColor::fromRgb(channel.colour));
      painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    benchmark::DoNotOptimize(image.bits());
  }
}

BENCHMARK(BM_LiveGraphTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeerPolylineTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  mv::PeerRatioReporter reporter("LiveGraph", "Peer", [](double ours, double peer) {
    // Per 100 ms tick, in the runs' unit (ms).
    std::printf("live graph of %d channels at %d Hz: %.2f ms main-thread time per 100 ms tick "
                "(goal 5 ms); plain polyline peer %.2f ms; ratio %.2f\n",
                mv::kChannels, mv::kRateHz, ours, peer, ours / peer);
  });
  return mv::RunOffscreenBenchmarks(argc, argv, &reporter);
}
