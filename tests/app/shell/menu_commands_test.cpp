// The main window's menu commands: forwarding to the active view, the
// language switch, export, check marks and the status-bar panels.
#include "app/shell/menu_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <map>
#include <stdexcept>

#include "app/shell/menu_tree.h"
#include "common/language.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// A view with a few commands, an indexed one, a failing one and states.
class CommandView : public FakeView {
 public:
  using FakeView::FakeView;
  // Three outcomes for the caller: the export command throws, a member not listed in members gives
  // false as if the view lacked it, and a listed one is recorded and gives true.
  bool HandleMenuCommand(std::string_view member) override {
    if (member == "mnuGfxExportVisible_Click") throw std::runtime_error("disk full");
    if (members.count(std::string(member)) == 0) return false;
    got.push_back(std::string(member));
    return true;
  }
  // The index arrives apart from the name, so one member serves a whole row of numbered items.
  bool HandleIndexedMenuCommand(std::string_view member, int16_t index) override {
    if (member != "mnuCVActCol_Click") return false;
    got.push_back(std::string(member) + " " + std::to_string(index));
    return true;
  }
  // An empty result means the view has no opinion and the menu item must be left as it is, which
  // differs from a state of false.
  std::optional<bool> MenuState(std::string_view member) override {
    auto found = states.find(std::string(member));
    if (found == states.end()) return std::nullopt;
    return found->second;
  }
  std::set<std::string> members;
  std::map<std::string, bool> states;
  std::vector<std::string> got;
};

class FakeMenuDocument : public MenuDocument {
 public:
  bool ExportAsText(const std::string& path, std::string*) override {
    calls.push_back("ExportAsText " + path);
    return true;
  }
  void ShowLogruleConfiguration() override { calls.push_back("ShowLogruleConfiguration"); }
  void ShowExtractionDialog() override { calls.push_back("ShowExtractionDialog"); }
  void ShowCleanArchDialog() override { calls.push_back("ShowCleanArchDialog"); }
  void ManualLogNameDialog() override { calls.push_back("ManualLogNameDialog"); }
  std::string StatusLogPath() const override { return "/p/A_Archive/status.log"; }
  void StartManualLog(const std::string&, bool loadstep) override {
    calls.push_back(loadstep ? "Loadstep" : "StartManualLog");
  }
  void StopManualLog() override { calls.push_back("StopManualLog"); }
  std::vector<std::string> calls;
};

// Keeps the last state set per item. An item that was not touched has no entry, which lets a test
// tell untouched from switched off.
class FakeMenuSurface : public MenuSurface {
 public:
  void SetItemChecked(const std::string& item, bool on) override { checked[item] = on; }
  void SetItemEnabled(const std::string& item, bool on) override { enabled[item] = on; }
  void CopyPictureOfView(DocumentView* view) override { pictures.push_back(view->TypeName()); }
  void OpenEventViewer(const std::string& path) override { viewer.push_back(path); }
  std::map<std::string, bool> checked, enabled;
  std::vector<std::string> pictures, viewer;
};

// Builds the main window and its commands on the first Commands() call rather than in the
// constructor, so a test can first change what they start from, as the automation test does with
// state_.
class MenuCommandsTest : public ::testing::Test {
 protected:
  MenuCommandsTest() : settings_(home_), registry_(home_) {}
  // commands_ holds a bare pointer to the form, so it goes first; both go while the fakes and
  // views they refer to are still alive.
  ~MenuCommandsTest() override {
    commands_.reset();
    form_.reset();
  }

  MenuCommands& Commands() {
    if (commands_ == nullptr) {
      form_ = std::make_unique<MainForm>(MainFormServices{
          .state = &state_,
          .document = &document_,
          .prompter = &prompter_,
          .settings = &settings_,
          .hub = &hub_,
          .surface = &surface_,
          .create_view =
              [this](const std::string& type) {
                // A list keeps earlier views at their address when another is added, so the
                // references Activate returned stay valid.
                views_.emplace_back(type, &form_->views(), &journal_);
                return ViewCreation{&views_.back(), false};
              },
          .keep_awake = [] {},
          .connection_changed = {},
          .waiting_for_loggers = {}});
      // The view factory uses form_, so loading waits until the pointer is assigned.
      form_->Load();
      commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
          form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_,
          &menu_surface_, [this](int32_t id, int32_t offset) { switched_ = {id, offset}; }});
    }
    return *commands_;
  }
  // A view of `type`, made active.
  CommandView& Activate(const std::string& type) {
    Commands();
    DocumentView* view = form_->CreateNewForm(type);
    form_->views().SetActive(view);
    // The cast holds because the factory above creates nothing but CommandView objects.
    return static_cast<CommandView&>(*view);
  }

  ScopedTempDir home_dir_{"mc"};
  // Declared ahead of settings_ and registry_, whose constructors take it.
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  Registry registry_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  FakeSurface surface_;
  FakeMenuDocument menu_document_;
  FakeMenuSurface menu_surface_;
  std::list<CommandView> views_;
  std::vector<std::string> journal_;
  std::pair<int32_t, int32_t> switched_{0, -1};
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
};

// An item's member is its name plus _Click, with exceptions: Nodrex and the Q of QTrips drop out,
// and a trailing index goes, so mnuCVActCol7 gives mnuCVActCol_Click while the 4 inside
// mnuCardTX4V stays. An empty result marks an item that is not forwarded to the view.
TEST(MenuTreeTest, ForwardedMemberNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"mnuGfxZoomIn", "mnuGfxZoomIn_Click"},
      {"mnuChannels", "mnuChannels_Click"},
      {"mnuNodrexPeakValueStart", "mnuPeakValueStart_Click"},
      {"mnuNodrexPeakValueStop", "mnuPeakValueStop_Click"},
      {"mnuQTripsSettings", "mnuTripsSettings_Click"},
      {"mnuCVActCol7", "mnuCVActCol_Click"},
      {"mnuCardTX4V", "mnuCardTX4V_Click"},
      {"mnuEditCut", "mnuEditCut_Click"},
      {"mnuDevice", ""},  // its opening asks the state queries instead
      {"mnuPopupCards", ""},
      {"mnuFileNew", ""},
      {"mnuViewDevices", ""},
      {"mnuGfxBar0", ""},
  };
  for (const auto& [item, member] : cases) EXPECT_EQ(member, ForwardedMember(item)) << item;
  // Every item of a menu bar entry has a name and, unless it is a
  // separator or literal, a caption id.
  for (const MenuEntry& entry : MainMenuTree()) EXPECT_NE(std::string(""), entry.name);
}

TEST_F(MenuCommandsTest, ForwardedCommandReachesTheActiveViewOnly) {
  Commands();
  EXPECT_FALSE(Commands().Forward("mnuGfxZoomIn")) << "no active view";
  CommandView& graph = Activate(kGraphicsView);
  graph.members = {"mnuGfxZoomIn_Click"};
  EXPECT_TRUE(Commands().Forward("mnuGfxZoomIn"));
  CommandView& table = Activate(kChannelTableView);
  // graph still exists and knows the member, but table is active now, so the command ends there
  // with false and without a message.
  EXPECT_FALSE(Commands().Forward("mnuGfxZoomIn")) << "the channel table has no such member";
  EXPECT_TRUE(Commands().Forward("mnuCVActCol7", 7));
  EXPECT_EQ(std::vector<std::string>{"mnuGfxZoomIn_Click"}, graph.got);
  EXPECT_EQ(std::vector<std::string>{"mnuCVActCol_Click 7"}, table.got);
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(MenuCommandsTest, FailureInsideAViewCommandIsShownAndLogged) {
  Activate(kGraphicsView);
  prompter_.answers = {Answer::kOk};
  // An exception still counts as handled: Forward returns true, and the same text, member name
  // plus reason, goes to the user and to the document's log.
  EXPECT_TRUE(Commands().Forward("mnuGfxExportVisible"));
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("mnuGfxExportVisible_Click: disk full", prompter_.asked[0].text);
  EXPECT_EQ(std::vector<std::string>{"mnuGfxExportVisible_Click: disk full"}, document_.log);
}

TEST_F(MenuCommandsTest, DeviceMenuStatesComeFromTheViewOrStay) {
  Activate(kLedView);
  Commands().DeviceMenuOpens();
  // The LED view has no states set, so each query comes back empty. empty() is tested before any
  // lookup with [], since that would insert an entry.
  EXPECT_TRUE(menu_surface_.checked.empty());
  EXPECT_TRUE(menu_surface_.enabled.empty());
  CommandView& tree = Activate(kDeviceTreeView);
  // The suffix picks the call: _Active ends in a check mark, _Enabled in enabling or greying, each
  // on the item named before the suffix.
  tree.states = {{"mnuDevicePeakActive_Active", true},
                 {"mnuDeviceStoreMeasurement_Enabled", false},
                 {"mnuDeviceSynchronizeTime_Enabled", true}};
  Commands().DeviceMenuOpens();
  EXPECT_TRUE(menu_surface_.checked["mnuDevicePeakActive"]);
  EXPECT_FALSE(menu_surface_.enabled["mnuDeviceStoreMeasurement"]);
  EXPECT_TRUE(menu_surface_.enabled["mnuDeviceSynchronizeTime"]);
}

TEST_F(MenuCommandsTest, CopyAndPrintFallBackToAPictureOfTheView) {
  Commands().EditCopy();  // no view: nothing
  EXPECT_TRUE(menu_surface_.pictures.empty());
  Activate(kChannelTableView);
  // The table does not take mnuEditCopy_Click, so the window falls back to a picture of the view;
  // the grid below takes it and no second picture is made.
  Commands().EditCopy();
  EXPECT_EQ(std::vector<std::string>{kChannelTableView}, menu_surface_.pictures);
  CommandView& grid = Activate(kParameterGridView);
  grid.members = {"mnuEditCopy_Click"};
  Commands().EditCopy();
  EXPECT_EQ(1u, menu_surface_.pictures.size()) << "the grid copies its own cells";
  EXPECT_EQ(std::vector<std::string>{"mnuEditCopy_Click"}, grid.got);
}

TEST_F(MenuCommandsTest, LanguageSwitchStoresThePreferenceAndAnswersInTheNewLanguage) {
  Commands();
  prompter_.answers = {Answer::kNo};
  Commands().SwitchLanguage(kLanguageFrench);
  // Answering No changes nothing: the stored preference is still 0 and the texts keep offset 0.
  EXPECT_EQ(0, GetPreferredLanguage(registry_));
  EXPECT_EQ(0, Commands().lang_offset());

  Commands().MeasurementMenuOpens();
  EXPECT_TRUE(menu_surface_.checked["mnuGlobalLanguageEnglish"]);
  // Yes confirms the switch and Ok closes the notice, so with the earlier No three prompts have
  // been asked. The notice already comes from the French texts, at offset 6000.
  prompter_.answers = {Answer::kYes, Answer::kOk};
  Commands().SwitchLanguage(kLanguageFrench);
  EXPECT_EQ(kLanguageFrench, GetPreferredLanguage(registry_));
  EXPECT_EQ((std::pair<int32_t, int32_t>{kLanguageFrench, 6000}), switched_);
  ASSERT_EQ(3u, prompter_.asked.size());
  EXPECT_EQ("La nouvelle langue sera utilisée après le redémarrage du programme.",
            prompter_.asked[2].text);
  EXPECT_TRUE(menu_surface_.checked["mnuGlobalLanguageEnglish"])
      << "the marks change when the menu opens next";
  Commands().MeasurementMenuOpens();
  EXPECT_TRUE(menu_surface_.checked["mnuGlobalLanguageFrancais"]);
  EXPECT_FALSE(menu_surface_.checked["mnuGlobalLanguageEnglish"]);

  // The language in use is asked for and stored again.
  prompter_.answers = {Answer::kYes, Answer::kOk};
  Commands().SwitchLanguage(kLanguageFrench);
  EXPECT_EQ(5u, prompter_.asked.size());
}

TEST_F(MenuCommandsTest, AutomationSwitchesLanguageSilently) {
  // Set before the first Commands() call, which builds the window from state_. The switch then
  // goes ahead with no question and no notice.
  state_.start.embedded = true;
  Commands().SwitchLanguage(kLanguageDutch);
  EXPECT_EQ(kLanguageDutch, GetPreferredLanguage(registry_));
  EXPECT_EQ(4000, Commands().lang_offset());
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(MenuCommandsTest, ExportProposesConfigTxt) {
  // With no file scripted the save dialog counts as cancelled, and the document is not asked to
  // export.
  Commands().ExportAsText();  // cancelled
  ASSERT_EQ(1u, prompter_.dialogs.size());
  EXPECT_EQ("config.txt", prompter_.dialogs[0].initial_path);
  EXPECT_EQ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*", prompter_.dialogs[0].filter);
  EXPECT_EQ("Save As", prompter_.dialogs[0].title);
  EXPECT_FALSE(prompter_.dialogs[0].open);
  EXPECT_TRUE(menu_document_.calls.empty());
  EXPECT_TRUE(prompter_.asked.empty());
  prompter_.files = {"/p/config.txt"};
  Commands().ExportAsText();
  EXPECT_EQ(std::vector<std::string>{"ExportAsText /p/config.txt"}, menu_document_.calls);
}

TEST_F(MenuCommandsTest, ViewCheckMarksFollowTheViewsThatExist) {
  Activate(kDeviceTreeView);
  CommandView& trips = Activate(kTripsView);
  Commands().ViewMenuOpens();
  EXPECT_TRUE(menu_surface_.checked["mnuViewDevices"]);
  EXPECT_TRUE(menu_surface_.checked["mnuViewTrips"]);
  EXPECT_FALSE(menu_surface_.checked["mnuViewChannels"]);
  // The hidden view still exists; the mark follows its visibility, and TripsSettings shows this
  // object again instead of creating another.
  trips.visible = false;  // the trips view hid itself
  Commands().ViewMenuOpens();
  EXPECT_FALSE(menu_surface_.checked["mnuViewTrips"]);
  Commands().TripsSettings();
  EXPECT_TRUE(trips.visible) << "the same trips view is shown again";
}

TEST_F(MenuCommandsTest, ActivityPanelClickSwitchesArchiving) {
  Commands();
  hub_.connected = true;
  // Nothing is asked here: the first text starts with 3, and the second call passes false.
  Commands().StatusPanelClick("ACT", "3Idle", true);
  Commands().StatusPanelClick("ACT", "1Logging", false);
  EXPECT_TRUE(prompter_.asked.empty());

  prompter_.answers = {Answer::kCancel};
  Commands().StatusPanelClick("ACT", "1Logging", true);
  EXPECT_FALSE(hub_.archiving_disabled);
  prompter_.answers = {Answer::kOk};
  // Switching off asks first, and Cancel above left archiving on; switching back on from a text
  // starting with 0 needs no answer and adds one group status pass.
  Commands().StatusPanelClick("ACT", "1Logging", true);
  EXPECT_EQ(2u, prompter_.asked.size());
  EXPECT_EQ("Are you sure?", prompter_.asked[1].title);
  EXPECT_TRUE(hub_.archiving_disabled);
  const size_t passes = document_.group_status.size();
  Commands().StatusPanelClick("ACT", "0Archiving disabled", true);  // no question
  EXPECT_FALSE(hub_.archiving_disabled);
  EXPECT_EQ(passes + 1, document_.group_status.size());

  Commands().StatusPanelClick("GRP3", "", true);
  Commands().StatusPanelClick("INFO", "x", true);
  Commands().StatusPanelClick("TIME", "", true);
  EXPECT_EQ(std::vector<std::string>{"ShowLogruleConfiguration"}, menu_document_.calls);
  EXPECT_EQ(std::vector<std::string>{"/p/A_Archive/status.log"}, menu_surface_.viewer);
}

TEST_F(MenuCommandsTest, NameManualLogClosesAnOpenStartMarkFirst) {
  document_.log_start_marked = true;
  Commands().NameManualLog();
  // A start mark without a running log is stopped once before the name dialog; with the log active
  // the count stays at 1.
  EXPECT_EQ(1, document_.manual_stops);
  EXPECT_EQ(std::vector<std::string>{"ManualLogNameDialog"}, menu_document_.calls);
  document_.log_start_marked = true;
  document_.manual_log_active = true;
  Commands().NameManualLog();
  EXPECT_EQ(1, document_.manual_stops) << "a running manual log keeps its mark";
}

// The first character decides, and for 2 the flag does too: red when true, no colour when false.
// An empty text has no colour either.
TEST(ActivityPanelTest, ColourByFirstCharacter) {
  EXPECT_EQ(kActivityRed, ActivityPanelColour("0x", false));
  EXPECT_EQ(kActivityGreen, ActivityPanelColour("1x", true));
  EXPECT_EQ(kActivityRed, ActivityPanelColour("2x", true));
  EXPECT_EQ(std::nullopt, ActivityPanelColour("2x", false));
  EXPECT_EQ(std::nullopt, ActivityPanelColour("3x", true));
  EXPECT_EQ(std::nullopt, ActivityPanelColour("", true));
}

}  // namespace
}  // namespace mv
