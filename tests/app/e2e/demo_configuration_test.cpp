// The shipped demonstration configuration (resources/demo/demo.tvs) is made
// here, by the document and the views themselves, so it always follows the
// configuration file's format. The document is connected to a real valdock
// in a fresh suite home, as tessavo connects it, so the channel identifiers
// the file names (the log group's, the graph's) are the ones a fresh suite
// home hands out. The test builds it afresh and checks that the shipped
// file describes the same configuration; with MV_UPDATE_DEMO=1 in the
// environment it writes the shipped file instead.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/devices/logger/qt/logger_family_plug.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/devices/measuring_system/tr5120_device.h"
#include "app/document/data_share_client.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document/slot.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/placeholder_view.h"
#include "app/program/program_views.h"
#include "app/shell/data_hub.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/display/frm_graphics.h"
#include "app/views/display/frm_leds.h"
#include "common/server_types.h"
#include "controls/logging/vx_log_rules.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "controls/vchannel/vchannel.h"
#include "controls/vchannel/vchannels_server_sink.h"
#include "platform/clock.h"
#include "platform/file_util.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/test_application.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// The main window's size for the demo: what scripts/run.sh stores as its
// place (mv_place_demo_window: 19200 x 12000 twips).
constexpr QSize kDemoWindow(1280, 800);


class DemoConfigurationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  DemoConfigurationTest() : settings_(home_) {
    ResetDocumentContext();
    Program().settings = &document_;
    form_ = std::make_unique<MainForm>(MainFormServices{
        .state = &state_,
        .document = &shell_document_,
        .prompter = &prompter_,
        .settings = &settings_,
        .hub = &hub_,
        .surface = &window_,
        .create_view = [this](const std::string& type) { return window_.CreateView(type); },
        .keep_awake = [] {},
        .connection_changed = [this](bool connected) { ConnectionChanged(connected); },
        .waiting_for_loggers = {}});
    host_ = std::make_unique<MainFormHost>(form_.get(), &prompter_);
    document_.SetHost(host_.get());
    loggers_.services().document = &document_;
    PlugViews(&views_);
    window_.SetViews(&views_);
    window_.SetDialogContext(AppDialogContext{.state = &state_, .document = &document_,
                                              .prompter = &prompter_});
    window_.Attach(form_.get(), 0);
    window_.show();
  }
  ~DemoConfigurationTest() override {
    window_.close();
    ConnectionChanged(false);
    document_.SetHost(nullptr);
    ResetDocumentContext();
  }

  // What tessavo does when its configuration connects to the server.
  void ConnectionChanged(bool connected) {
    document_.SetVirtualChannelSink(nullptr);
    vchannels_sink_.reset();
    document_.SetServer(nullptr);
    server_.reset();
    loggers_.SetServer(nullptr, 0);
    std::string error;
    if (connected && hub_.source() != nullptr) {
      Program().source_id = hub_.source_id();
      loggers_.SetServer(hub_.source(), hub_.source_id());
      server_ = std::make_unique<DataShareClient>(hub_.source());
      document_.SetServer(server_.get());
      vchannels_sink_ = VChannelsServerSink::Connect(&error);
      EXPECT_NE(nullptr, vchannels_sink_) << error;
      document_.SetVirtualChannelSink(vchannels_sink_.get());
    }
    EXPECT_TRUE(busnet_.ConnectPublisher(connected, &error)) << error;
    EXPECT_TRUE(systems_.ConnectPublisher(connected, &error)) << error;
  }

  static DocumentServices Families(LoggerFamilyPlug* loggers, BusnetFamily* busnet,
                                   MeasuringSystemFamily* systems) {
    DocumentServices services;
    loggers->Plug(&services.families);
    busnet->Plug(&services.families);
    systems->Plug(&services.families);
    return services;
  }

  template <typename Window>
  Window* Find() {
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList()) {
      if (auto* found = dynamic_cast<Window*>(sub->widget())) return found;
    }
    return nullptr;
  }

  // Every simulated family, a formula channel and a rosette over their
  // channels, a log group that archives them and one that manual logging
  // switches, the channel table and a graph.
  void BuildDemo(const std::string& path) {
    prompter_.files = {path};
    form_->FileNew();
    ASSERT_TRUE(form_->document_open());

    // The bench logger of the simulated bus (the program's as well): a
    // Vantrel at address 1 of port SIM1 with a bridge-amplifier card (TX2B)
    // in slot 1 and an analog-input card (TX4V) in slot 2.
    VantrelPtr logger = clsVantrelDevice::Create(loggers_.shared_services());
    ASSERT_NE(nullptr, logger);
    logger->SelectDeviceEx(1, 1, 1, false);
    logger->Slots(1)->SetCard(kCardTX2B);
    logger->Slots(2)->SetCard(kCardTX4V);
    logger->SetName("Rig");
    ASSERT_TRUE(document_.SetAsDevs(logger->ConnectString(), logger));

    auto system = std::dynamic_pointer_cast<clsTR5120Device>(
        MakeMeasuringSystem(&document_, controls_));
    ASSERT_NE(nullptr, system);
    document_.SetTR5120s(0, system);
    system->SetName("Bench");
    ASSERT_TRUE(system->ShowPropertyFrame());
    ASSERT_EQ(S_OK,
              system->calls().Put(tr5120::kMeasInterval, {0, 1, 0, 0}, Variant(int32_t{100})));

    auto network = std::dynamic_pointer_cast<clsNodrexDevice>(busnet_.NewBusNetwork());
    ASSERT_TRUE(network->ShowPropertyFrame());
    network->SetName("Hall");
    for (int16_t channel = 0; channel < 3; ++channel) {
      ASSERT_TRUE(network->NodrexControl().Edit(
          0, 1, channel, [](NodrexChannelState& s) { s.interval_ms = 100; }));
    }
    document_.SetNodrexs(0, network);
    auto gantner = busnet_.NewGantner();
    ASSERT_TRUE(gantner->ShowProperties());
    document_.SetGantners(0, gantner);
    auto egate = busnet_.NewEGate();
    ASSERT_TRUE(egate->ShowProperties());
    document_.SetEGates(0, egate);
    BusnetFamily::PrepareNewEGate(*egate, 0);

    // A formula channel over two channels of the measuring system and a
    // rosette over three of its gauges; the system's channels are listed
    // once its bus has been read.
    auto& vchannels = dynamic_cast<VChannel&>(document_.VChn());
    // Formulas find the inputs among every channel of the document.
    const auto by_name = [this](std::string_view name) -> int32_t {
      std::vector<int32_t> all;
      document_.GetAllChannelIDs(&all);
      for (int32_t id : all) {
        const ChannelPtr channel = id != 0 ? document_.GetChannelByID(id) : nullptr;
        if (channel && channel->Name() == name) return id;
      }
      return -1;
    };
    vchannels.SetChannelNames(by_name, [this](int32_t id) -> std::optional<std::string> {
      const ChannelPtr channel = document_.GetChannelByID(id);
      if (!channel) return std::nullopt;
      return channel->Name();
    });
    for (int i = 0; i < 3; ++i) systems_.bus().Poll();
    std::string error;
    int32_t sum = 0;
    ASSERT_TRUE(vchannels.AddFormula("Sum", R"("Channel_A2.1.1" + "Channel_A2.1.2")", &sum, &error))
        << error;
    vchannels.SetInterval(sum, 0);
    std::array<int32_t, 3> gauges{};
    for (int i = 0; i < 3; ++i) {
      gauges[i] = by_name("Channel_A2.1." + std::to_string(i + 1));
      ASSERT_NE(-1, gauges[i]) << i;
    }
    int32_t rosette = 0;
    ASSERT_TRUE(vchannels.AddRosette("Principal", gauges, 10, &rosette, &error)) << error;
    // The scale of the LED bars (a channel without one is not shown there).
    ASSERT_TRUE(vchannels.SetLimits(sum, -0.001, 0.001));
    ASSERT_TRUE(vchannels.SetLimits(rosette, -0.001, 0.001));
    const int32_t first_gauge = by_name("Channel_A2.1.1");

    std::vector<int32_t> ids;
    document_.GetAllChannelIDs(&ids);
    ids.pop_back();  // the closing 0
    // "Demo" archives every channel from the start; "Manual" is the group
    // that Start Logging (F7) switches on, over the channels the views show.
    LogRuleDefinition always{.name = "Always", .type = dsrtAlwaysActive};
    LogRuleDefinition manual{.name = "Manual", .type = dsrtManual};
    std::vector<int32_t> shown(gauges.begin(), gauges.end());
    shown.push_back(sum);
    shown.push_back(rosette);
    auto* rules = dynamic_cast<VXLogRules*>(document_.LogRules());
    ASSERT_NE(nullptr, rules);
    ASSERT_EQ(S_OK, rules->SetRules({always, manual},
                                    {{.name = "Demo", .channels = ids, .rules = {0}},
                                     {.name = "Manual", .channels = shown, .rules = {1}}}));

    ASSERT_NE(nullptr, form_->CreateNewForm(kGraphicsView));
    FrmGraphics* graph = Find<FrmGraphics>();
    ASSERT_NE(nullptr, graph);
    ASSERT_TRUE(graph->control().AddGraphChannel(first_gauge));
    ASSERT_TRUE(graph->control().AddGraphChannel(sum));
    graph->control().SetTimeSpanSeconds(30);
    ASSERT_NE(nullptr, form_->CreateNewForm(kLedView));
    auto* leds = Find<FrmLeds>();
    ASSERT_NE(nullptr, leds);
    leds->led_view().AddLedChannel(sum, -1);
    leds->led_view().AddLedChannel(rosette, -1);
    ASSERT_EQ(2, leds->control().model().LedCount());
    ASSERT_NE(nullptr, form_->CreateNewForm(kTripsView));
    // The views are stored tiled in a main window of the size scripts/run.sh
    // opens the demo in (the README's picture).
    window_.resize(kDemoWindow);
    window_.mdi_area()->tileSubWindows();
    ASSERT_TRUE(form_->SaveDocument());
  }

  ScopedSuiteHome suite_home_{"dg"};
  const bool registered_ = suite_home_.Register(MV_VALDOCK_PATH);
  const std::string home_ = suite_home_.path();
  UserSettings settings_;
  StartState state_;
  LoggerFamilyPlug loggers_;  // over the process's bench bus, as in the program
  BusnetFamily busnet_{std::make_shared<BusnetSimulation>(SystemClock::Instance())};
  ControlRegistry controls_;
  MeasuringSystemFamily systems_{ModularBus::Default(), &controls_};
  clsSettings document_{Families(&loggers_, &busnet_, &systems_)};
  SettingsDocument shell_document_{&document_, nullptr};
  ScriptedPrompter prompter_;
  RpcDataHub hub_{home_};
  std::unique_ptr<DataShareClient> server_;
  std::unique_ptr<VChannelsServerSink> vchannels_sink_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MainFormHost> host_;
  ViewRegistry views_;
  FrmMain window_;
};

TEST_F(DemoConfigurationTest, ShippedFileIsTheOneTheProgramMakes) {
  ASSERT_TRUE(registered_);
  systems_.SetDocument(&document_);
  const std::string made = home_ + "/demo.tvs";
  BuildDemo(made);
  if (HasFatalFailure()) return;
  const std::string shipped = MV_DEMO_CONFIGURATION;
  constexpr size_t kLimit = 64 << 20;
  std::string bytes, error;
  if (const char* update = std::getenv("MV_UPDATE_DEMO"); update != nullptr && *update == '1') {
    ASSERT_EQ(ReadResult::kOk, ReadWholeFile(made, kLimit, &bytes, &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(shipped, bytes, &error)) << error;
  }
  ASSERT_TRUE(document_.ExportAsText(home_ + "/made.txt", &error)) << error;
  form_->CloseDocument();
  // A copy: opening a configuration makes its archive folder beside it.
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(shipped, kLimit, &bytes, &error)) << error;
  const std::string copy = home_ + "/shipped.tvs";
  ASSERT_TRUE(WriteFileAtomically(copy, bytes, &error)) << error;
  ASSERT_TRUE(form_->LoadFile(copy, false)) << shipped;
  ASSERT_TRUE(document_.ExportAsText(home_ + "/shipped.txt", &error)) << error;
  std::string a, b;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(home_ + "/made.txt", kLimit, &a, &error));
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(home_ + "/shipped.txt", kLimit, &b, &error));
  EXPECT_EQ(a, b)
      << "the shipped demo is out of date: run this test with MV_UPDATE_DEMO=1";
  EXPECT_TRUE(document_.HasTR5120s() && document_.HasNodrexs() && document_.HasISMs() &&
              document_.HasEGates());
  EXPECT_EQ(1, document_.GetVantrelDeviceCount());

  // The live window: the simulated hardware moves as the program's timers
  // move it, until the graph holds three seconds of values.
  // Views not built yet keep their place as placeholders; they are left
  // out of the picture.
  for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList()) {
    if (dynamic_cast<PlaceholderView*>(sub->widget()) != nullptr) sub->hide();
  }
  // In the window size scripts/run.sh gives it, the views lie side by side
  // as the file places them, none over another.
  window_.resize(kDemoWindow);
  QCoreApplication::processEvents();
  const QList<QMdiSubWindow*> views = window_.mdi_area()->subWindowList();
  EXPECT_EQ(5, views.size());
  for (QMdiSubWindow* a : views) {
    EXPECT_TRUE(window_.mdi_area()->rect().contains(a->geometry())) << a->windowTitle().toStdString();
    for (QMdiSubWindow* b : views) {
      if (a != b && a->isVisible() && b->isVisible()) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->windowTitle().toStdString() << " over " << b->windowTitle().toStdString();
      }
    }
  }
  FrmGraphics* graph = Find<FrmGraphics>();
  ASSERT_NE(nullptr, graph);
  int64_t first = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        busnet_.simulation().Poll();
        systems_.bus().Poll();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        form_->Tick();
        const TrendBuffer* trend = graph->control().Trend(graph->control().channels()[0].id);
        if (trend == nullptr || trend->empty()) return false;
        if (first == 0) first = trend->oldest().time;
        return trend->newest().time - first >= static_cast<int64_t>(3 * kTicksPerSecond);
      },
      std::chrono::seconds(30)));
  const QImage picture = window_.grab().toImage();
  const std::string shot = home_ + "/demo_window.png";
  EXPECT_TRUE(picture.save(QString::fromStdString(shot)));
  if (const char* update = std::getenv("MV_UPDATE_DEMO"); update != nullptr && *update == '1') {
    EXPECT_TRUE(picture.save(MV_DEMO_SCREENSHOT));
  }
}

}  // namespace
}  // namespace mv
