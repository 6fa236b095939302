// The main window's menu bar, toolbar and status bar on the offscreen
// platform: captions in every language, commands reaching the active view,
// the activity panel, export and the clipboard picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <fstream>
#include <memory>

#include "app/dialogs/logging_windows.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/keyed_status_bar.h"
#include "app/main_window/placeholder_view.h"
#include "app/main_window/qt_prompter.h"
#include "app/program/program_language.h"
#include "app/shell/menu_tree.h"
#include "common/edition.h"
#include "common/language.h"
#include "common/qt/qt_translations.h"
#include "common/string_table.h"
#include "platform/clock.h"
#include "tests/app/document/logging_fakes.h"
#include "tests/app/main_form_parts.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// A view window that answers a few menu commands.
class CommandMdiView : public PlaceholderView {
 public:
  using PlaceholderView::PlaceholderView;
  // Accepts two names and refuses the rest with false, so a test can tell a command the view took
  // from one it lacks: "mnuGfxZoomOut_Click" returns false and leaves no entry in got.
  bool HandleMenuCommand(std::string_view member) override {
    if (member != "mnuGfxZoomIn_Click" && member != "mnuGfx_Click") return false;
    got.push_back(std::string(member));
    return true;
  }
  // Takes whatever indexed command arrives and joins name and index with a space, so column 7 is
  // recorded as "mnuCVActCol_Click 7".
  bool HandleIndexedMenuCommand(std::string_view member, int16_t index) override {
    got.push_back(std::string(member) + " " + std::to_string(index));
    return true;
  }
  // Accepted commands in order of arrival; refused ones leave no trace here.
  std::vector<std::string> got;
};

// The parts inherited from MainFormParts are destroyed after this class's own members, so the
// addresses of state_, document_, prompter_ and the others given out in Window() outlive the form
// and the commands that hold them.
class FrmMainMenusTest : public ::testing::Test, protected MainFormParts {
 protected:
  // Qt needs its application object before the first widget is built, so this runs ahead of the
  // tests in the suite.
  static void SetUpTestSuite() {
    TestApplication();
  }

  // The document context is shared by the whole process, and one test here sets
  // Program().lang_offset. It is therefore reset both before and after each test.
  FrmMainMenusTest() : MainFormParts("mm") {
    ResetDocumentContext();
  }
  // The window holds plain pointers to the commands and the form, and its views refer to the
  // form's view list, so it must go first. Leaving this to the members' own destruction would run
  // in reverse order of declaration and destroy window_ last.
  ~FrmMainMenusTest() override {
    if (window_ != nullptr) window_->close();
    window_.reset();
    commands_.reset();
    form_.reset();
    ResetDocumentContext();
  }

  // May be called again in the same test. The new window is built before the old one is released,
  // and the old one goes while its form and commands still exist. A reference or pointer from an
  // earlier call is dead afterwards.
  FrmMain& Window(int lang_offset = 0) {
    // Made before the form because the form takes the window as its surface and the view factory
    // places views in its MDI area.
    window_ = std::make_unique<FrmMain>();
    form_ = std::make_unique<MainForm>(MainFormServices{
        .state = &state_,
        .document = &document_,
        .prompter = &prompter_,
        .settings = &settings_,
        .hub = &hub_,
        .surface = window_.get(),
        .create_view =
            [this](const std::string& type) {
              // form_ and window_ are read when a view is asked for, not when the lambda is made.
              // The factory must therefore not run while MainForm is still being constructed,
              // since form_ would not yet point to it.
              auto* view = new CommandMdiView(type, &form_->views(), window_->mdi_area());
              return ViewCreation{view, false};
            },
        .keep_awake = [] {},
        .connection_changed = {},
        .waiting_for_loggers = {}});
    // language_changed_ and menu_document_ are handed over here, so a test that needs its own sets
    // them before it calls Window().
    commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
        form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_, window_.get(),
        language_changed_});
    // No user guide is given in these hooks; the help test calls SetCommands again with one.
    window_->SetCommands(commands_.get(), nullptr, WindowHooks{});
    window_->Attach(form_.get(), lang_offset);
    // A widget reports isVisible() as true only while its window is shown, so without this the
    // check on the hidden toolbar would prove nothing.
    window_->show();
    return *window_;
  }

  // A string missing from the table becomes "?", so a caption comparison fails with readable text
  // instead of reading an empty value.
  static std::string Text(int id) { return std::string(LoadResString(id).value_or("?")); }

  // Triggers each menu item, enabled first; every modal dialog one brings up
  // is shown to `seen`, then dismissed.
  static void TriggerDismissing(FrmMain& window, std::initializer_list<const char*> items,
                                const std::function<void(QDialog&)>& seen) {
    // A modal dialog runs its own event loop inside trigger(), so code after that call cannot
    // close it. The timer fires within that loop. Being local, it also stops before the references
    // its lambda holds go out of scope.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
      // Between two dialogs there is no active modal widget; the cast then gives null and the tick
      // does nothing.
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // Called before reject(), while the dialog is still up and its title and children can be
        // read.
        seen(*dialog);
        dialog->reject();
      }
    });
    dismiss.start(10);
    for (const char* item : items) {
      // QAction::trigger() does nothing on a disabled action, and the state of the document here
      // may leave these items disabled.
      window.action(item)->setEnabled(true);
      // Returns once the dialog has been dismissed, so `seen` gets the dialogs in the order of
      // `items`.
      window.action(item)->trigger();
    }
  }

  // Empty unless a test sets it before Window().
  std::function<void(int32_t language_id, int32_t lang_offset)> language_changed_;
  std::unique_ptr<FrmMain> window_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
};

// Builds a fresh window for each language offset and compares its captions with the string table.
// An entry's text is found at its string id plus the offset, so id 1108 is read at 3108 for an
// offset of 2000.
TEST_F(FrmMainMenusTest, MenuTreeCaptionsAndShortcutsInEveryLanguage) {
  for (int offset : kLanguageOffsets) {
    SCOPED_TRACE(offset);
    FrmMain& window = Window(offset);
    int checked = 0;
    for (const MenuEntry& entry : MainMenuTree()) {
      QAction* item = window.action(entry.name);
      ASSERT_NE(nullptr, item) << entry.name;
      if (entry.separator()) {
        EXPECT_TRUE(item->isSeparator()) << entry.name;
        continue;
      }
      // An id of 0 marks a caption that is not taken from the string table, so there is nothing to
      // compare it with.
      if (entry.string_id == 0) continue;
      EXPECT_EQ(Text(entry.string_id + offset), item->text().toStdString()) << entry.name;
      ++checked;
    }
    // Guards against a loop that passes because the tree was empty or most entries were skipped.
    EXPECT_GT(checked, 120);
    // Literal captions stay as authored; the language items form a submenu.
    EXPECT_EQ("&Français", window.action("mnuGlobalLanguageFrancais")->text().toStdString());
    EXPECT_EQ(4, window.menu("mnuGlobalLanguage")->actions().size());
    // Toolbar tool tips without their "&".
    EXPECT_EQ(Text(1108 + offset).erase(Text(1108 + offset).find('&'), 1),
              window.findChild<QAction*>("tbPlay")->toolTip().toStdString());
  }
  // Goes on with the window of the last offset; the shortcuts and the hidden menus are checked
  // once, not per language.
  FrmMain& window = *window_;
  const std::pair<const char*, const char*> shortcuts[] = {
      {"mnuFileNew", "Ctrl+N"},  {"mnuFileOpen", "Ctrl+O"},      {"mnuFileSave", "Ctrl+S"},
      {"mnuEditCut", "Ctrl+X"},  {"mnuEditCopy", "Ctrl+C"},      {"mnuEditPaste", "Ctrl+V"},
      {"mnuLoggingLoadstep", "F9"}, {"mnuLoggingStart", "F7"},   {"mnuLoggingStop", "F8"},
      {"mnuViewRefresh", "F5"}};
  for (const auto& [item, keys] : shortcuts) {
    EXPECT_EQ(keys, window.action(item)->shortcut().toString().toStdString()) << item;
  }
  // View menus and context menus wait for a view; document menus for a document.
  for (const char* hidden : {"mnuGfx", "mnuDevice", "mnuPopupCards", "mnuEdit", "mnuInsert",
                             "mnuGlobal", "mnuFileExport", "mnuInsertTrips"}) {
    EXPECT_FALSE(window.action(hidden)->isVisible()) << hidden;
  }
  EXPECT_TRUE(window.action("mnuViewToolbar")->isChecked());
  // The item starts checked, so one trigger unchecks it and must hide the toolbar.
  window.action("mnuViewToolbar")->trigger();
  EXPECT_FALSE(window.toolbar()->isVisible());
}

TEST_F(FrmMainMenusTest, ForwardedCommandsReachTheActiveViewOnly) {
  FrmMain& window = Window();
  window.action("mnuGfxZoomIn")->trigger();  // no view: nothing
  // The cast holds because the fixture's factory makes a CommandMdiView for every view type.
  auto* graph = static_cast<CommandMdiView*>(form_->CreateNewForm(kGraphicsView));
  window.mdi_area()->setActiveSubWindow(graph->sub_window());
  // Commands go to the view the form holds as active, so the activation must have reached the form
  // before the next triggers mean anything.
  ASSERT_EQ(graph, form_->views().active());
  window.action("mnuGfxZoomIn")->trigger();
  // The number at the end of the item's name arrives as the index: mnuCVActCol7 becomes the
  // command mnuCVActCol_Click with 7.
  window.action("mnuCVActCol7")->trigger();
  EXPECT_TRUE(window.action("mnuGfx")->isVisible());
  EXPECT_FALSE(window.action("mnuChannels")->isVisible());
  window.action("mnuGfxZoomOut")->trigger();  // the view lacks it: ignored
  // Two entries from four triggers: the first came before there was a view and the last was
  // refused by it.
  EXPECT_EQ((std::vector<std::string>{"mnuGfxZoomIn_Click", "mnuCVActCol_Click 7"}), graph->got);
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(FrmMainMenusTest, EditCopyPutsAPictureOfTheViewOnTheClipboard) {
  FrmMain& window = Window();
  // Emptied first, so that a picture found later can only come from this Copy.
  QApplication::clipboard()->clear();
  // The bar graph shows no view menu and no Cut or Paste, but copies.
  window.mdi_area()->setActiveSubWindow(
      static_cast<CommandMdiView*>(form_->CreateNewForm(kGraphicsView))->sub_window());
  DocumentView* table = form_->CreateNewForm(kLedView);
  window.mdi_area()->setActiveSubWindow(static_cast<CommandMdiView*>(table)->sub_window());
  for (const char* menu : {"mnuGfx", "mnuChannels", "mnuDevice", "mnuNumerics", "mnuTrips"}) {
    EXPECT_FALSE(window.action(menu)->isVisible()) << menu;
  }
  EXPECT_FALSE(window.action("mnuEditCut")->isEnabled());
  EXPECT_FALSE(window.findChild<QAction*>("tbPaste")->isEnabled());
  window.action("mnuEditCopy")->trigger();
  const QImage picture = QApplication::clipboard()->image();
  ASSERT_FALSE(picture.isNull());
  // The image is measured in device pixels and the view in logical ones. At a ratio of 2 a view of
  // 400x300 gives a picture of 800x600, which divides back to 400x300.
  EXPECT_EQ(static_cast<CommandMdiView*>(table)->size(),
            picture.size() / picture.devicePixelRatio());
  // Kept for a look by eye, beside the test's folder instead of in it; the result of saving is not
  // checked.
  picture.save(QString::fromStdString(home_ + "/../frm_main_copy.png"));
}

TEST_F(FrmMainMenusTest, HelpAndLoggingItemsOpenTheirDialogs) {
  FrmMain& window = Window();
  std::vector<std::string> opened;
  // Each dialog is modal: note which one came up.
  TriggerDismissing(window, {"mnuHelpAbout", "mnuHelpNetworkStatus", "mnuRetrieveManualLog"},
                    [&](QDialog& dialog) { opened.push_back(dialog.metaObject()->className()); });
  // The class names come with their namespace, in the order the items were triggered, because each
  // trigger waits for its dialog to close.
  EXPECT_EQ((std::vector<std::string>{"mv::FrmAbout", "mv::DlgNetwork", "mv::DlgRetrieveManual"}),
            opened);
}

TEST_F(FrmMainMenusTest, LoggingItemsOpenTheRulesExtractionAndCleanWindows) {
  // The document as the program makes it: its components open windows.
  DocumentServices services;
  // The window factories are put into the services before the document is constructed from them.
  PlugLoggingWindows(&services, nullptr);
  clsSettings plugged(services);
  ManualClock clock;
  LoggingControl logging(plugged, clock);
  ManualLogging manual(&plugged, &logging, nullptr);
  // Assigned in place before Window(), which passes the address of menu_document_ to the commands.
  menu_document_ = SettingsMenuDocument(&plugged, DocumentLoggingDialogs(&logging, &manual));
  FrmMain& window = Window();
  std::vector<std::string> opened;
  TriggerDismissing(window, {"mnuLoggingRules", "mnuLoggingExtraction", "mnuLoggingCleanArch"},
                    [&](QDialog& dialog) { opened.push_back(dialog.metaObject()->className()); });
  EXPECT_EQ((std::vector<std::string>{"mv::LogRulesDialog", "mv::ExtractionDialog",
                                      "mv::CleanArchivesDialog"}),
            opened);
}

TEST_F(FrmMainMenusTest, LoggingWindowsTakeTheChosenLanguageFromTheStringTable) {
  DocumentServices services;
  PlugLoggingWindows(&services, nullptr);
  clsSettings plugged(services);
  ManualClock clock;
  LoggingControl logging(plugged, clock);
  ManualLogging manual(&plugged, &logging, nullptr);
  menu_document_ = SettingsMenuDocument(&plugged, DocumentLoggingDialogs(&logging, &manual));
  FrmMain& window = Window();
  // Chosen after the window is made: the windows opened later follow it.
  Program().lang_offset = kLangOffsetGerman;
  std::vector<std::string> titles;
  TriggerDismissing(window, {"mnuLoggingRules", "mnuLoggingExtraction", "mnuLoggingCleanArch"},
                    [&](QDialog& dialog) {
                      titles.push_back(dialog.windowTitle().toStdString());
                      // The label is noted right after the title of the dialog that holds it. Only
                      // the extraction window has it, so "Datenname:" is expected once, behind
                      // "Archivextraktion".
                      for (auto* label : dialog.findChildren<QLabel*>()) {
                        if (label->text() == "Datenname:") titles.push_back("Datenname:");
                      }
                    });
  EXPECT_EQ((std::vector<std::string>{"Aufzeichnungsregeln", "Archivextraktion", "Datenname:",
                                      "Archive bereinigen"}),
            titles);
}

TEST_F(FrmMainMenusTest, LoggingItemsStartAndStopAManualLog) {
  ManualClock clock;
  LoggingControl logging(configuration_, clock);
  testing::FakeLoggingServer server;
  server.groups = {{"Bridge", {1}}};
  // One default rule next to the one group, so the fake server has something for a manual log to
  // work with.
  server.rules.emplace_back();
  logging.SetServer(&server);
  ManualLogging manual(&configuration_, &logging, &server);
  menu_document_ =
      SettingsMenuDocument(&configuration_, DocumentLoggingDialogs(&logging, &manual));
  FrmMain& window = Window();
  // Enables the item first, since a disabled action ignores trigger(). No dismissing timer is
  // needed here because these items open no modal dialog.
  const auto run = [&](const char* item) {
    window.action(item)->setEnabled(true);
    window.action(item)->trigger();
  };
  run("mnuLoggingStart");
  EXPECT_TRUE(configuration_.ManualLogActive());
  run("mnuLoggingLoadstep");
  EXPECT_TRUE(configuration_.ManualLogActive());
  run("mnuLoggingStop");
  EXPECT_FALSE(configuration_.ManualLogActive());
  // One entry per command: Start and the load step each activate, Stop deactivates. The second
  // true shows that a load step goes through the server while the log stays active.
  EXPECT_EQ((std::vector<bool>{true, true, false}), server.activations);
}

TEST_F(FrmMainMenusTest, ActivityPanelColoursItsTextByState) {
  FrmMain& window = Window();
  StatusPanel* panel = window.status_bar()->Panel("ACT");
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(3, window.status_bar()->PanelCount());
  // Paints the panel anew on each call and counts the pixels of exactly this colour. Smoothed
  // letter edges have mixed colours and are not counted, so the tests ask for more than zero or
  // for none, not for a fixed number.
  const auto count = [&](QRgb colour) {
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    // The mask drops the alpha byte that pixel() returns: 0xFF008000 becomes 0x008000 and compares
    // equal to green.
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    }
    return n;
  };
  const QRgb red = 0xFF0000, green = 0x008000;
  // The first character of the text selects the state: 1 is drawn in green, 0 in red, and 3 in
  // neither.
  window.status_bar()->SetPanelText("ACT", "1Logging on 2 groups");
  EXPECT_GT(count(green), 0);
  EXPECT_EQ(0, count(red));
  window.status_bar()->SetPanelText("ACT", "0Archiving error");
  EXPECT_GT(count(red), 0);
  window.status_bar()->SetPanelText("ACT", "3Idle");
  EXPECT_EQ(0, count(red) + count(green));
  // "2" blinks: every fifth tick of the timer turns the phase.
  window.status_bar()->SetPanelText("ACT", "2Archiving disabled");
  // The phase is read, not assumed, and the colour is compared with it: red shows exactly while
  // the blink flag is set, before and after the turn.
  const bool before = form_->activity_blink();
  EXPECT_EQ(before, count(red) > 0);
  for (int k = 0; k < 5; ++k) form_->Tick();
  EXPECT_NE(before, form_->activity_blink());
  EXPECT_EQ(!before, count(red) > 0);
  // The text is handed back with its leading state digit.
  EXPECT_EQ("2Archiving disabled", window.ActivityText());
  // From here on the panels are filled only to give the saved picture some content; nothing more
  // is checked.
  window.status_bar()->SetPanelText("ACT", "1Logging on 2 groups");
  window.status_bar()->SetPanelText("INFO", "Start logging on log group #1");
  window.resize(900, 500);
  window.grab().save("frm_main_window.png");
}

TEST_F(FrmMainMenusTest, ExportWritesTheChosenTextFile) {
  FrmMain& window = Window();
  const std::string path = home_ + "/config.txt";
  // The scripted prompter answers the file dialog with this path.
  prompter_.files = {path};
  window.action("mnuFileExport")->trigger();
  ASSERT_EQ(1u, prompter_.dialogs.size());
  EXPECT_EQ("config.txt", prompter_.dialogs[0].initial_path);
  ASSERT_TRUE(std::filesystem::exists(path));
  std::string error;
  // A direct export of the same configuration serves as the reference, so the test needs no stored
  // copy of the expected text.
  ASSERT_TRUE(configuration_.ExportAsText(home_ + "/direct.txt", &error)) << error;
  const auto read = [](const std::string& file) {
    // Binary mode keeps line ends as written, so the comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(home_ + "/direct.txt"), read(path));
  // Cancelled: nothing written, nothing said.
  std::filesystem::remove(path);
  // The one scripted path was used up by the first export, so this dialog returns no file.
  window.action("mnuFileExport")->trigger();
  EXPECT_FALSE(std::filesystem::exists(path));
  // Reports each unexpected question by its text, which says more than a failed check for an empty
  // list.
  for (const Question& q : prompter_.asked) ADD_FAILURE() << q.text;
}

TEST_F(FrmMainMenusTest, LanguageItemWritesThePreferenceAndChecksOnMenuOpen) {
  FrmMain& window = Window();
  // Yes answers the question whether to switch, Ok the notice that follows it.
  prompter_.answers = {Answer::kYes, Answer::kOk};
  window.action("mnuGlobalLanguageDeutsch")->trigger();
  EXPECT_EQ(kLanguageGerman, GetPreferredLanguage(registry_));
  // The notice is the second question, at index 1, and is already in the new language: string 1163
  // + 2000 = 3163.
  EXPECT_EQ(Text(1163 + 2000), prompter_.asked.at(1).text);
  EXPECT_FALSE(window.action("mnuGlobalLanguageDeutsch")->isChecked());
  // The check marks are brought up to date when the menu is about to open, so the signal is sent
  // by hand in place of opening it.
  emit window.menu("mnuGlobal")->aboutToShow();
  EXPECT_TRUE(window.action("mnuGlobalLanguageDeutsch")->isChecked());
  EXPECT_FALSE(window.action("mnuGlobalLanguageEnglish")->isChecked());
}

// After a switch every text loaded from then on is in the new language: the
// main window's questions and file dialogs, its dialogs, the document's
// texts, and Qt's own buttons where Qt's translations are installed.
TEST_F(FrmMainMenusTest, TextsLoadedAfterALanguageSwitchAreInThatLanguage) {
  struct Case {
    const char* item;
    int32_t language;
    int offset;
    const char* qt_no;  // Qt's own "No" button
  };
  // The window is kept across the cases, so each switch starts from the language before it.
  // English comes last and shows that the way back works too.
  const Case cases[] = {
      {"mnuGlobalLanguageDeutsch", kLanguageGerman, 2000, "&Nein"},
      {"mnuGlobalLanguageNederlands", kLanguageDutch, 4000, "&Nee"},
      {"mnuGlobalLanguageFrancais", kLanguageFrench, 6000, "&Non"},
      {"mnuGlobalLanguageEnglish", kLanguageEnglish, 0, "&No"},
  };
  ProgramLanguage language(&state_);
  // Set before Window(), which hands the callback to the menu commands.
  language_changed_ = [&](int32_t id, int32_t offset) { language.Switch(id, offset); };
  FrmMain& window = Window();
  window.SetDialogContext(
      AppDialogContext{&state_, &configuration_, &hub_, form_.get(), &prompter_, nullptr});
  ASSERT_TRUE(form_->LoadFile(home_ + "/plant.tvs", false));
  window.mdi_area()->setActiveSubWindow(
      static_cast<CommandMdiView*>(form_->CreateNewForm(kGraphicsView))->sub_window());
  // A prompter with real message boxes, used only to see Qt's own buttons; the window's questions
  // still go to the scripted one.
  QtPrompter boxes(&window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const auto in_language = [&](int id) { return Text(id + c.offset); };
    // Replaced in place, so the pointers to it stay valid while the recorded questions and dialogs
    // start again from zero. The checks on index 1 and on a single dialog rely on that.
    prompter_ = ScriptedPrompter();
    prompter_.answers = {Answer::kYes, Answer::kOk};
    window.action(c.item)->trigger();
    EXPECT_EQ(in_language(1163), prompter_.asked.at(1).text);

    window.action("mnuFileSaveAs")->trigger();
    ASSERT_EQ(1u, prompter_.dialogs.size());
    EXPECT_EQ(in_language(1125), prompter_.dialogs[0].title);
    // Marked as changed so that Close has to ask; the Cancel scripted below keeps the document
    // open for the next case.
    document_.changed = true;
    prompter_.answers = {Answer::kCancel};
    window.action("mnuFileClose")->trigger();
    EXPECT_EQ(in_language(1157), prompter_.asked.back().text);
    EXPECT_EQ(in_language(1158), prompter_.asked.back().title);
    EXPECT_EQ(in_language(1181), DocumentText(1181)) << "the document's texts follow";

    // The dialogs opened afterwards, and a message box with Qt's buttons.
    QStringList titles;
    QString no_button;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      titles << dialog->windowTitle();
      // A message box is a QDialog as well, so its title has been noted above; only its No button
      // needs the narrower type.
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        no_button = box->button(QMessageBox::No)->text();
        if (c.language == kLanguageGerman) box->grab().save("save_question_german.png");
      } else if (c.language == kLanguageGerman) {
        // Adding 4 skips "mv::" in the class name: "mv::FrmAbout" is saved as
        // "FrmAbout_german.png".
        dialog->grab().save(QString("%1_german.png").arg(dialog->metaObject()->className() + 4));
      }
      dialog->reject();
    });
    dismiss.start(5);
    for (const char* item : {"mnuHelpAbout", "mnuHelpNetworkStatus"}) {
      window.action(item)->setEnabled(true);
      window.action(item)->trigger();
    }
    (void)boxes.Ask(Question{in_language(1157), in_language(1158), Buttons::kYesNoCancel,
                             BoxIcon::kQuestion, Answer::kCancel});
    EXPECT_EQ((QStringList{QString::fromStdString(in_language(1063)),
                           QString::fromStdString(in_language(1248)),
                           QString::fromStdString(in_language(1158))}),
              titles);
    // Qt's translations may be absent on a machine. The expected button is then the English "&No",
    // and the case still checks the program's own texts.
    const bool translated = QtTranslations::Available(c.language);
    if (c.language != kLanguageEnglish && !translated) {
      std::printf("Qt's %s translation is not installed: its buttons stay English\n",
                  QtLanguageName(c.language).c_str());
    }
    EXPECT_EQ(translated ? c.qt_no : "&No", no_button.toStdString());
  }
  document_.changed = false;  // the window closes without asking
}

TEST_F(FrmMainMenusTest, InfoPanelOpensTheEventViewerAndHelpTheUserGuide) {
  FrmMain& window = Window();
  QTest::mouseClick(window.status_bar()->Panel("INFO"), Qt::LeftButton);
  // The viewer is not modal: the click has returned and the dialog is still there to be found.
  EXPECT_NE(nullptr, window.findChild<QDialog*>("EventViewer"));

  // Without a guide the user is told so.
  prompter_.answers = {Answer::kOk};
  window.action("mnuHelpContents")->trigger();
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("Unable to display Help Contents. There is no Help associated with this project.",
            prompter_.asked[0].text);
  EXPECT_EQ(nullptr, window.findChild<QTextBrowser*>("HelpContents"));
  // Gives the same window a guide by setting its commands again, now with a path in the hooks.
  window_->SetCommands(commands_.get(), nullptr, WindowHooks{{}, {}, MV_USER_GUIDE});
  window.action("mnuHelpContents")->trigger();
  auto* guide = window.findChild<QTextBrowser*>("HelpContents");
  ASSERT_NE(nullptr, guide);
  EXPECT_TRUE(guide->toPlainText().startsWith("Tessavo user guide"));
  // Asked again, the guide already open comes to the front: no second one.
  window.action("mnuHelpContents")->trigger();
  // findChildren would also return a second guide behind the first, which findChild could not
  // show.
  EXPECT_EQ(1, window.findChildren<QTextBrowser*>("HelpContents").size());
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST_F(FrmMainMenusTest, QlmEditionHelpMenuHasNoTipViewer) {
  for (const int32_t app_type : {kMainEdition, kQlmEdition}) {
    SCOPED_TRACE(app_type);
    // Set before Window(), so that the window is built with this edition's values.
    state_.edition = EditionValues(app_type);
    FrmMain& window = Window();
    const bool main_edition = app_type == kMainEdition;
    // Comparing with main_edition covers both directions: the items must show in the main edition
    // and be hidden in the other.
    EXPECT_EQ(main_edition, window.action("mnuHelpHintdesk")->isVisible());
    EXPECT_EQ(main_edition, window.action("mnuHelpBar0")->isVisible());
    EXPECT_TRUE(window.action("mnuHelpContents")->isVisible());
    window.close();
  }
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// Each activation sets the view menus anew; without an active view there
// are none.
TEST_F(FrmMainMenusTest, ViewMenusFollowEachActivationAndTheLastClose) {
  FrmMain& window = Window();
  // Lists the visible view menus in the order of ViewMenus(), so comparing with a single name also
  // proves that the others are hidden.
  const auto shown = [&window] {
    std::vector<std::string> names;
    for (const char* name : ViewMenus()) {
      if (window.action(name)->isVisible()) names.push_back(name);
    }
    return names;
  };
  // The three views are created first and then activated one by one, so each check follows an
  // activation between existing views, not a creation.
  auto* graph = form_->CreateNewForm(kGraphicsView);
  auto* numeric = form_->CreateNewForm(kNumericView);
  auto* tree = form_->CreateNewForm(kDeviceTreeView);
  window.mdi_area()->setActiveSubWindow(static_cast<CommandMdiView*>(graph)->sub_window());
  EXPECT_EQ(std::vector<std::string>{"mnuGfx"}, shown());
  window.mdi_area()->setActiveSubWindow(static_cast<CommandMdiView*>(numeric)->sub_window());
  EXPECT_EQ(std::vector<std::string>{"mnuNumerics"}, shown());
  // The device tree picks among its own menus; the numerics' go.
  window.mdi_area()->setActiveSubWindow(static_cast<CommandMdiView*>(tree)->sub_window());
  // Checks which menus are allowed here, not which of them appear.
  for (const std::string& name : shown()) {
    EXPECT_TRUE(name == "mnuNodrexDevice" || name == "mnuDevice" || name == "mnuChannels") << name;
  }
  // Closing the views one after another ends with no active view, which must clear the menus and
  // disable Cut.
  window.mdi_area()->closeAllSubWindows();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(window.action("mnuEditCut")->isEnabled());
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// A new view lies inside the area with its title bar in reach, and Cascade
// leaves a lone view its size.
TEST_F(FrmMainMenusTest, ViewsOpenInsideTheAreaAndCascadeKeepsALoneViewsSize) {
  FrmMain& window = Window();
  window.resize(420, 320);
  // Lets the layout carry out the resize; the area's size read next would otherwise still be the
  // old one.
  QApplication::processEvents();
  const QSize area = window.mdi_area()->viewport()->size();
  // Smaller than the view's own size.
  ASSERT_TRUE(area.width() < 400 || area.height() < 300) << area.width() << "x" << area.height();
  auto* view = static_cast<CommandMdiView*>(form_->CreateNewForm(kGraphicsView));
  window.mdi_area()->setActiveSubWindow(view->sub_window());
  // The geometry of a subwindow includes its frame and title bar, so the whole of it must lie
  // inside the area.
  const QRect placed = view->sub_window()->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(placed))
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();

  // Enlarged so that the 300x200 view at 50,40 fits well inside; Cascade then has no need to
  // shrink it.
  window.resize(900, 700);
  QApplication::processEvents();
  view->sub_window()->setGeometry(50, 40, 300, 200);
  window.action("mnuWindowCascade")->trigger();
  // Only the position changes, from 50,40 to 0,0; the 300x200 stays.
  EXPECT_EQ(QRect(0, 0, 300, 200), view->sub_window()->geometry());
}

}  // namespace
}  // namespace mv
