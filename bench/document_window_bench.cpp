// Opening a configuration of 256 Vantrel loggers with all 13 slots filled
// (13,312 channels) as File > Open and the command line open it: the main
// window's form prepares the document (the device tree and the channel
// table open), the document loads the file and tells the views to refill,
// and the window handles the events that follow. One iteration runs from
// MainForm::LoadFile until the tree holds a node for every device, slot and
// channel the document has and the channel table a row for every channel.
// Closing the previous configuration is not part of it. The peer, measured
// in the same run, reads the same bytes whole with the platform's file
// helper. The goal is at most 0.5 s; the medians of five repetitions and
// their ratio are printed at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidgetItemIterator>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/config_records.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/app_dialogs.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/view_registry.h"
#include "app/program/program_views.h"
#include "app/shell/data_hub.h"
#include "app/shell/main_form.h"
#include "app/shell/prompter.h"
#include "app/shell/start_state.h"
#include "app/view_adapters/channel_table_window.h"
#include "app/views/tree_settings/device_tree_nodes.h"
#include "app/views/tree_settings/qt/frm_overview.h"
#include "app/views/tree_settings/settings_tree_document.h"
#include "bench/logger_configuration.h"
#include "bench/offscreen_bench_main.h"
#include "bench/peer_ratio_reporter.h"
#include "platform/file_util.h"
#include "platform/user_settings.h"
#include "tests/app/test_form_services.h"

namespace mv {
namespace {

constexpr int kRepetitions = 5;
// A window that is not filled by then counts as a failure, not a figure.
constexpr qint64 kFillDeadlineMs = 60'000;

std::string g_folder;

std::string ConfigurationPath() { return g_folder + "/analog.tvs"; }

// Answers No to every question (there is nothing to save when the previous
// configuration closes), chooses `file` in every file dialog and keeps what
// was asked.
class NoPrompter final : public Prompter {
 public:
  Answer Ask(const Question& question) override {
    asked.push_back(question.text);
    return Answer::kNo;
  }
  std::string ChooseFile(const FileQuestion&) override { return file; }

  std::string file;
  std::vector<std::string> asked;
};

// A server that is always there, without log groups or values.
class QuietHub final : public DataHub {
 public:
  bool Connect(std::string*) override {
    connected_ = true;
    return true;
  }
  void Disconnect() override { connected_ = false; }
  int32_t source_id() const override { return connected_ ? 0x09000000 : 0; }
  std::shared_ptr<RemoteObject> source() const override { return nullptr; }
  bool GetLogGroupActivation(std::vector<bool>* in_use, std::vector<bool>* active,
                             int32_t* count) override {
    in_use->clear();
    active->clear();
    *count = 0;
    return connected_;
  }
  int32_t LogGroupCount() override { return 0; }
  std::string LogGroupName(int16_t) override { return ""; }
  void RemoveLogGroup(int16_t) override {}
  bool IsArchivingDisabled() override { return false; }

 private:
  bool connected_ = false;
};

// The main window over the loggers' document as the program composes it:
// the document behind its shell document, hosted by the form, the
// program's views, a stand-in server and a prompter that answers No.
class MainWindow {
 public:
  explicit MainWindow(LoggerConfiguration* config)
      : home_(g_folder + "/home"), config_(config), settings_(MakeHome(home_)) {
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &shell_document_, &prompter_, &settings_, &hub_, &window_));
    host_ = std::make_unique<MainFormHost>(form_.get(), &prompter_);
    config_->document().SetHost(host_.get());
    PlugViews(&views_);
    window_.SetViews(&views_);
    window_.SetDialogContext(AppDialogContext{.state = &state_,
                                              .document = &config_->document(),
                                              .form = form_.get(),
                                              .prompter = &prompter_});
    window_.Attach(form_.get(), 0);
    window_.resize(1280, 900);
    window_.show();
    QApplication::processEvents();
  }
  ~MainWindow() {
    window_.close();
    QApplication::processEvents();
    config_->document().SetHost(nullptr);
  }

  // A new configuration saved as `path`.
  bool New(const std::string& path) {
    prompter_.file = path;
    form_->FileNew();
    QApplication::processEvents();
    return FileSizeOf(path) > 0;
  }
  bool Save() { return form_->SaveDocument(); }
  bool Open(const std::string& path) { return form_->LoadFile(path, false); }
  void Close() {
    form_->CloseDocument();
    QApplication::processEvents();
  }

  // Nodes of the device tree and rows of the channel table now shown; -1
  // when the view is not open.
  int TreeNodes() const {
    const auto* tree = Find<FrmOverview>();
    if (tree == nullptr) return -1;
    int count = 0;
    for (QTreeWidgetItemIterator it(tree->tree()); *it != nullptr; ++it) ++count;
    return count;
  }
  int TableRows() const {
    for (DocumentView* view : form_->views().views()) {
      if (auto* table = dynamic_cast<ChannelTableWindow*>(view)) {
        return table->widget().grid().RowCount();
      }
    }
    return -1;
  }

  // What a filled window shows of the document: every node the tree builds
  // of it and a row per channel.
  int ExpectedTreeNodes() {
    SettingsTreeDocument tree(&config_->document(), "");
    return static_cast<int>(BuildTreeNodes(tree.Snapshot()).size());
  }

  std::string Messages() const {
    std::string text;
    for (const std::string& question : prompter_.asked) text += "; " + question;
    return text;
  }

 private:
  static std::string MakeHome(const std::string& home) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    return home;
  }
  template <typename Window>
  Window* Find() const {
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList()) {
      if (auto* w = dynamic_cast<Window*>(sub->widget())) return w;
    }
    return nullptr;
  }

  const std::string home_;
  LoggerConfiguration* config_;
  UserSettings settings_;
  StartState state_;
  SettingsDocument shell_document_{&config_->document(), nullptr};
  NoPrompter prompter_;
  QuietHub hub_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MainFormHost> host_;
  ViewRegistry views_;
  FrmMain window_;
};

// Writes the configuration both benchmarks read, once, as the program saves
// it: a new configuration in the window (with its tree and channel table),
// the loggers put into it, then saved with the records of its views.
bool WriteConfiguration(std::string* why) {
  if (FileSizeOf(ConfigurationPath()) > 0) return true;
  LoggerConfiguration writer(kAllAnalog);
  MainWindow window(&writer);
  if (window.New(ConfigurationPath()) && writer.Fill() && window.Save()) return true;
  *why = "the configuration to open could not be written" + window.Messages();
  for (const std::string& m : writer.messages()) *why += "; " + m;
  return false;
}

// Handles the window's events until it shows `nodes` tree nodes and `rows`
// table rows; false when the deadline passed first.
bool FillWindow(MainWindow& window, int nodes, int rows) {
  QElapsedTimer waited;
  waited.start();
  while (window.TreeNodes() != nodes || window.TableRows() != rows) {
    if (waited.elapsed() > kFillDeadlineMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

void BM_OpenWindow(benchmark::State& state) {
  std::string why;
  if (!WriteConfiguration(&why)) return state.SkipWithError(why.c_str());
  LoggerConfiguration config(kAllAnalog);
  MainWindow window(&config);
  // A first open, untimed, tells what the filled window shows.
  if (!window.Open(ConfigurationPath())) {
    return state.SkipWithError(("the configuration was not opened" + window.Messages()).c_str());
  }
  QApplication::processEvents();
  const int nodes = window.ExpectedTreeNodes();
  const int rows = config.ChannelCount();
  if (!FillWindow(window, nodes, rows)) {
    const std::string shown = "the window was not filled: tree " +
                              std::to_string(window.TreeNodes()) + " of " +
                              std::to_string(nodes) + " nodes, table " +
                              std::to_string(window.TableRows()) + " of " +
                              std::to_string(rows) + " rows";
    return state.SkipWithError(shown.c_str());
  }
  for (auto _ : state) {
    state.PauseTiming();
    window.Close();
    state.ResumeTiming();
    if (!window.Open(ConfigurationPath())) {
      return state.SkipWithError(("the configuration was not opened" + window.Messages()).c_str());
    }
    if (!FillWindow(window, nodes, rows)) return state.SkipWithError("the window was not filled");
  }
  state.counters["tree_nodes"] = nodes;
  state.counters["table_rows"] = rows;
}

// The peer: the same bytes read whole.
void BM_PeerReadFile(benchmark::State& state) {
  std::string why;
  if (!WriteConfiguration(&why)) return state.SkipWithError(why.c_str());
  for (auto _ : state) {
    std::string text, error;
    if (ReadWholeFile(ConfigurationPath(), kMaxConfigurationFileBytes, &text, &error) !=
        ReadResult::kOk) {
      return state.SkipWithError("the configuration file is missing");
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(FileSizeOf(ConfigurationPath()));
}

BENCHMARK(BM_OpenWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerReadFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  char folder[] = "/tmp/mv-winbench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  mv::g_folder = folder;
  // The medians of the repetitions, in real time: what the user waits.
  mv::PeerRatioReporter reporter("OpenWindow/repeats:5_median", "PeerReadFile/repeats:5_median",
                                 [](double ours, double peer) {
                                   std::printf(
                                       "opening 256 loggers (13,312 channels) into the main "
                                       "window until the tree and the channel table are filled: "
                                       "median %.0f ms (goal 500 ms); plain read of the same "
                                       "bytes %.2f ms; ratio %.0fx\n",
                                       ours, peer, ours / peer);
                                 },
                                 mv::PeerRatioReporter::Clock::kReal);
  const int result = mv::RunOffscreenBenchmarks(argc, argv, &reporter);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
