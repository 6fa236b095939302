// Channel table cost on the main thread: one iteration is one 100 ms tick of
// 1000 live channels: the tick's values arrive as the server's NewMeasValues
// event (its arrays decoded on the main thread), the table writes each row's
// value cell, and the window handles what that posts (a repaint of the shown
// table every fifth tick, as the table's throttle allows). The peer,
// measured in the same run, takes the same events into a plain
// QStandardItemModel shown by a QTableView: one formatted text per value,
// painted every tick. The goal is at most 5 ms a tick; the ratio to the
// peer is printed at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "bench/peer_ratio_reporter.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/views/display/channel_table_view.h"
#include "app/views/display/channel_table_widget.h"
#include "app/views/display/remote_channel_table_server.h"
#include "common/number_format.h"
#include "interfaces/data_share_events.h"
#include "platform/clock.h"
#include "platform/safe_array.h"
#include "tests/app/document/fake_devices.h"

namespace mv {
namespace {

constexpr int kNetworks = 4;
constexpr int kChannelsPerNetwork = 250;
constexpr int kChannels = kNetworks * kChannelsPerNetwork;
constexpr int32_t kFirstId = 0x0A000001;
constexpr uint64_t kTickMs = 100;

// The values of one tick: one per channel, as the server thins them.
ArgumentList EventOf(int64_t tick) {
  std::vector<int32_t> ids;
  std::vector<double> values;
  std::vector<int64_t> times;
  std::vector<uint8_t> qualities;
  for (int c = 0; c < kChannels; ++c) {
    ids.push_back(kFirstId + c);
    values.push_back(std::sin(tick / 10.0 + c) * (1 + c % 7) * 100.0);
    times.push_back(tick);
    qualities.push_back(c % 50 == 0 ? 0x40 : 0xC0);
  }
  return ArgumentList{{Variant(static_cast<int32_t>(ids.size())), false},
                      {Variant(SafeArray::FromVector(VT_I4, ids)), true},
                      {Variant(SafeArray::FromVector(VT_R8, values)), true},
                      {Variant(SafeArray::FromVector(VT_CY, times)), true},
                      {Variant(SafeArray::FromVector(VT_UI1, qualities)), true}};
}

// A document of four bus networks with 250 channels each.
std::unique_ptr<clsSettings> MakeDocument() {
  auto document = std::make_unique<clsSettings>();
  Program().settings = document.get();
  for (int k = 0; k < kNetworks; ++k) {
    auto bus = std::make_shared<testing::FakeBusNetwork>();
    bus->list.name = "Net_" + std::to_string(k + 1);
    for (int c = 0; c < kChannelsPerNetwork; ++c) {
      const int32_t id = kFirstId + k * kChannelsPerNetwork + c;
      bus->list.channels.push_back(
          {id, ChannelLocation{0, static_cast<int16_t>(c / 8), static_cast<int16_t>(c % 8), 0},
           "Ch_" + std::to_string(id & 0xFFFF)});
    }
    document->SetNodrexs(static_cast<int16_t>(k), bus);
  }
  return document;
}

// The table's window and main window, asking nothing.
class QuietHost final : public ChannelTableHost {
 public:
  std::string Caption() const override { return "Channel View"; }
  void Show() override {}
  bool Visible() const override { return true; }
  void ShowAndActivate() override {}
  void Close() override {}
  void StoreWindow(PropertyBag&, const std::string&) const override {}
  void LoadWindow(const PropertyBag&) override {}
  void RequestRefresh() override {}
  void SetMenuItemEnabled(const std::string&, bool) override {}
  void SetMenuItemChecked(const std::string&, bool) override {}
  void SetMenuItemCaption(const std::string&, const std::string&) override {}
  void PopupMenu(const std::string&, const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  bool Confirm() override { return false; }
};

void BM_ChannelTableTick(benchmark::State& state) {
  const std::unique_ptr<clsSettings> document = MakeDocument();
  ManualClock clock;
  QuietHost host;
  ChannelTableWidget widget(".");
  widget.resize(1100, 600);
  ChannelTableServices services;
  services.document = document.get();
  services.grid = &widget.grid();
  services.host = &host;
  services.clock = &clock;
  services.text_width = [&widget](const std::string& text) { return widget.TextWidth(text); };
  ChannelTableView table(std::move(services));
  widget.SetLogic(&table);
  widget.show();
  QApplication::processEvents();
  int64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ArgumentList event = EventOf(tick++);
    clock.AdvanceMillis(kTickMs);
    state.ResumeTiming();
    (void)DispatchChannelTableEvent(&table, kEventNewMeasValues, event);
    QApplication::processEvents();
  }
  state.counters["rows"] = widget.grid().RowCount();
}

// The peer: the same values as plain texts into a standard item model.
void BM_PeerItemModelTick(benchmark::State& state) {
  QStandardItemModel model(kChannels, 2);
  std::unordered_map<int32_t, int> rows;
  for (int c = 0; c < kChannels; ++c) {
    rows[kFirstId + c] = c;
    model.setItem(c, 0, new QStandardItem(QString("Ch_%1").arg(c)));
    model.setItem(c, 1, new QStandardItem(""));
  }
  QTableView view;
  view.setModel(&model);
  view.resize(1100, 600);
  view.show();
  QApplication::processEvents();
  const LocaleInfo locale;
  struct Feed final : ChannelTableEvents {
    QStandardItemModel* model;
    std::unordered_map<int32_t, int>* rows;
    const LocaleInfo* locale;
    void OnNewMeasValue(int32_t, double, int64_t, uint8_t) override {}
    void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                         std::span<const int64_t>, std::span<const uint8_t>) override {
      for (size_t i = 0; i < ids.size(); ++i) {
        int16_t exponent = 0;
        int16_t decimals = 4;
        const std::string text = FormatWithPrefix(values[i], 5, &exponent, &decimals, *locale);
        model->item((*rows)[ids[i]], 1)->setText(QString::fromStdString(text + "V"));
      }
    }
    void OnNewLogStatus(int32_t, int32_t, int32_t) override {}
  } feed;
  feed.model = &model;
  feed.rows = &rows;
  feed.locale = &locale;
  int64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ArgumentList event = EventOf(tick++);
    state.ResumeTiming();
    (void)DispatchChannelTableEvent(&feed, kEventNewMeasValues, event);
    QApplication::processEvents();
  }
}

BENCHMARK(BM_ChannelTableTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeerItemModelTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  mv::PeerRatioReporter reporter("ChannelTable", "Peer", [](double ours, double peer) {
    // Per 100 ms tick, in the runs' unit (ms).
    std::printf("channel table of %d live channels: %.2f ms main-thread time per 100 ms tick "
                "(goal 5 ms); plain item-model peer %.2f ms; ratio %.2f\n",
                mv::kChannels, ours, peer, ours / peer);
  });
  return mv::RunOffscreenBenchmarks(argc, argv, &reporter);
}
