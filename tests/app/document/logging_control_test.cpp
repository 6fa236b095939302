/*
 * Runs LoggingControl on a document in a temporary folder, with a clock moved by hand and
 * in-memory fakes for the status bar and the logging server, while the log files are real and
 * compared byte for byte. The fixture wires document, clock, server and panels into one control; a
 * test then sets locale or device state, calls the control and reads back files, panel texts or
 * what the fakes recorded. Raw times count ten-thousandths of the number written in the manual
 * log, so 10'000 appears there as 1. The last test builds its own document, since it needs its own
 * rules dialog and host.
 */
#include "app/document/logging_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/document/manual_log_file.h"
#include "document_fixture.h"
#include "logging_fakes.h"
#include "platform/registry.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/scoped_env.h"

namespace mv::testing {
namespace {

// 14 December 2026, 22:48:45 UTC.
constexpr FileTime kNow = UnixNanosToFileTime(int64_t{1797288525} * 1'000'000'000);

// Binary mode keeps the CR LF pairs, which the expected texts spell out. A file that cannot be
// opened reads as an empty string, so a missing log shows up as a failed comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LoggingControlTest : public DocumentFixture {
 protected:
  // The base class runs first because the document it provides is used below. TZ is fixed to UTC
  // so that the clock's 22:48:45 UTC is also the time printed in the status log, whatever the
  // machine's zone.
  void SetUp() override {
    DocumentFixture::SetUp();
    tz_.Set("UTC");
    // An empty path would turn the names below into relative ones and put the files in the working
    // directory. A fatal failure here also keeps the test body from running.
    ASSERT_FALSE(temp_.path().empty());
    dir = temp_.path();
    // The document's name decides where the logs go: cfg.tvs puts them into cfg_Archive beside it.
    document->SetDocumentPath((dir / "cfg.tvs").string());
    control = std::make_unique<LoggingControl>(*document, clock);
    control->SetServer(&logs);
    LoggingWindow window;
    window.panels = &panels;
    control->SetWindow(window);
  }
  // Log number 1 is the manual log and 0 the status log, here and in the calls to the control.
  std::string ManualLog() const { return ReadAll(document->LogFileName(1)); }

  ScopedTempDir temp_{"logctl"};

  std::filesystem::path dir;
  ManualClock clock{kNow};
  FakeLoggingServer logs;
  FakePanels panels;
  // Declared after the clock, the server and the panels it is given, so it is destroyed before
  // them.
  std::unique_ptr<LoggingControl> control;

 private:
  ScopedEnv tz_{"TZ"};
};

// The file name carries the day as year, month and day without separators, while the lines inside
// follow the locale's order and separator. The INFO panel shows just the latest line, without its
// line end.
TEST_F(LoggingControlTest, StatusLogIsADatedFilePerDayWithOneLinePerCall) {
  Program().locale.date_order = kDateOrderDayMonthYear;
  Program().locale.date_separator = ".";
  const std::string path = (dir / "cfg_Archive" / "status_log_20261214.txt").string();
  EXPECT_EQ(control->LogFileName(0), path);
  control->StoreInLog(0, "first");
  clock.AdvanceMillis(1000);
  control->StoreInLog(0, "second");
  EXPECT_EQ(ReadAll(path), "14.12.2026 22:48:45: first\r\n14.12.2026 22:48:46: second\r\n");
  EXPECT_EQ(panels.PanelText("INFO"), "14.12.2026 22:48:46: second");

  // With the folder gone the write fails, yet the text still reaches the panel, marked so that the
  // user sees it was not stored.
  std::filesystem::remove_all(dir / "cfg_Archive");
  control->StoreInLog(0, "lost");
  EXPECT_EQ(panels.PanelText("INFO"), "14.12.2026 22:48:46: lost (SAVE ERROR!)");
}

// Names and texts come from outside (a device, a log name typed or sent by
// an automation client): no control character reaches the logs, so none can
// cut a line short (NUL), forge one (CR, LF) or redraw a reader's terminal.
TEST_F(LoggingControlTest, ControlCharactersInNamesAndTextsAreBlanked) {
  Program().locale.date_order = kDateOrderDayMonthYear;
  Program().locale.date_separator = ".";
  // The length is passed because the text holds a NUL, at which a plain literal would end. The
  // literal is split before the f because \x01f would be read as one hex escape. The count of 20
  // takes the two bytes of the micro sign separately.
  const std::string hostile("a\0b\x1b[2Jc\r\nd\te\x7f\x01" "f \xc2\xb5m", 20);
  // One blank replaces one control byte, so CR LF becomes two blanks and so does the 7F 01 pair.
  // The bytes C2 B5 are above the ASCII control range and must survive, or UTF-8 texts would
  // break.
  const std::string blanked = "a b [2Jc  d e  f \xc2\xb5m";
  control->StoreInLog(0, hostile);
  EXPECT_EQ(ReadAll(control->LogFileName(0)), "14.12.2026 22:48:45: " + blanked + "\r\n");
  EXPECT_EQ(panels.PanelText("INFO"), "14.12.2026 22:48:45: " + blanked);
  Program().locale.decimal_separator = ".";
  control->StoreLogStopMarker(-1, 10'000, hostile);
  EXPECT_EQ(ManualLog(), "0 -1 1 " + blanked + "\r\n");
}

// The archive folder may be shared with other users: a link planted at the
// status log's or manual log's name is refused, never written through.
TEST_F(LoggingControlTest, LogsAreNeverAppendedThroughAPlantedLink) {
  const std::filesystem::path archive = dir / "cfg_Archive";
  std::filesystem::create_directories(archive);
  // Open to everyone with the sticky bit set, this is the shape of a shared folder such as /tmp.
  std::filesystem::permissions(archive, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::filesystem::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  // Both links point to the same existing file, so one comparison at the end shows whether either
  // log was appended through its link.
  std::filesystem::create_symlink(victim, control->LogFileName(0));
  std::filesystem::create_symlink(victim, control->LogFileName(1));
  control->StoreInLog(0, "event");
  EXPECT_TRUE(panels.PanelText("INFO").ends_with("event (SAVE ERROR!)")) << panels.PanelText("INFO");
  control->StoreLogStartMarker(-1, 125);
  // A start that could not be written must not count as marked, or the period would go on as if
  // its start line were in the file.
  EXPECT_FALSE(document->LogStartMarked);
  EXPECT_EQ(ReadAll(victim.string()), "precious");
}

// Follows one period through the file: kind 1 opens it, kind 2 lists the channels in hex without
// leading zeros, kind 0 closes it with time and name. The raw start 125 is written as 0,0125 with
// the locale's comma.
TEST_F(LoggingControlTest, MarkersWriteOneStartPerPeriodAndTheStopWithChannels) {
  Program().locale.decimal_separator = ",";
  control->StoreLogStartMarker(-1, 125);
  // The period is already marked, so this second start writes nothing and 999 never appears in the
  // file.
  control->StoreLogStartMarker(-1, 999);
  EXPECT_TRUE(document->LogStartMarked);
  document->ManualLogName = "Run A";
  logs.manual_channels = {0x0900100A, 0x0900100B};
  ASSERT_EQ(S_OK, control->ManualLogStoreStop(-1));
  // The stop time is taken from the clock, which has not moved since SetUp, so the expected text
  // can be computed from kNow.
  const std::string stop = CurrencyText(static_cast<int64_t>(kNow), ",");
  EXPECT_EQ(ManualLog(), "1 -1 0,0125 Start\r\n2 -1 900100A 900100B\r\n0 -1 " + stop + " Run A\r\n");
  EXPECT_FALSE(document->LogStartMarked);

  // No channel from the server: only the stop line.
  logs.manual_channels.clear();
  ASSERT_EQ(S_OK, control->ManualLogStoreStop(-1));
  EXPECT_TRUE(ManualLog().ends_with("Run A\r\n0 -1 " + stop + " Run A\r\n"));
  // The written file reads back whatever the locale.
  std::vector<ManualLogRange> ranges;
  ASSERT_TRUE(ReadManualLog(document->LogFileName(1), &ranges));
  // Two stop lines after a single start give two ranges, as the second stop falls back on the
  // latest start line.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].start, 125);
  EXPECT_EQ(ranges[0].end, static_cast<int64_t>(kNow));
}

// An empty name asks the control to derive one by raising the number at the end of the last name:
// #0 gives #1, and Test 7 gives Test 8. The text before the number is kept.
TEST_F(LoggingControlTest, ManualLogNamesNumberOnFromTheLastName) {
  // With asking switched off, the empty name is resolved by numbering and not by a dialog.
  document->ManualLogAskForName = false;
  document->ManualLogName = "Manual Log #0";
  control->ManualLogStoreStart("", -1);
  EXPECT_EQ(document->ManualLogName, "Manual Log #1");
  EXPECT_TRUE(document->ManualLogHasName);
  ASSERT_EQ(S_OK, control->ManualLogStoreStop(-1));
  // An explicit name leaves the name unchosen, so numbering goes on from it.
  control->ManualLogStoreStart("Test 7", -1);
  EXPECT_FALSE(document->ManualLogHasName);
  ASSERT_EQ(S_OK, control->ManualLogStoreStop(-1));
  control->ManualLogStoreStart("", -1);
  EXPECT_EQ(document->ManualLogName, "Test 8");
}

// An empty name with asking switched on opens the dialog, but not when the program is embedded,
// where the count of dialogs stays at 1.
TEST_F(LoggingControlTest, TheNameDialogIsAskedOnlyWithoutAnAutomationClient) {
  UserSettings store((dir / "home").string());
  control->SetUserSettings(&store);
  int asked = 0;
  std::string titles;
  LoggingWindow window;
  window.panels = &panels;
  // Acts as a user who picks a name and ticks the option to copy it to the graphics. Returning
  // true accepts the dialog, after which the control passes the name to the graphics and stores
  // the option as "1" in the user settings.
  window.experiment_name_dialog = [&](clsSettings& doc) {
    ++asked;
    doc.ManualLogName = "Chosen";
    doc.CopyLogNameToGfxTitle = true;
    return true;
  };
  window.set_graphics_titles = [&](const std::string& name) { titles = name; };
  control->SetWindow(window);
  document->ManualLogAskForName = true;
  control->ManualLogStoreStart("", -1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(titles, "Chosen");
  EXPECT_EQ(store.GetSetting(DocumentText(Program().edition.product_name_id), "Settings",
                             "CopyLogNameToGraphics"),
            "1");
  ASSERT_EQ(S_OK, control->ManualLogStoreStop(-1));
  Program().embedded = true;
  control->ManualLogStoreStart("", -1);
  EXPECT_EQ(asked, 1);
}

TEST_F(LoggingControlTest, DataLogFileNames) {
  struct Case {
    const char* stored;
    std::string full;
    const char* no_path;
  } cases[] = {
      {"logfile.txt", SuiteHome() + "/logfile.txt", "logfile.txt"},
      {"C:\\data\\run\\log.txt", "C:\\data\\run\\log.txt", "log.txt"},
      {"/srv/data/log.txt", "/srv/data/log.txt", "log.txt"},
      {"D:log.txt", "D:log.txt", "log.txt"},
  };
  for (const Case& c : cases) {
    control->SetLogfile(c.stored);
    EXPECT_EQ(control->logfile(), c.full) << c.stored;
    EXPECT_EQ(control->LogFileNoPath(), c.no_path) << c.stored;
  }
}

// The ACT text starts with a state digit: 0 for groups in use but none logging, 1 for at least one
// logging, 2 for logging disabled and 3 for no group in use. Disabled wins over logging, as the
// third case shows. Groups in use get one panel apiece up to ten, so twelve groups still give ten.
TEST_F(LoggingControlTest, LogGroupPanelsAndTheActivityState) {
  const std::string active = "1" + DocumentText(1326);
  struct Case {
    const char* name;
    int16_t count;
    std::vector<bool> inuse, logging;
    bool disabled;
    std::string act;
    size_t panels;
    // Icon 1 marks a logging group and 0 one that is not, also when logging is disabled. The value
    // -1 means that no group panel is expected and skips the check.
    int first_icon;
  } cases[] = {
      {"idle", 2, {true, false}, {false, false}, false, "0" + DocumentText(1326), 1, 0},
      {"logging", 2, {true, true}, {false, true}, false, active, 2, 0},
      {"disabled", 1, {true}, {true}, true, "2" + DocumentText(1327), 1, 0},
      {"none in use", 1, {false}, {false}, false, "3", 0, -1},
      {"twelve groups", 12, std::vector<bool>(12, true), std::vector<bool>(12, true), false, active,
       10, 1},
  };
  for (const Case& c : cases) {
    // A std::vector<bool> packs its bits and cannot be viewed as a span of bool, so the flags are
    // copied into plain arrays. Sixteen places are enough for the largest case of twelve; a longer
    // case needs larger arrays.
    bool in[16] = {}, act[16] = {};
    for (size_t i = 0; i < c.inuse.size(); ++i) {
      in[i] = c.inuse[i];
      act[i] = c.logging[i];
    }
    control->UpdateLogGroupStatus(c.count, std::span<const bool>(in, c.inuse.size()),
                                 std::span<const bool>(act, c.logging.size()), c.disabled);
    EXPECT_EQ(panels.PanelText("ACT"), c.act) << c.name;
    size_t groups = 0;
    for (const auto& [key, panel] : panels.panels) groups += key.starts_with("GRP") ? 1 : 0;
    EXPECT_EQ(groups, c.panels) << c.name;
    // Indexing the map would create a missing GRP0, so the icon is read only where a panel is
    // expected.
    if (c.first_icon >= 0) {
      EXPECT_EQ(panels.panels["GRP0"].icon, c.first_icon) << c.name;
    }
  }
  EXPECT_EQ(panels.panels["ACT"].tip, DocumentText(1328));
  // If this text were empty, the comparisons above would check little more than the state digit.
  EXPECT_FALSE(DocumentText(1326).empty());
  // The same text again is not redrawn.
  const int redraws = panels.redraws;
  // One logging group gives the same ACT text as the twelve before it, so the redraw count must
  // stay as it is.
  bool in[1] = {true}, act[1] = {true};
  control->UpdateLogGroupStatus(1, in, act, false);
  EXPECT_EQ(panels.redraws, redraws);
}

// Loggers are told of the status even by a control with neither window nor server, and even when
// there are no groups.
TEST_F(LoggingControlTest, LoggersGetTheGroupStatusToo) {
  auto logger = AddLogger("L1");
  LoggingControl quiet(*document, clock);  // no main window
  quiet.UpdateLogGroupStatus(0, {}, {}, false);
  EXPECT_EQ(logger->log_status_updates, 1);
}

// The logger stays active throughout, so only the time limit can end the wait. Stopping also ends
// the manual log and, once the wait is given up, VantrelIsLogging reports false.
TEST_F(LoggingControlTest, StopLoggingGivesUpAfterTenSecondsOnTheMovedClock) {
  auto logger = AddLogger("L1");
  logger->connected = true;
  logger->log_active = true;
  bool waiting_seen = false;
  LoggingWindow window;
  // The wait calls this on each pass, and it is what moves the clock; without the step the limit
  // would never be reached. At 250 ms a pass, 40 passes make up the ten seconds. The waiting flag
  // is sampled here because it is set only during the stop.
  window.pump = [&] {
    waiting_seen |= control->WaitingForLoggers();
    clock.AdvanceMillis(250);
  };
  control->SetWindow(window);
  EXPECT_TRUE(control->VantrelIsLogging());
  document->SetManualLogActive(true);
  const uint64_t start = clock.MonotonicMillis();
  control->VantrelStopLogging();
  EXPECT_GE(clock.MonotonicMillis() - start, 10000u);
  // The margin of 500 ms allows two more passes of 250 ms.
  EXPECT_LT(clock.MonotonicMillis() - start, 10500u);
  EXPECT_EQ(logger->calls, (std::vector<std::string>{"StopDatalog", "AllowDatalogRetrieval"}));
  EXPECT_TRUE(waiting_seen);
  EXPECT_FALSE(control->WaitingForLoggers());
  EXPECT_FALSE(document->ManualLogActive());
  EXPECT_FALSE(control->VantrelIsLogging());
}

// The wait lasts until the logger neither logs nor holds data. Logging ends on pass 3 and the data
// is gone on pass 6, so exactly six passes are expected, 600 ms and far below the limit.
TEST_F(LoggingControlTest, StopLoggingEndsWhenTheLoggersFinish) {
  auto logger = AddLogger("L1");
  logger->connected = true;
  logger->log_active = true;
  logger->has_data = true;
  int passes = 0;
  LoggingWindow window;
  window.pump = [&] {
    clock.AdvanceMillis(100);
    if (++passes == 3) logger->log_active = false;
    if (passes == 6) logger->has_data = false;
  };
  control->SetWindow(window);
  control->VantrelStopLogging();
  EXPECT_EQ(passes, 6);
  // Finished: the loggers are asked about again.
  logger->log_active = true;
  EXPECT_TRUE(control->VantrelIsLogging());
}

// The server's channel list is filtered by whether the owning device measures the channel: by scan
// interval for loggers and the bus, by the device's own list for the others. The order of the
// server's list is kept.
TEST_F(LoggingControlTest, TemporaryGroupHoldsOnlyMeasuringChannels) {
  auto logger = AddLogger("L1");
  const ChannelPtr measuring = logger->Slots(1)->channels(2);
  measuring->PutScanInterval(500);
  logger->Slots(1)->channels(1)->PutScanInterval(0);
  auto bus = std::make_shared<FakeBusNetwork>();
  bus->list.channels = {Channel(0x21000001, 0, 3, 1, "bus1")};
  bus->interval = 100;
  document->SetNodrexs(0, bus);
  // The first channel has interval 0 and the last belongs to no device set up here, so both drop
  // out and two remain.
  logs.channels = {logger->Slots(1)->channels(1)->id(), measuring->id(), 0x21000001, 0x2F000001};
  ASSERT_EQ(S_OK, control->CreateTemporaryLogGroup("*TEMP*", true));
  ASSERT_EQ(logs.rules.size(), 1u);
  EXPECT_EQ(logs.rules[0].type, 134);
  EXPECT_EQ(logs.rules[0].name, "*TEMP*");
  ASSERT_EQ(logs.groups.size(), 1u);
  EXPECT_EQ(logs.groups[0].channels, (std::vector<int32_t>{measuring->id(), 0x21000001}));

  // Gantner modules and e.gates take only their channels that measure.
  auto gantner = std::make_shared<FakeGantner>();
  gantner->list.channels = {Channel(0x25000001, 0, 0, 0, "ism1"), Channel(0x25000002, 0, 0, 1, "ism2")};
  gantner->list.measuring = {0x25000002};
  document->SetGantners(0, gantner);
  auto egate = std::make_shared<FakeEGate>();
  egate->list.channels = {Channel(0x26000001, 0, 0, 0, "eg1"), Channel(0x26000002, 0, 0, 1, "eg2")};
  egate->list.measuring = {0x26000001};
  document->SetEGates(0, egate);
  logs.channels = {0x25000001, 0x25000002, 0x26000001, 0x26000002};
  ASSERT_EQ(S_OK, control->CreateTemporaryLogGroup("*TEMP*", false));
  ASSERT_EQ(logs.groups.size(), 2u);
  EXPECT_EQ(logs.groups[1].channels, (std::vector<int32_t>{0x25000002, 0x26000001}));
  // The module channels are offered again but no longer measure, so that the last call finds
  // nothing from any of the devices.
  gantner->list.measuring.clear();
  egate->list.measuring.clear();
  logs.channels = {logger->Slots(1)->channels(1)->id(), measuring->id(), 0x21000001, 0x2F000001,
                   0x25000001, 0x26000001};

  // Nothing measures: neither rule nor group.
  measuring->PutScanInterval(0);
  bus->interval = 0;
  // S_FALSE tells the caller that nothing was created, and the counts stay at the two from the
  // earlier calls.
  EXPECT_EQ(S_FALSE, control->CreateTemporaryLogGroup("*TEMP*", false));
  EXPECT_EQ(logs.rules.size(), 2u);
  EXPECT_EQ(logs.groups.size(), 2u);
}

// The file holds one finished period, from 1 to 2, and an open start at 3. The flags count
// finished periods, so one flag is enough, and the open start line survives the removal.
TEST_F(LoggingControlTest, RemovingPeriodsIsRefusedWhileAManualLogRuns) {
  control->StoreLogStartMarker(-1, 10'000);
  control->StoreLogStopMarker(-1, 20'000, "one");
  control->StoreLogStartMarker(-1, 30'000);
  const std::string before = ManualLog();
  document->SetManualLogActive(true);
  std::string error;
  EXPECT_FALSE(control->RemoveManualLogRanges({true}, &error));
  EXPECT_EQ(ManualLog(), before);
  document->SetManualLogActive(false);
  ASSERT_TRUE(control->RemoveManualLogRanges({true}, &error)) << error;
  EXPECT_EQ(ManualLog(), "1 -1 3 Start\r\n");
}

// Answers the rules dialog with a flag owned by the test. It holds a pointer because the document
// creates the object through its factory, while the test changes the answer later; the flag must
// outlive it.
class ChangingRules final : public LogRulesComponent {
 public:
  explicit ChangingRules(bool* changed) : changed_(changed) {}
  bool ShowConfiguration() override { return *changed_; }
  HRESULT LoadSettings(const PropertyBag&) override { return S_OK; }
  HRESULT StoreSettings(PropertyBag*) const override { return S_OK; }

 private:
  bool* changed_;
};

// Counts the requests to refresh the log group status and answers the other calls with plain
// success or nothing.
class UpdateCountingHost final : public DocumentHost {
 public:
  void RefreshContents() override {}
  void UpdateLoggingButtons() override {}
  void UpdateLogGroupStatus() override { ++updates; }
  void SetDocumentTitle(const std::string&) override {}
  void CloseForm(const std::string&) override {}
  HRESULT LoadViewRecord(const std::string&, ViewOpening, const PropertyBag&) override {
    return S_OK;
  }
  bool StoreViewRecords(std::vector<PropertyBag>*) override { return true; }
  int16_t ShowMessage(const std::string&, const std::string&, MessageKind) override { return 0; }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>&) override {}
  int updates = 0;
};

// Closing the dialog without a change must touch neither the server nor the document's changed
// flag. After a change the manual state is sent to the server again, the group status is refreshed
// once and the document is marked as changed.
TEST(LogRuleDialog, ChangedRulesReapplyTheManualStateAndMarkTheDocument) {
  bool changed = false;
  DocumentServices services;
  services.new_log_rules = [&] { return std::make_unique<ChangingRules>(&changed); };
  clsSettings doc(services);
  UpdateCountingHost window;
  doc.SetHost(&window);
  FakeLoggingServer server;
  server.rules.resize(1);
  ManualClock clock;
  LoggingControl control(doc, clock);
  control.SetServer(&server);
  // Cleared after the setup, so that what is checked below comes from the dialog.
  doc.bDocumentChanged = false;
  ASSERT_EQ(S_OK, control.ShowLogruleConfiguration());
  EXPECT_TRUE(server.activations.empty());
  EXPECT_FALSE(doc.bDocumentChanged);

  changed = true;
  // The manual log is on before the dialog runs, so the value sent to the rules is true.
  doc.SetManualLogActiveQuietly(true);
  ASSERT_EQ(S_OK, control.ShowLogruleConfiguration());
  EXPECT_EQ(server.activations, std::vector<bool>{true});
  EXPECT_EQ(window.updates, 1);
  EXPECT_TRUE(doc.bDocumentChanged);
}

}  // namespace
}  // namespace mv::testing
