/*
 * Runs the main window's logic against fakes for the document, the server hub, the prompter and
 * the window surface. A load connects to the server, opens the views, reads the document and sets
 * the title; a close first passes the questions about running loggers and unsaved changes.
 * Refreshes are only requested by the callers and carried out by Tick, which also does slower work
 * on every fifth call. The tests queue the user's answers beforehand and then look at what the
 * fakes recorded.
 */
#include "app/shell/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>

#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Holds the fakes and builds the form on first use, so a test can change the start state or the
// edition before the form reads them.
class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() : settings_(home_) {}
  ~MainFormTest() override {
    // Ends the form while everything it points to still exists.
    form_.reset();
  }

  // After form_.reset() the next call builds and loads a fresh form over the same fakes.
  MainForm& Form() {
    if (form_ == nullptr) {
      form_ = std::make_unique<MainForm>(MainFormServices{
          &state_, &document_, &prompter_, &settings_, &hub_, &surface_,
          [this](const std::string& type) {
            // The form keeps the address of the new view, and a std::list does not move its
            // elements as it grows. form_ is used here too, so it must be assigned before a view
            // can be created; that is why Load runs as a separate step.
            views_.emplace_back(type, &form_->views(), &journal_);
            return ViewCreation{&views_.back(), false};
          },
          [this] { ++keep_awake_; }, nullptr, [this] { return waiting_; }});
      form_->Load();
    }
    return *form_;
  }

  // Opens `path` as the user would from the recent-file list.
  void Open(const std::string& path = "/data/p/name.tvs") {
    // A failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_TRUE(Form().LoadFile(path, true));
    ASSERT_TRUE(Form().document_open());
  }

  // Terminated views stay in views_, so they are skipped; after a reopen this finds the view of
  // the current document.
  FakeView& View(const std::string& type) {
    for (FakeView& view : views_) {
      if (view.TypeName() == type && !view.terminated) return view;
    }
    throw std::runtime_error("no view " + type);
  }

  // The order matters: home_ takes its path from the directory, and settings_ is constructed from
  // home_.
  ScopedTempDir home_dir_{"mf"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  FakeSurface surface_;
  std::list<FakeView> views_;
  std::vector<std::string> journal_;
  int keep_awake_ = 0;
  // Returned to the form by its last service, as the answer to whether the loggers are still being
  // waited for.
  bool waiting_ = false;
  std::unique_ptr<MainForm> form_;
};

TEST_F(MainFormTest, LoadingAFileOpensViewsConnectsAndTitlesTheWindow) {
  EXPECT_EQ("Tessavo 7400", Form().caption());
  Open("/data/p/name.tvs");
  EXPECT_EQ("Tessavo 7400 - name.tvs", surface_.caption);
  EXPECT_EQ("/data/p/name.tvs", Form().document_file());
  EXPECT_TRUE(surface_.menus_open);
  EXPECT_TRUE(hub_.connected);
  EXPECT_EQ(std::vector<std::string>{"/data/p/name.tvs"}, document_.loads);
  EXPECT_TRUE(document_.last_load_asked);
  // The first two views come with the configuration and change nothing.
  ASSERT_EQ(2u, Form().views().views().size());
  EXPECT_EQ(kDeviceTreeView, Form().views().views()[0]->TypeName());
  EXPECT_EQ(kChannelTableView, Form().views().views()[1]->TypeName());
  EXPECT_FALSE(document_.changed);
  EXPECT_EQ("/data/p/name.tvs", Form().recent_files().Entry(1));
}

TEST_F(MainFormTest, TitleShowsTheFileNameWithoutDriveOrFolders) {
  // Backslashes and slashes both end a folder, a bare name stays as it is, and an empty path
  // leaves the product name alone.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\data\\p\\name.tvs", "Tessavo 7400 - name.tvs"},
      {"/home/u/a b.tvs", "Tessavo 7400 - a b.tvs"},
      {"name.tvs", "Tessavo 7400 - name.tvs"},
      {"", "Tessavo 7400"},
  };
  for (const auto& [path, caption] : cases) {
    Form().SetDocumentTitle(path);
    EXPECT_EQ(caption, surface_.caption) << path;
  }
}

TEST_F(MainFormTest, QlmEditionKeepsItsSettingsUnderItsOwnName) {
  // Must come before Open, whose first call of Form() builds and loads the form.
  state_.edition = EditionValues(kQlmEdition);
  state_.language.lang_offset = 2000;  // the product name reads the same in German
  Open("/data/p/name.qdp");
  EXPECT_EQ("QLM-DAQ - name.qdp", surface_.caption);
  // The edition's name is also the key for the recent-file list, so the two products do not share
  // their entries.
  EXPECT_EQ("/data/p/name.qdp", settings_.GetSetting("QLM-DAQ", "MRUList", "RecentFile1"));
}

TEST_F(MainFormTest, SpecialFileTexts) {
  EXPECT_FALSE(Form().LoadFile("", true));
  EXPECT_TRUE(prompter_.dialogs.empty());

  // "~~~" and a folder: the Open dialog with the folder preset, cancelled.
  EXPECT_FALSE(Form().LoadFile("~~~/data/projects", true));
  ASSERT_EQ(1u, prompter_.dialogs.size());
  EXPECT_TRUE(prompter_.dialogs[0].open);
  EXPECT_EQ("/data/projects", prompter_.dialogs[0].initial_path);

  // "@@@": New, true even though its file-name dialog is cancelled, and the
  // new configuration is given up.
  EXPECT_TRUE(Form().LoadFile("@@@", true));
  ASSERT_EQ(2u, prompter_.dialogs.size());
  EXPECT_FALSE(prompter_.dialogs[1].open);
  EXPECT_FALSE(Form().document_open());

  // Two tildes are a file name.
  EXPECT_TRUE(Form().LoadFile("~~", true));
  EXPECT_EQ(std::vector<std::string>{"~~"}, document_.loads);
}

TEST_F(MainFormTest, NewAsksForTheFileNameAndStoresThere) {
  prompter_.files = {"/data/new.tvs"};
  Form().FileNew();
  EXPECT_TRUE(Form().document_open());
  // The chosen name is stored to at once, so the new configuration exists as a file before the
  // user changes anything.
  EXPECT_EQ(std::vector<std::string>{"/data/new.tvs"}, document_.stores);
  EXPECT_EQ("Tessavo 7400 - new.tvs", surface_.caption);
  EXPECT_EQ("/data/new.tvs", Form().recent_files().Entry(1));
}

TEST_F(MainFormTest, FailedLoadClosesTheHalfPreparedDocument) {
  document_.load_ok = false;
  EXPECT_FALSE(Form().LoadFile("/data/bad.tvs", false));
  EXPECT_FALSE(Form().document_open());
  EXPECT_FALSE(hub_.connected);
  EXPECT_TRUE(Form().views().views().empty());
  EXPECT_EQ("Tessavo 7400", surface_.caption);
  // A file that could not be read does not get into the recent-file list.
  EXPECT_TRUE(Form().recent_files().Entry(1).empty());
}

// The document names the file in the title as it starts to read it and may
// have changed itself before the load fails; what stays is an empty,
// untitled document, and nothing is asked about the failed one.
TEST_F(MainFormTest, FailedLoadLeavesTheTitleOfAnEmptyDocument) {
  document_.load_ok = false;
  document_.while_loading = [this](const std::string& path) {
    Form().SetDocumentTitle(path);
    document_.changed = true;
  };
  // Queued although no question is expected: if one were asked, this Cancel would keep the
  // document open and the checks below would fail.
  prompter_.answers = {Answer::kCancel};
  EXPECT_FALSE(Form().LoadFile("/data/bad.tvs", true));
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_FALSE(Form().document_open());
  EXPECT_EQ("Tessavo 7400", surface_.caption);
  EXPECT_EQ("", Form().document_file());

  // A close refused after the failed load still leaves no file to save to.
  document_.while_loading = [this](const std::string& path) {
    Form().SetDocumentTitle(path);
    // An open property window makes the form refuse the close that follows the failed load.
    document_.property_window_open = true;  // opened while the load ran
  };
  EXPECT_FALSE(Form().LoadFile("/data/bad.tvs", true));
  EXPECT_EQ("Tessavo 7400", surface_.caption);
  EXPECT_EQ("", Form().document_file());
  prompter_.files = {};  // Save asks for a name rather than overwriting bad.tvs
  EXPECT_FALSE(Form().SaveDocument());
  EXPECT_TRUE(document_.stores.empty());
}

TEST_F(MainFormTest, ServerUnreachableIsReportedAndNoDocumentOpens) {
  hub_.connect_ok = false;
  prompter_.answers = {Answer::kOk};
  EXPECT_FALSE(Form().LoadFile("/data/a.tvs", true));
  ASSERT_EQ(1u, prompter_.asked.size());
  // Position 0 means that the message begins with this text; what follows it is left open.
  EXPECT_EQ(0u, prompter_.asked[0].text.find("Error on DataShare (frmMain): "));
  EXPECT_FALSE(Form().document_open());
  EXPECT_TRUE(Form().views().views().empty());
  // The connection comes before the reading, so without a server the document is never asked to
  // load.
  EXPECT_TRUE(document_.loads.empty());
}

// The close of a changed document, answer by answer.
TEST_F(MainFormTest, CloseQuestions) {
  // One answer and its outcome. stays_open also stands for the changed flag and the connection,
  // which must survive or end together with the document.
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool store_ok;
    bool stays_open;
    size_t stores;
  };
  const Case cases[] = {
      {"no", {Answer::kNo}, true, false, 0},
      {"cancel", {Answer::kCancel}, true, true, 0},
      {"yes, saved", {Answer::kYes}, true, false, 1},
      // A save that failed keeps the document and its changes.
      {"yes, save failed", {Answer::kYes}, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form goes first because it holds pointers to the views cleared next. The fakes are then
    // reset by assignment, so the addresses handed to the next form stay good.
    form_.reset();
    views_.clear();
    document_ = FakeDocument();
    prompter_ = ScriptedPrompter();
    Open("/data/a.tvs");
    // Set after Open, since a fresh load leaves the document unchanged.
    document_.changed = true;
    document_.store_ok = c.store_ok;
    prompter_.answers.assign(c.answers.begin(), c.answers.end());
    Form().CloseDocument();
    ASSERT_EQ(1u, prompter_.asked.size());
    EXPECT_EQ("Save changes to current configuration?", prompter_.asked[0].text);
    EXPECT_EQ(c.stays_open, Form().document_open());
    EXPECT_EQ(c.stays_open, document_.changed);
    EXPECT_EQ(c.stores, document_.stores.size());
    EXPECT_EQ(c.stays_open, hub_.connected);
  }
}

TEST_F(MainFormTest, CloseWithoutChangesOrWithAutoCloseAsksNothing) {
  Open();
  Form().CloseDocument();
  EXPECT_FALSE(Form().document_open());

  Open();
  document_.changed = true;
  // Auto-close gives up the changes: the document closes with no question and no store.
  Form().set_auto_close_allowed(true);
  Form().CloseDocument();
  EXPECT_FALSE(Form().document_open());
  EXPECT_TRUE(document_.stores.empty());
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(MainFormTest, AutomationStartAnswersWithoutAsking) {
  // Set before the first Form() call, so the form starts as one run by another program.
  state_.start.embedded = true;
  Open();
  document_.changed = true;
  document_.logging = true;
  Form().CloseDocument();
  EXPECT_FALSE(Form().document_open());
  EXPECT_EQ(1, document_.stopped);   // the loggers stop
  EXPECT_TRUE(document_.stores.empty());  // nothing is saved
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(MainFormTest, CancelOnStopLoggingKeepsTheDocumentAndAsksNoMore) {
  Open();
  document_.changed = true;
  document_.logging = true;
  // One Cancel must settle it. The question about saving would come next, and the count of 1 below
  // shows that it is not reached.
  prompter_.answers = {Answer::kCancel};
  Form().CloseDocument();
  EXPECT_TRUE(Form().document_open());
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("Korvin/Vantrel still logging", prompter_.asked[0].title);
  EXPECT_TRUE(document_.changed);
  // The sum is zero only if the loggers were neither stopped nor left running on purpose.
  EXPECT_EQ(0, document_.stopped + document_.ignored);
}

TEST_F(MainFormTest, OpenPropertyWindowRefusesTheCloseSilently) {
  Open();
  document_.property_window_open = true;
  Form().CloseDocument();
  EXPECT_TRUE(Form().document_open());
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(MainFormTest, NothingOpensOrClosesWhileTheLoggersAreWaitedFor) {
  Open("/data/p/first.tvs");
  waiting_ = true;
  // A file is ready for the dialog, so if one were shown it would succeed and the second file
  // would turn up in the loads.
  prompter_.files = {"/data/p/second.tvs"};
  Form().CloseDocument();
  EXPECT_FALSE(Form().ShowOpenDialog(""));
  EXPECT_FALSE(Form().LoadFile("/data/p/second.tvs", false));
  Form().FileNew();
  EXPECT_TRUE(Form().document_open());
  EXPECT_EQ(std::vector<std::string>{"/data/p/first.tvs"}, document_.loads);
  EXPECT_TRUE(prompter_.dialogs.empty());
  EXPECT_TRUE(prompter_.asked.empty());

  // The same close passes once the waiting is over, so it was the waiting alone that held it back.
  waiting_ = false;
  Form().CloseDocument();
  EXPECT_FALSE(Form().document_open());
}

TEST_F(MainFormTest, SaveWritesALoadedFileWithoutDialogAndAsksForANewOnesName) {
  Open("/data/a.tvs");
  // Opening the second file closes the first without a question because nothing was changed. The
  // list then has the newest file at entry 1 and the older one at entry 2.
  Open("/data/b.tvs");
  EXPECT_TRUE(Form().SaveDocument());
  EXPECT_EQ(std::vector<std::string>{"/data/b.tvs"}, document_.stores);
  EXPECT_TRUE(prompter_.dialogs.empty());
  EXPECT_EQ("/data/b.tvs", Form().recent_files().Entry(1));
  EXPECT_EQ("/data/a.tvs", Form().recent_files().Entry(2));

  // A configuration never saved: Save is Save As.
  prompter_.files = {"/data/c.tvs"};
  Form().FileNew();
  ASSERT_TRUE(Form().document_open());
  document_.stores.clear();
  prompter_.files = {"/data/d.tvs"};
  // FileNew has already stored to c.tvs, so the name is taken away here to get a document without
  // a file; Save then has to ask and gets d.tvs.
  Form().SetDocumentTitle("");
  EXPECT_TRUE(Form().SaveDocument());
  EXPECT_EQ(std::vector<std::string>{"/data/d.tvs"}, document_.stores);

  // A store that fails is reported as failed and lists nothing.
  document_.store_ok = false;
  prompter_.files = {"/data/e.tvs"};
  EXPECT_FALSE(Form().ShowSaveAsDialog());
  EXPECT_NE("/data/e.tvs", Form().recent_files().Entry(1));
}

TEST_F(MainFormTest, SaveAsWithoutAViewDoesNothing) {
  EXPECT_FALSE(Form().ShowSaveAsDialog());
  EXPECT_TRUE(prompter_.dialogs.empty());
}

TEST_F(MainFormTest, ClosingTheLastViewClosesTheDocument) {
  Open();
  View(kChannelTableView).Terminate();
  EXPECT_TRUE(Form().document_open());
  View(kDeviceTreeView).Terminate();
  EXPECT_FALSE(Form().document_open());
  EXPECT_FALSE(hub_.connected);
}

TEST_F(MainFormTest, RefusedCloseOfTheLastViewKeepsADeviceTree) {
  Open();
  document_.changed = true;
  // One view is left, so this close asks nothing and the Cancel queued below is still there for
  // the last view.
  View(kChannelTableView).Terminate();
  prompter_.answers = {Answer::kCancel};
  View(kDeviceTreeView).Terminate();
  EXPECT_TRUE(Form().document_open());
  // The close was refused, and a document without a view could no longer be reached, so the form
  // ends up with one device tree.
  ASSERT_EQ(1u, Form().views().views().size());
  EXPECT_EQ(kDeviceTreeView, Form().views().views()[0]->TypeName());
}

TEST_F(MainFormTest, ClosingTheWindowEndsTheManualLogAndLeavesTheServer) {
  Open();
  document_.log_start_marked = true;
  EXPECT_TRUE(Form().QueryUnload());
  // The manual log is ended while the window is still asking whether it may close. The same count
  // after Unload shows that it is not stopped a second time.
  EXPECT_EQ(1, document_.manual_stops);
  WindowPlacement placement;
  placement.left = 1500;
  Form().Unload(placement);
  EXPECT_EQ(1, document_.manual_stops);
  EXPECT_FALSE(hub_.connected);
  EXPECT_EQ(1, hub_.disconnects);
  // The position is written as text under the product name when the window unloads.
  EXPECT_EQ("1500", settings_.GetSetting("Tessavo 7400", "Settings", "MainLeft"));
}

TEST_F(MainFormTest, CancelWhenClosingTheWindowKeepsEverything) {
  Open();
  document_.changed = true;
  prompter_.answers = {Answer::kCancel};
  // False tells the window to stay; the changes and the connection are left as they were.
  EXPECT_FALSE(Form().QueryUnload());
  EXPECT_TRUE(document_.changed);
  EXPECT_TRUE(hub_.connected);
}

TEST_F(MainFormTest, TenRefreshRequestsInOneTickRefreshEachViewOnce) {
  Open();
  // Drops what the opening itself recorded, so that just the requests below are counted.
  journal_.clear();
  surface_.calls.clear();
  for (int i = 0; i < 10; ++i) Form().RefreshContents();
  Form().RefreshConnection();
  Form().Tick();
  // Ten requests collapse into one pass, with the connection before the contents. The second Tick
  // further down finds no request left and does nothing.
  EXPECT_EQ((std::vector<std::string>{"frmOverview.RefreshConnection",
                                      "frmOverview.RefreshContents",
                                      "frmChannelView.RefreshContents"}),
            journal_);
  EXPECT_EQ(std::vector<std::string>{"UpdateLoggingButtons"}, surface_.calls);
  journal_.clear();
  Form().Tick();
  EXPECT_TRUE(journal_.empty());
}

TEST_F(MainFormTest, EveryFifthTickRenewsKeepAwakeAndAsksForBufferedDataOnce) {
  Open();
  document_.buffer_waiting = true;
  // While the question is open the timer goes on ticking: no second copy.
  prompter_.while_asking = [this] {
    for (int i = 0; i < 10; ++i) Form().Tick();
  };
  prompter_.answers = {Answer::kNo};
  for (int i = 0; i < 4; ++i) Form().Tick();
  EXPECT_EQ(0, keep_awake_);
  Form().Tick();
  EXPECT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ(std::vector<bool>{false}, document_.acknowledgements);
  // 15 ticks in all, 5 outside and 10 inside the question, make 15 / 5 = 3 renewals.
  EXPECT_EQ(3, keep_awake_);  // the fifth tick, and two more while asking
}

// The server dying mid-session is noted once in the status log (from then on
// nothing is archived), and a connection made again later notes it is back.
TEST_F(MainFormTest, ALostServerIsNotedOnceAndItsReturnOnTheNextConnection) {
  Open();
  for (int i = 0; i < 5; ++i) Form().Tick();
  EXPECT_TRUE(document_.log.empty());
  hub_.gone = true;
  // 15 ticks give three checks of the lost server but one line in the log.
  for (int i = 0; i < 15; ++i) Form().Tick();
  EXPECT_EQ(std::vector<std::string>{"The connection to the data-sharing server was lost"},
            document_.log);
  // Opening another file makes a new connection, and the next fifth tick notes the return below
  // the earlier line.
  Open("/data/p/other.tvs");
  for (int i = 0; i < 5; ++i) Form().Tick();
  EXPECT_EQ((std::vector<std::string>{"The connection to the data-sharing server was lost",
                                      "The connection to the data-sharing server is back"}),
            document_.log);
}

TEST_F(MainFormTest, ActivityPanelBlinksOnlyWhileArchiving) {
  // The panel text decides: "2" lets the blink state flip on every fifth tick, on after 5 and off
  // after 10, which makes two redraws. With "1" it stays off.
  surface_.activity = "2";
  for (int i = 0; i < 5; ++i) Form().Tick();
  EXPECT_TRUE(Form().activity_blink());
  for (int i = 0; i < 5; ++i) Form().Tick();
  EXPECT_FALSE(Form().activity_blink());
  EXPECT_EQ(2, std::count(surface_.calls.begin(), surface_.calls.end(), "RedrawActivityPanel"));
  surface_.activity = "1";
  for (int i = 0; i < 5; ++i) Form().Tick();
  EXPECT_FALSE(Form().activity_blink());
}

TEST_F(MainFormTest, LogGroupPassRemovesALoneTemporaryGroupWhenNothingRuns) {
  hub_.group_names = {"*TEMP*"};
  hub_.group_in_use = {true};
  hub_.group_active = {false};
  Open();
  // Opening the file runs the pass by itself: group 0 is in use but not active, so it is removed.
  EXPECT_EQ(std::vector<int16_t>{0}, hub_.removed);
  ASSERT_EQ(1u, document_.group_status.size());
  // The status still counts one group, now marked as not in use, so the document sees the state
  // after the removal.
  EXPECT_EQ(1, document_.group_status[0].count);
  EXPECT_EQ(std::vector<bool>{false}, document_.group_status[0].in_use);
  EXPECT_EQ(std::vector<std::string>{"UpdateLoggingButtons"}, surface_.calls);

  // A running group keeps the manual-log state and every group.
  hub_.group_names = {"*TEMP*"};
  hub_.group_in_use = {true};
  hub_.group_active = {true};
  hub_.archiving_disabled = true;
  document_.manual_log_active = true;
  surface_.calls.clear();
  Form().UpdateLogGroupStatus();
  EXPECT_TRUE(document_.manual_log_active);
  // Still the one removal from the first pass: an active group is left alone even under the
  // temporary name.
  EXPECT_EQ(1u, hub_.removed.size());
  EXPECT_TRUE(surface_.calls.empty());
  EXPECT_TRUE(document_.group_status.back().disabled);

  // Nothing runs: the manual log counts as ended.
  hub_.group_active = {false};
  // An ordinary name this time, so the idle group stays although nothing runs; the removal applies
  // to the temporary one.
  hub_.group_names = {"Group A"};
  Form().UpdateLogGroupStatus();
  EXPECT_FALSE(document_.manual_log_active);
  EXPECT_EQ(1u, hub_.removed.size());
}

}  // namespace
}  // namespace mv
