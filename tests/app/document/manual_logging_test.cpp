/*
 * Drives manual logging through the numeric function codes of Connector::PerformFunction, then
 * checks the result and what is left behind in server log groups, the manual log text and host
 * messages. One fixture runs against a real data share object, the other against a fake logging
 * server and a fake main window. In both, the document is built first, then logging control,
 * manual logging and the connector, because each later object is handed the earlier ones without
 * owning them. Program() and the document context are shared state, so the context is reset around
 * each test.
 */
#include "app/document/manual_logging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/document/connector.h"
#include "app/document/data_share_client.h"
#include "app/document/manual_log_file.h"
#include "app/document/document_context.h"
#include "controls/logging/vx_log_rules.h"
#include "fake_devices.h"
#include "logging_fakes.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

using testing::FakeHost;
using testing::FakeLogger;

// The document, logging control and manual logging over a real DataShare
// object, reached through the client's transport calls.
class ManualLoggingServerTest : public DataShareTest {
 protected:
  void SetUp() override {
    DataShareTest::SetUp();
    ResetDocumentContext();
    object = NewObject();
    Program().source_id = static_cast<int32_t>(MakeSource(*object));
    // The lambda looks up `object` on each call instead of keeping a copy, so the object has to
    // stay alive as long as the client is used.
    client = std::make_unique<DataShareClient>(
        [this](DispId dispid, ArgumentList& args) { return object->Invoke(dispid, args); });
    DocumentServices services;
    services.families.Plug(kDeviceKindLogger,
                           {.make = [] { return std::make_shared<FakeLogger>(); }});
    document = std::make_unique<clsSettings>(services);
    document->SetHost(&host);
    document->SetServer(client.get());
    // The manual log lies in the archive folder derived from this path. Without a path
    // LogFileName() is empty and ManualLog() would have nothing to read.
    document->SetDocumentPath(temp_.path() + "/cfg.tvs");
    document->ManualLogAskForName = false;
    logger = std::make_shared<FakeLogger>("L1");
    document->SetAsDevs(logger->ConnectString(), logger);
    // The card must be in slot 1 before ServerChannel() runs, since that helper takes its channels
    // from there.
    logger->PutCard(1, kCardTX4B);
    logging = std::make_unique<LoggingControl>(*document, log_clock);
    logging->SetServer(client.get());
    manual = std::make_unique<ManualLogging>(document.get(), logging.get(), client.get());
    connector = std::make_unique<Connector>(nullptr, document.get(), logging.get(), manual.get());
  }
  // Tears down in reverse order of construction, because the connector, manual logging and logging
  // control all hold pointers into the objects built before them.
  void TearDown() override {
    connector.reset();
    manual.reset();
    logging.reset();
    document.reset();
    ResetDocumentContext();
  }

  // A card channel the server knows, measuring every `interval_ms`.
  int32_t ServerChannel(int16_t number, double interval_ms) {
    // `number` must be 1 to 4, the channels of the card placed in SetUp(), as neither pointer is
    // checked. An interval of 0 gives a channel that does not count as measuring. The server gets
    // the document's own id, so ids from both sides can be compared directly.
    const ChannelPtr channel = logger->Slots(1)->channels(number);
    channel->PutScanInterval(interval_ms);
    AddChannel(*object, static_cast<ChannelID>(channel->id()), "ch");
    return channel->id();
  }
  int16_t Groups() {
    int16_t n = -1;
    EXPECT_EQ(S_OK, client->LogGroupCount(&n));
    return n;
  }
  // The call takes twelve arguments: the rule index, then eleven places for the server to fill.
  // The type comes back in the second of those, args[2].
  int32_t RuleType(int16_t rule) {
    ArgumentList args{{Variant(rule), false}};
    for (int i = 0; i < 11; ++i) args.push_back({Variant(int32_t{0}), true});
    EXPECT_EQ(S_OK, Call(*object, kDispGetLogRule, &args).hr);
    int32_t type = -1;
    EXPECT_EQ(S_OK, args[2].value.ToInt32(&type));
    return type;
  }
  // Opened as binary so that the \r\n line ends reach the comparison unchanged. A file that does
  // not exist reads as an empty string.
  std::string ManualLog() {
    std::ifstream in(document->LogFileName(1), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Starts from -99, which no test expects, so a call that returns S_OK without writing a result
  // still shows up. Tests that expect a failing HRESULT call PerformFunction directly.
  int32_t Perform(int32_t code, const std::string& parameter = "") {
    int32_t result = -99;
    EXPECT_EQ(S_OK, connector->PerformFunction(code, parameter, &result)) << code;
    return result;
  }

  // Members are destroyed from the bottom up, so the object, client, host and clock have to be
  // declared before the document and the controls that use them.
  std::unique_ptr<CDataShare> object;
  std::unique_ptr<DataShareClient> client;
  FakeHost host;
  ManualClock log_clock;
  std::unique_ptr<clsSettings> document;
  std::shared_ptr<FakeLogger> logger;
  std::unique_ptr<LoggingControl> logging;
  std::unique_ptr<ManualLogging> manual;
  std::unique_ptr<Connector> connector;
};

TEST_F(ManualLoggingServerTest, ManualLogRunsOnATemporaryGroupThatStopRemoves) {
  const int32_t measuring = ServerChannel(2, 1000);
  ServerChannel(1, 0);
  EXPECT_EQ(Perform(tvfcStartManualLog), 0);
  ASSERT_EQ(Groups(), 1);
  std::string name;
  ASSERT_EQ(S_OK, logging->LogGroupName(1, &name));
  EXPECT_EQ(name, "*TEMP*");
  // A plain manual log gives a rule of type 6; a load step start gives 134 instead.
  EXPECT_EQ(RuleType(0), 6);
  std::vector<int32_t> logged;
  ASSERT_EQ(S_OK, client->GetManualLogChannelIDs(-1, &logged));
  EXPECT_EQ(logged, std::vector<int32_t>{measuring});
  EXPECT_TRUE(document->ManualLogActive());

  // A second start keeps the running period: still one start line.
  log_clock.AdvanceMillis(5000);
  EXPECT_EQ(Perform(tvfcStartManualLog), 0);
  EXPECT_EQ(Perform(tvfcStopManualLog), 0);
  EXPECT_FALSE(document->ManualLogActive());
  EXPECT_EQ(Groups(), 0);
  std::vector<ManualLogRange> ranges;
  ASSERT_TRUE(ParseManualLog(ManualLog(), &ranges)) << ManualLog();
  ASSERT_EQ(ranges.size(), 1u) << ManualLog();
  // Times in the log count 10,000 units per millisecond, so the 5000 ms between start and stop
  // make 50,000,000.
  EXPECT_EQ(ranges[0].end - ranges[0].start, 5000 * 10000);
  EXPECT_EQ(ranges[0].name, "Manual Log #1");
  std::vector<int32_t> ids;
  ASSERT_TRUE(ParseChannelText(ranges[0].channels, &ids));
  EXPECT_EQ(ids, std::vector<int32_t>{measuring});
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ManualLoggingServerTest, LoadStepRuleIsOneValueAndContinuesAnOpenMarker) {
  ServerChannel(2, 1000);
  logging->StoreLogStartMarker(-1, 10'000);  // open marker, not logging
  EXPECT_EQ(Perform(tvfcStartManualLoadstep, "Step"), 0);
  EXPECT_EQ(RuleType(0), 134);
  EXPECT_TRUE(document->ManualLogActive());
  // No stop line and no second start line.
  EXPECT_EQ(ManualLog(), "1 -1 1 Start\r\n");
  EXPECT_EQ(document->ManualLogName, "Step");
}

TEST_F(ManualLoggingServerTest, WithoutMeasuringChannelsNothingHappens) {
  ServerChannel(1, 0);
  // An embedded program has no user to tell, so the start fails silently. The result is 0 in both
  // modes; only the host message differs.
  Program().embedded = true;
  EXPECT_EQ(Perform(tvfcStartManualLog), 0);
  EXPECT_EQ(Groups(), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(document->LogFileName(1)));
  // With a user to tell, the reason is shown.
  Program().embedded = false;
  EXPECT_EQ(Perform(tvfcStartManualLog), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{DocumentText(1271)});
}

TEST_F(ManualLoggingServerTest, GroupsWithoutManualRulesAreReported) {
  // The unchecked cast relies on the document having made its standard rules component; the
  // services in SetUp() only add a logger family.
  auto& rules = static_cast<VXLogRules&>(*document->LogRules());
  LogRuleDefinition timed;
  timed.name = "Timed";
  timed.type = 1;
  LogGroupDefinition group;
  group.name = "G";
  group.channels = {ServerChannel(2, 1000)};
  group.rules = {0};
  ASSERT_EQ(S_OK, rules.SetRules({timed}, {group}));
  EXPECT_EQ(Perform(tvfcStartManualLog), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{DocumentText(1241)});
  EXPECT_FALSE(document->ManualLogActive());
  EXPECT_EQ(host.refreshes, 1);
}

// The main window as the automation class sees it.
class FakeAutomationWindow final : public AutomationWindow {
 public:
  void SetAutoCloseAllowed(bool allowed) override { auto_close = allowed; }
  // Keeps the auto-close flag as it stood during the load, since the connector has already lowered
  // it again by the time a test can look. Only "@@@" and paths ending in ".tvs" succeed.
  bool LoadFile(const std::string& path, bool ask) override {
    loads.push_back(path);
    auto_close_while_loading = auto_close;
    EXPECT_FALSE(ask);
    return path == "@@@" || path.ends_with(".tvs");
  }
  void CloseDocument() override { ++closes; }
  bool Unload() override { return unload_answer; }
  bool auto_close = false;
  bool auto_close_while_loading = false;
  std::vector<std::string> loads;
  int closes = 0;
  bool unload_answer = true;
};

// Same wiring without a real server or any logger, so that result codes and calls to the window
// can be checked on their own.
class ConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDocumentContext();
    document = std::make_unique<clsSettings>();
    logging = std::make_unique<LoggingControl>(*document, clock);
    logging->SetServer(&server);
    manual = std::make_unique<ManualLogging>(document.get(), logging.get(), &server);
    connector = std::make_unique<Connector>(&window, document.get(), logging.get(), manual.get());
  }
  void TearDown() override { ResetDocumentContext(); }
  int32_t Perform(int32_t code, const std::string& parameter = "") {
    int32_t result = -99;
    EXPECT_EQ(S_OK, connector->PerformFunction(code, parameter, &result)) << code;
    return result;
  }

  ManualClock clock;
  testing::FakeLoggingServer server;
  FakeAutomationWindow window;
  std::unique_ptr<clsSettings> document;
  std::unique_ptr<LoggingControl> logging;
  std::unique_ptr<ManualLogging> manual;
  std::unique_ptr<Connector> connector;
};

TEST_F(ConnectorTest, FunctionCodesAndTheirResults) {
  // Codes outside 1 to 7 are accepted and do nothing: S_OK with result 0.
  EXPECT_EQ(Perform(0), 0);
  EXPECT_EQ(Perform(8), 0);
  EXPECT_EQ(Perform(-3), 0);
  EXPECT_TRUE(window.loads.empty());

  // For a load, result 1 means it failed and 0 that it worked.
  EXPECT_EQ(Perform(tvfcLoadConfig, ""), 1);
  EXPECT_EQ(Perform(tvfcLoadConfig, "@@@"), 0);
  EXPECT_EQ(Perform(tvfcLoadConfig, "/data/a.tvs"), 0);
  EXPECT_TRUE(window.auto_close_while_loading);
  EXPECT_FALSE(window.auto_close);
  EXPECT_EQ(Perform(tvfcCloseConfig), 0);
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(window.auto_close);

  EXPECT_EQ(Perform(tvfcGetChannelByName, "nobody"), -1);

  server.channels = {};
  EXPECT_EQ(Perform(tvfcStartManualLog, "x"), 0);
  EXPECT_EQ(Perform(tvfcStartManualLoadstep, "y"), 0);
  EXPECT_EQ(Perform(tvfcStopManualLog), 0);
  EXPECT_FALSE(server.archiving_disabled);

  // The window closes: what needed it now fails, manual logging does nothing.
  EXPECT_EQ(Perform(tvfcCloseApplication), 0);
  int32_t result = 0;
  for (const int32_t code : {1, 2, 3, 7}) {
    EXPECT_EQ(E_POINTER, connector->PerformFunction(code, "a.tvs", &result)) << code;
  }
  // Codes 4 to 6 do not need the window, so they still return 0, but the unchanged count shows
  // that no group was activated.
  const size_t activations = server.activations.size();
  for (const int32_t code : {4, 5, 6}) EXPECT_EQ(Perform(code), 0);
  EXPECT_EQ(server.activations.size(), activations);
}

TEST_F(ConnectorTest, ManualLoggingWaitsForAServerConnection) {
  server.groups = {{"Bridge", {1}}};
  server.rules.emplace_back();
  // Without a server the start is dropped, not queued: nothing is activated, and the caller has to
  // ask again after the connection is back.
  manual->SetServer(nullptr);
  EXPECT_EQ(Perform(tvfcStartManualLog, "Run"), 0);
  EXPECT_TRUE(server.activations.empty());
  EXPECT_FALSE(document->ManualLogActive());
  manual->SetServer(&server);
  EXPECT_EQ(Perform(tvfcStartManualLog, "Run"), 0);
  EXPECT_TRUE(document->ManualLogActive());
}

TEST_F(ConnectorTest, AnOpenDialogRequestFailsForAClientWithoutADialog) {
  Program().embedded = true;
  // The "~~~" prefix asks for a dialog, so an embedded program answers 1 before the window is
  // reached, while "@@@" still gets through.
  EXPECT_EQ(Perform(tvfcLoadConfig, "~~~/data"), 1);
  EXPECT_TRUE(window.loads.empty());
  EXPECT_FALSE(window.auto_close);
  EXPECT_EQ(Perform(tvfcLoadConfig, "@@@"), 0);
  Program().embedded = false;
  // The result is ignored because the fake window turns this path down; what counts is that the
  // request arrived there unchanged.
  Perform(tvfcLoadConfig, "~~~/data");
  EXPECT_EQ(window.loads.back(), "~~~/data");
}

TEST_F(ConnectorTest, AWindowThatRefusesToCloseStaysUsable) {
  // The refusal is not reported, as the result stays 0. The connector keeps its window, so the
  // load below works instead of giving E_POINTER.
  window.unload_answer = false;
  EXPECT_EQ(Perform(tvfcCloseApplication), 0);
  EXPECT_FALSE(window.auto_close);
  EXPECT_EQ(Perform(tvfcLoadConfig, "@@@"), 0);
}

TEST_F(ConnectorTest, DocumentCommandsWaitForTheLoggersToStop) {
  document->MaxAddress = 0;
  auto logger = std::make_shared<FakeLogger>("L1");
  document->SetAsDevs(logger->ConnectString(), logger);
  logger->connected = true;
  logger->log_active = true;
  std::vector<HRESULT> during;
  LoggingWindow pump;
  // Runs while VantrelStopLogging() waits, which is how the commands arrive in the middle of a
  // stop. The check on `during` sends them on the first pass only, and moving the clock lets a
  // wait measured by it progress.
  pump.pump = [&] {
    if (during.empty()) {
      int32_t result = 0;
      during.push_back(connector->PerformFunction(tvfcCloseConfig, "", &result));
      during.push_back(connector->PerformFunction(tvfcLoadConfig, "@@@", &result));
    }
    clock.AdvanceMillis(1000);
  };
  logging->SetWindow(pump);
  logging->VantrelStopLogging();
  EXPECT_EQ(during, (std::vector<HRESULT>{kCallRejectedWhileWaiting, kCallRejectedWhileWaiting}));
  EXPECT_EQ(window.closes, 0);
  EXPECT_TRUE(window.loads.empty());
}

}  // namespace
}  // namespace mv
