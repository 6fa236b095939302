// Every window and view of the program in each of the four languages: a
// window made in German, Dutch or French shows no text in English where the
// string table has that language's own (titles, labels, buttons, check
// boxes, group titles, tabs, column headers, menus and tool buttons). Texts
// that read the same in every language are listed beside this test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/qt/module_property_window.h"
#include "app/devices/busnet/qt/nodrex_property_window.h"
#include "app/devices/logger/vantrel_family.h"
#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/dialogs/logging_windows.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_document.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/app_dialogs.h"
#include "app/main_window/frm_main.h"
#include "app/program/program_views.h"
#include "app/shell/menu_commands.h"
#include "app/view_adapters/channel_table_window.h"
#include "app/views/tree_settings/qt/frm_settings.h"
#include "common/language.h"
#include "common/qt/qt_translations.h"
#include "common/qt/string_table_translator.h"
#include "common/string_table.h"
#include "controls/busnet/busnet_simulation.h"
#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"
#include "controls/busnet/nodrex_ctrl.h"
#include "controls/core/control_registry.h"
#include "controls/core/qt/property_page.h"
#include "controls/event_viewer/event_viewer.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/qt/logger_connection_page.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/qt/tr5120_pages.h"
#include "controls/measuring_system/tr5120_channel_view.h"
#include "controls/measuring_system/tr5120_system_view.h"
#include "controls/vchannel/qt/configuration_dialog.h"
#include "controls/vchannel/qt/rosette_dialog.h"
#include "controls/vchannel/rosette.h"
#include "controls/vchannel/vchannel.h"
#include "platform/clock.h"
#include "resources/strings/tessavo_strings.h"
#include "tests/app/main_form_parts.h"
#include "tests/app/test_form_services.h"
#include "tests/app/window_language_exceptions.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// The id and the offset must belong to the same language: the id goes to the program's language
// settings, the offset selects the string table's block of texts. The name serves test names and
// failure messages only.
struct Language {
  const char* name;
  int32_t id;
  int offset;
};
constexpr Language kEnglish{"English", kLanguageEnglish, kLangOffsetEnglish};
constexpr Language kOtherLanguages[] = {{"German", kLanguageGerman, kLangOffsetGerman},
                                        {"Dutch", kLanguageDutch, kLangOffsetDutch},
                                        {"French", kLanguageFrench, kLangOffsetFrench}};

// A text as the check compares it: without its first "&", a trailing "..."
// or ":" and blanks around it.
std::string Plain(std::string text) {
  // Only the first "&" goes; a second one stays in the text.
  if (const size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
  // Runs twice because cutting the ending can bare a blank: "&Open ..." becomes "Open ...", then
  // "Open " and finally "Open".
  const auto trim = [&] {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.erase(0, 1);
  };
  trim();
  // The size checks keep a text that is nothing but "..." or ":" from becoming empty. The dots go
  // before the colon, so "Name:..." ends as "Name", while "Name...:" keeps its dots.
  if (text.size() > 3 && text.ends_with("...")) text.resize(text.size() - 3);
  if (text.size() > 1 && text.ends_with(':')) text.pop_back();
  trim();
  return text;
}

std::string S(const QString& text) { return text.toStdString(); }

// Walks submenus depth first, noting a menu's own text before its entries. A hidden action is
// skipped together with its submenu, but a disabled one counts because its text can still be read.
void AddActions(const QList<QAction*>& actions, std::vector<std::string>* texts) {
  for (QAction* action : actions) {
    if (!action->isVisible() || action->isSeparator()) continue;
    texts->push_back(S(action->text()));
    if (QMenu* menu = action->menu()) AddActions(menu->actions(), texts);
  }
}

// The texts a user reads in `window` and its visible children.
std::vector<std::string> ShownTexts(QWidget* window) {
  std::vector<std::string> texts{S(window->windowTitle())};
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  // findChildren leaves out the window itself, which may be a widget with texts of its own.
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    // isVisibleTo asks whether the widget would show once the window does, so only widgets hidden
    // on their own account, or inside a hidden parent, drop out.
    if (widget != window && !widget->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back(S(label->text()));
    // QToolButton is also a QAbstractButton, so it has to be tested first; the else keeps its text
    // from being taken by the general rule.
    if (auto* tool = qobject_cast<QToolButton*>(widget)) {
      // A button that shows only its icon says its text in its tool tip.
      if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull()) {
        texts.push_back(S(tool->text()));
      }
      // Taken for text buttons too. An empty tip does no harm, since the test skips empty texts.
      texts.push_back(S(tool->toolTip()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      texts.push_back(S(button->text()));
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) texts.push_back(S(group->title()));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget)) texts.push_back(S(sub->windowTitle()));
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) texts.push_back(S(tabs->tabText(i)));
    }
    // A header can exist without a model, and headerData would then have nothing to call.
    if (auto* header = qobject_cast<QHeaderView*>(widget);
        header != nullptr && header->orientation() == Qt::Horizontal && header->model()) {
      for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        texts.push_back(S(header->model()->headerData(i, Qt::Horizontal).toString()));
      }
    }
    // The entries of a closed menu are not visible widgets, so they are reached through the
    // actions.
    if (auto* bar = qobject_cast<QMenuBar*>(widget)) AddActions(bar->actions(), &texts);
  }
  return texts;
}

// Takes every question's default answer: the windows are opened without a
// data-sharing server, and the views say so.
class DefaultAnswers : public ScriptedPrompter {
 public:
  // Returns at once, so no question waits for a user. The recorded questions become the "message
  // boxes" entry of OpenAll.
  Answer Ask(const Question& question) override {
    asked.push_back(question);
    return question.default_answer;
  }
};

// The channel table's type cells of the demonstration, noted as a window.
constexpr char kDemoChannelTypes[] = "demo channel types";

// Window name -> the texts it showed.
using Seen = std::map<std::string, std::vector<std::string>>;

// The device families as the program plugs them, over simulated hardware,
// so that the shipped demonstration loads with all its channels.
struct DemoFamilies {
  // The logger services keep the addresses of this object's registry and clock, so they must not
  // be used after it is gone. EXPECT is used because an ASSERT cannot return from a constructor.
  DemoFamilies() {
    EXPECT_TRUE(SUCCEEDED(RegisterLoggerControls(registry, logger_bus)));
    loggers->registry = &registry;
    loggers->clock = &clock;
  }
  // Runs while the main form's parts are still being built, before a window or a document exists;
  // SetDocument supplies the document later.
  DocumentServices Plugged() {
    DocumentServices services;
    PlugLoggingWindows(&services, nullptr);
    PlugLoggerFamily(&services.families, loggers);
    busnet.Plug(&services.families);
    systems.Plug(&services.families);
    return services;
  }
  void SetDocument(clsSettings* document) {
    loggers->document = document;
    systems.SetDocument(document);
  }

  // The order of these members matters: the initializers below take the clock, and the measuring
  // systems also take the registry's address.
  ManualClock clock;
  ControlRegistry registry;
  std::shared_ptr<LoggerBus> logger_bus = std::make_shared<LoggerBus>(clock);
  std::shared_ptr<LoggerServices> loggers = std::make_shared<LoggerServices>();
  BusnetFamily busnet{std::make_shared<BusnetSimulation>(clock)};
  MeasuringSystemFamily systems{std::make_shared<ModularBus>(clock), &registry};
};

// Opens every window and view of the program with the texts of `language`
// and notes what each one shows. Each window is made anew, as the program
// makes a window when it opens.
class ProgramWindows : private DemoFamilies, public MainFormParts {
 public:
  // DemoFamilies is the first base, so its members are complete when Plugged() is called for the
  // second one. Reversing the bases would plug families that are not yet constructed.
  explicit ProgramWindows(const Language& language)
      : MainFormParts("wl", Plugged()), language_(language) {
    // The reset comes before Program() is filled in, and the destructor repeats it, because one
    // test makes two of these objects in turn.
    ResetDocumentContext();
    SetDocument(&configuration_);
    // The language is set in Program(), in the form's state, in the string table translator and in
    // Qt's own translations. All take it from the same Language, before any window is made; a
    // place left out could mix two languages in one window.
    Program().lang_offset = language.offset;
    Program().language_id = language.id;
    Program().settings = &configuration_;
    state_.language_id = language.id;
    state_.language.lang_offset = language.offset;
    translator_.SetLangOffset(language.offset);
    // The application does not own the translator. Qt removes it when it is destroyed, so this
    // language's texts end with this object.
    QCoreApplication::installTranslator(&translator_);
    (void)qt_.Use(language.id);
    // DeviceWindows creates these pages by their ids, so they are registered beforehand.
    RegisterLoggerPropertyPages();
    RegisterTr5120PropertyPages();
  }
  // The window holds pointers to the commands and the form, so it goes first. Left to the members'
  // reverse order, it would be destroyed last. The pointer is null if OpenAll never ran.
  ~ProgramWindows() {
    if (window_ != nullptr) {
      window_->close();
    }
    window_.reset();
    commands_.reset();
    form_.reset();
    ResetDocumentContext();
  }

  // The order counts: MainWindowAndViews makes the window and form that the menu and demonstration
  // steps use, and DemoViews comes last because it loads another configuration. Names in the
  // result do not depend on the language, which lets the test pair each window with its English
  // run.
  Seen OpenAll() {
    Seen seen;
    MainWindowAndViews(&seen);
    MenuDialogs(&seen);
    DeviceWindows(&seen);
    DemoViews(&seen);
    // The message boxes the windows showed on the way (no server runs).
    for (const Question& question : answers_.asked) seen["message boxes"].push_back(question.text);
    return seen;
  }

 private:

  // The main window with its menus and toolbar, and every view in it.
  void MainWindowAndViews(Seen* seen) {
    // The window comes first because the form takes its pointer, and the commands take both. Only
    // then is the window given its commands and form.
    window_ = std::make_unique<FrmMain>();
    form_ = std::make_unique<MainForm>(TestFormServices(&state_, &configuration_document_,
                                                        &answers_, &settings_, &hub_,
                                                        window_.get()));
    menu_document_ =
        SettingsMenuDocument(&configuration_, DocumentLoggingDialogs(&logging_, &manual_));
    commands_ = std::make_unique<MenuCommands>(
        MenuCommandServices{form_.get(), &configuration_document_, &menu_document_, &hub_,
                            &answers_, &registry_, window_.get(), {}});
    // The registry has to be filled before CreateNewForm is asked for a view by its kind.
    PlugViews(&views_);
    window_->SetViews(&views_);
    window_->SetCommands(commands_.get(), nullptr, WindowHooks{});
    window_context_ = AppDialogContext{.state = &state_, .document = &configuration_,
                                       .hub = &hub_, .form = form_.get(),
                                       .prompter = &answers_, .logging = &logging_};
    window_->SetDialogContext(window_context_);
    LoggingWindow logging_window;
    // Runs later, when a name is asked for, so it captures this object and uses the context kept
    // as a member rather than a local one.
    logging_window.experiment_name_dialog = [this](clsSettings& named) {
      return ShowExperimentName(window_.get(), window_context_, named);
    };
    logging_.SetWindow(std::move(logging_window));
    window_->Attach(form_.get(), language_.offset);
    window_->resize(1400, 900);
    window_->show();
    // The scripted file answer must be in place before New is triggered.
    answers_.files = {home_ + "/languages.tvs"};
    window_->action("mnuFileNew")->trigger();
    for (const char* kind : {kDeviceTreeView, kChannelTableView, kLedView, kParameterGridView,
                             kTripsView, kControlPanelView, kGraphicsView, kNumericView}) {
      DocumentView* view = form_->CreateNewForm(kind);
      EXPECT_NE(nullptr, view) << kind;
      // The view just created is expected to be the current subwindow. If there is none, no entry
      // is noted and the test's count of windows comes out lower.
      QMdiSubWindow* sub = window_->mdi_area()->currentSubWindow();
      if (sub != nullptr) (*seen)[kind] = ShownTexts(sub);
    }
    (*seen)["frmMain"] = ShownTexts(window_.get());
    // The event viewer opens beside the window.
    window_->action("mnuViewEvents")->trigger();
    auto* events = window_->findChild<EventViewerWindow*>();
    // A failed ASSERT leaves only this function; OpenAll still goes on to the dialogs and device
    // windows.
    ASSERT_NE(nullptr, events);
    (*seen)["EventViewer"] = ShownTexts(events);
    events->close();
  }

  // The dialogs the menus open, each noted and dismissed while it is up.
  void MenuDialogs(Seen* seen) {
    // A modal dialog holds up trigger() until it closes, so the loop below cannot read it. The
    // timer fires inside the dialog's own event loop, notes its texts and rejects it, and
    // trigger() then returns for the next item.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
      // Null while no modal dialog is up, and such a tick does nothing. The object name and class
      // name form the key because, unlike the title, they are not translated.
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        (*seen)[S(dialog->objectName()) + " " + dialog->metaObject()->className()] =
            ShownTexts(dialog);
        dialog->reject();
      }
    });
    dismiss.start(10);
    for (const char* item : {"mnuHelpAbout", "mnuHelpNetworkStatus", "mnuRetrieveManualLog",
                             "mnuManualLogName", "mnuLoggingRules", "mnuLoggingExtraction",
                             "mnuLoggingCleanArch"}) {
      // A missing item is reported, and the remaining ones are still tried.
      QAction* action = window_->action(item);
      if (action == nullptr) {
        ADD_FAILURE() << item;
        continue;
      }
      // Triggering a disabled action does nothing, so a dialog not available in the present state
      // would never open.
      action->setEnabled(true);
      action->trigger();
    }
  }

  // The property windows of the devices and of the virtual channels.
  void DeviceWindows(Seen* seen) {
    // Takes no ownership: the windows below are locals or held by a unique_ptr, and live until
    // their texts are copied.
    const auto note = [&](const std::string& name, QWidget* window) {
      window->show();
      (*seen)[name] = ShownTexts(window);
      window->close();
    };
    ManualClock clock;
    auto simulation = std::make_shared<BusnetSimulation>(clock);
    auto nodrex = NodrexCtrl::Create(simulation);
    NodrexPropertyWindow network(*nodrex, "Net_1", "");
    note("NodrexPropertyWindow", &network);
    auto ism = GantnerIsmBridge::Create(simulation);
    ModulePropertyWindow modules(*ism, ModuleNetworkCtrl::Window::kNetwork, "ISM_1");
    note("ModulePropertyWindow network", &modules);
    // The window below is opened for a single channel, so the hardware is read and its first
    // channel selected beforehand.
    auto egate = EGateCtrl::Create(simulation);
    egate->ReadHardware();
    egate->SetSelectedChannel(egate->ChnID(1));
    ModulePropertyWindow channel(*egate, ModuleNetworkCtrl::Window::kChannel, "Gate_1");
    note("ModulePropertyWindow channel", &channel);

    for (const char* page_id : {"kd7400.connection", "tx2b.settings", "rvc.settings",
                                Tr5120SystemView::kPageId, Tr5120ChannelView::kPageId}) {
      // Created without a parent, so the unique_ptr is the only owner and deletes the page at the
      // end of each turn.
      std::unique_ptr<PropertyPage> page(CreatePropertyPage(page_id, nullptr));
      if (page == nullptr) {
        ADD_FAILURE() << page_id;
        continue;
      }
      note(page_id, page.get());
    }

    VChannel vchannels;
    ChannelConfigurationDialog configuration(&vchannels, nullptr);
    note("ChannelConfigurationDialog", &configuration);
    // The ids match the three handed to DefaultRosette, so each arm of the rosette refers to a
    // gauge in the list.
    const std::vector<RosetteGauge> gauges{{101, "Gauge_1"}, {102, "Gauge_2"}, {103, "Gauge_3"}};
    RosetteDialog rosette(DefaultRosette(kRosetteTee, {101, 102, 103}, "Rosette1"), gauges,
                          nullptr);
    note("RosetteDialog", &rosette);
  }

  // The shipped demonstration, whose channels only a configuration with
  // devices shows: the channel table's type cells, and the parameter grid's
  // groups and every one of its columns, shown or not.
  void DemoViews(Seen* seen) {
    const std::string path = home_ + "/demo.tvs";
    std::error_code error;
    // Loading works on a copy in the test's home directory and leaves the shipped file alone. This
    // form of copy_file fails if the target exists, so each object needs a home without a
    // demo.tvs.
    ASSERT_TRUE(std::filesystem::copy_file(MV_DEMO_CONFIGURATION, path, error)) << error.message();
    ASSERT_TRUE(configuration_.LoadConfigurationFromFile(path, false));
    // Without channels the tables below would be empty, and the language check would pass without
    // having compared anything.
    ASSERT_GT(configuration_.TotalChannelCount(), 0);

    (void)form_->CreateNewForm(kChannelTableView);
    QMdiSubWindow* sub = window_->mdi_area()->currentSubWindow();
    auto* table = sub != nullptr ? qobject_cast<ChannelTableWindow*>(sub->widget()) : nullptr;
    ASSERT_NE(nullptr, table);
    QtChannelGrid& grid = table->widget().grid();
    // The reference stays valid when more entries are added, as inserting into a std::map does not
    // move the others.
    std::vector<std::string>& types = (*seen)[kDemoChannelTypes];
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
      types.push_back(grid.CellText(row, kColType));
    }

    (void)form_->CreateNewForm(kParameterGridView);
    sub = window_->mdi_area()->currentSubWindow();
    auto* grid_window = sub != nullptr ? dynamic_cast<FrmSettings*>(sub->widget()) : nullptr;
    ASSERT_NE(nullptr, grid_window);
    std::vector<std::string>& captions = (*seen)["demo parameter grid"];
    for (int i = 0; i < grid_window->group_list()->count(); ++i) {
      captions.push_back(S(grid_window->group_list()->item(i)->text()));
    }
    // Reads the header items directly, since ShownTexts would skip the hidden columns. Column 0
    // holds the channel names and is left out.
    QTableWidget* parameters = grid_window->table();
    for (int column = 1; column < parameters->columnCount(); ++column) {
      // Null for a column that was given no header item.
      if (QTableWidgetItem* item = parameters->horizontalHeaderItem(column)) {
        captions.push_back(S(item->text()));
      }
    }
  }

  const Language language_;
  StringTableTranslator translator_{TessavoStringTable()};
  QtTranslations qt_;
  ScopedSuiteHome suite_home_{"wl"};
  DefaultAnswers answers_;
  // The clock is declared before the logging control and that before the manual logging, since
  // each initializer uses the one above it.
  ManualClock clock_;
  LoggingControl logging_{configuration_, clock_};
  ManualLogging manual_{&configuration_, &logging_, nullptr};
  SettingsDocument configuration_document_{&configuration_, nullptr};
  // The window is handed this registry's address, so the registry is declared first and outlives
  // it.
  ViewRegistry views_;
  AppDialogContext window_context_;
  std::unique_ptr<FrmMain> window_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
};

// Whether `plain` is a text of the table in the language at `offset`.
bool IsTableText(const std::string& plain, int offset) {
  for (const StringTable::Entry& entry : TessavoStringTable().Entries()) {
    // Each language repeats the same block of ids, moved by its offset: the text with id 1200 in
    // the base block has id 1200 + offset here. Both sides are compared in Plain form, so a table
    // text "&Open..." matches a shown "Open".
    if (entry.id >= 1000 + offset && entry.id < 3000 + offset &&
        Plain(std::string(entry.text)) == plain) {
      return true;
    }
  }
  return false;
}

bool SameInEveryLanguage(const std::string& plain) {
  // The unsigned char parameter matters: isalpha is undefined for negative values, which the bytes
  // of "°" or "µ" can be where char is signed. An empty text also counts as having no letters.
  if (std::none_of(plain.begin(), plain.end(), [](unsigned char c) { return std::isalpha(c); })) {
    return true;
  }
  for (std::string_view allowed : kSameInEveryLanguage) {
    if (plain == allowed) return true;
    // The star is cut off but the blank before it stays, so "AB *" allows "AB file" and not "ABC".
    // Plain trims a trailing blank, which is why the bare name needs an entry of its own.
    if (allowed.ends_with('*') && plain.starts_with(allowed.substr(0, allowed.size() - 1))) {
      return true;
    }
  }
  return false;
}

class WindowLanguageTest : public ::testing::TestWithParam<Language> {
 protected:
  // Qt needs its application object before the first widget is made.
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_P(WindowLanguageTest, NoWindowShowsEnglishWhereTheLanguageHasItsOwnText) {
  // The block ends the English run before the next begins. Both runs use the global Program()
  // settings and install a translator in the same application, so they must not overlap.
  Seen english;
  {
    ProgramWindows windows(kEnglish);
    english = windows.OpenAll();
  }
  const Language& language = GetParam();
  Seen shown;
  {
    ProgramWindows windows(language);
    shown = windows.OpenAll();
  }
  // A floor on the number of distinct names noted, so that windows which quietly fail to open do
  // not pass as correct.
  EXPECT_GE(shown.size(), 27u);
  // Collected in Plain form from the entries below 3000, the upper end of the base block that
  // IsTableText shifts by the offset.
  std::set<std::string> english_of_table;
  for (const StringTable::Entry& entry : TessavoStringTable().Entries()) {
    if (entry.id < 3000) english_of_table.insert(Plain(std::string(entry.text)));
  }
  for (const auto& [window, texts] : shown) {
    // Indexing adds an empty list for a name the English run never noted, and the check below then
    // reports it.
    const auto& was = english[window];
    const std::set<std::string> english_texts(was.begin(), was.end());
    EXPECT_FALSE(was.empty()) << "not opened in English";
    for (const std::string& text : texts) {
      const std::string plain = Plain(text);
      // Being in the language's own block settles the matter first, so a word spelled the same in
      // English and in this language is accepted.
      if (plain.empty() || SameInEveryLanguage(plain) || IsTableText(plain, language.offset)) {
        continue;
      }
      // The exception holds for these cells alone; "Voltage" as a label in another window is still
      // checked.
      if (window == kDemoChannelTypes &&
          std::ranges::find(kTypesReportedByDevices, plain) != std::end(kTypesReportedByDevices)) {
        continue;
      }
      // Two signs of English: the same window showed exactly this text in the English run, which
      // also catches texts that are not in the table, or the text is in the table's English block,
      // which catches one the English window did not show. EXPECT lets one run list all offending
      // texts.
      EXPECT_FALSE(english_texts.contains(text) || english_of_table.contains(plain))
          << window << " in " << language.name << " shows English: \"" << text << "\"";
    }
  }
}

// The generator makes the test names end in "German" and so on instead of an index; gtest allows
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest, ::testing::ValuesIn(kOtherLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv
