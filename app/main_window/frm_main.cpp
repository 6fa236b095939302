/*
 * Builds the main window and passes user actions on to the attached form and command objects. The
 * constructor makes menus, toolbar and status bar and wires the items by name, so the handlers
 * read `form_`, `commands_` and `add_device_` when they run, not when they are connected. Attach
 * then supplies the form, localises the texts, loads, places the window and starts the refresh
 * timer. Activating a child window sets the form's active view and the menus that go with it.
 * Closing asks the form first, and `unloaded_` keeps closeEvent and the destructor from unloading
 * it twice.
 */
#include "app/main_window/frm_main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>

#include "app/main_window/keyed_status_bar.h"
#include "app/main_window/mdi_view.h"
#include "app/main_window/placeholder_view.h"
#include "app/main_window/toolbar_icons.h"
#include "app/shell/menu_tree.h"
#include "app/shell/view_kinds.h"
#include "app/views/display/display_mdi_window.h"
#include "app/views/tree_settings/qt/frm_overview.h"
#include "app/views/tree_settings/qt/frm_settings.h"
#include "common/language.h"
#include "common/qt/localize_widgets.h"
#include "common/qt/sub_window_place.h"
#include "controls/event_viewer/event_viewer.h"
#include "resources/strings/tessavo_strings.h"

namespace mv {
namespace {

// String ids of two Insert menu texts that Attach puts in for kQlmEdition; the language offset is
// added to them before the lookup.
constexpr int kQlmAddGantnerId = 1296;
constexpr int kQlmAddEGateId = 1297;

// The authored caption: the string id and its English text, which
// LocalizeForm replaces by the language's text; a literal caption as it is.
QString AuthoredCaption(const MenuEntry& entry) {
  // Id 0 marks a literal caption. Otherwise the result is the id, a space and the English text: id
  // 500 with the text "Open" gives "500 Open", and an id the table lacks gives "500 ?".
  if (entry.string_id == 0) return QString::fromUtf8(entry.caption);
  const std::optional<std::string_view> english = TessavoStringTable().Find(entry.string_id);
  return QString::number(entry.string_id) + " " +
         QString::fromUtf8(english ? std::string(*english).c_str() : "?");
}

// One toolbar position. The key picks the icon and the menu item behind the button, and with "tb"
// in front it becomes the action's object name.
struct ToolButton {
  const char* key;  // "" for a separator
  int tip_id;
};
// The order here is the order on the toolbar. createToolBar and UpdateLoggingButtons compare or
// look up these keys literally, so renaming one means changing it there too.
constexpr ToolButton kToolButtons[] = {
    {"New", 1034},  {"Open", 1035},      {"Save", 1036},  {"", 0},        {"Print", 1037},
    {"", 0},        {"Cut", 1038},       {"Copy", 1039},  {"Paste", 1040}, {"", 0},
    {"Loadstep", 1268}, {"Play", 1108},  {"Stop", 1109}};

}  // namespace

// The menus must exist before the toolbar, whose buttons look up their menu items by name. The
// timer gets its interval here but starts in Attach, since its handler uses `form_`.
FrmMain::FrmMain() : mdi_(new QMdiArea(this)) {
  setObjectName("frmMain");
  setCentralWidget(mdi_);
  createMenus();
  createToolBar();
  createStatusBar();
  refresh_timer_.setInterval(kRefreshIntervalMs);
}

// Covers a window destroyed without an accepted close. The placement is read here, while the
// window still has its geometry, and the form must still be alive.
FrmMain::~FrmMain() {
  if (!unloaded_ && form_ != nullptr) {
    unloaded_ = true;
    form_->Unload(CurrentPlacement());
  }
}

// Names from the menu tree are found in the map; the search among child objects serves actions
// made elsewhere, such as the toolbar's. An unknown name gives null, and many callers here
// dereference the result at once, so a name they use must stay in the menu tree.
QAction* FrmMain::action(const char* name) const {
  const auto found = actions_.find(name);
  return found != actions_.end() ? found->second : findChild<QAction*>(name);
}

QMenu* FrmMain::menu(const char* name) const {
  const auto found = menus_.find(name);
  return found != menus_.end() ? found->second : findChild<QMenu*>(name);
}

void FrmMain::TileVertically() {
  // Side by side, each the full height.
  const QList<QMdiSubWindow*> shown = mdi_->subWindowList();
  QList<QMdiSubWindow*> open;
  for (QMdiSubWindow* sub : shown) {
    if (sub->isVisible() && !sub->isMinimized()) open.push_back(sub);
  }
  // Also keeps the division below from dividing by zero when each view is hidden or minimised.
  if (open.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  // Whole pixels: an area 1000 wide with three views gives 333 each, at 0, 333 and 666, and one
  // pixel stays free at the right.
  const int width = area.width() / static_cast<int>(open.size());
  for (int k = 0; k < open.size(); ++k) {
    // A maximised view has to be restored first, or the geometry set next would not show as its
    // tile.
    open[k]->showNormal();
    open[k]->setGeometry(k * width, 0, width, area.height());
  }
}

// Turns the flat entry list into nested menus by level. A level-1 entry becomes a submenu when the
// next entry has level 2, so levels 0, 1, 1, 2, 2, 1 give a menu with a plain item, a submenu of
// two items, and another plain item. The list must begin with a level-0 entry, because `top` is
// null until then.
void FrmMain::createMenus() {
  const std::span<const MenuEntry> tree = MainMenuTree();
  QMenu* top = nullptr;
  QMenu* parent = nullptr;  // the menu level-1 items go into
  for (size_t k = 0; k < tree.size(); ++k) {
    const MenuEntry& entry = tree[k];
    const QString name = QString::fromUtf8(entry.name);
    QAction* item = nullptr;
    if (entry.level == 0) {
      top = menuBar()->addMenu(AuthoredCaption(entry));
      top->setObjectName(name);
      menus_[entry.name] = top;
      item = top->menuAction();
      parent = top;
    } else if (entry.level == 1 && k + 1 < tree.size() && tree[k + 1].level == 2) {
      QMenu* submenu = top->addMenu(AuthoredCaption(entry));
      submenu->setObjectName(name);
      menus_[entry.name] = submenu;
      item = submenu->menuAction();
      parent = submenu;
    } else {
      QMenu* into = entry.level == 2 ? parent : top;
      // A plain level-1 item ends the submenu before it, so `parent` returns to the top menu.
      if (entry.level == 1) parent = top;
      item = entry.separator() ? into->addSeparator() : into->addAction(AuthoredCaption(entry));
      if (entry.shortcut[0] != '\0') {
        item->setShortcut(QKeySequence(QString::fromUtf8(entry.shortcut)));
      }
      item->setCheckable(entry.checkable);
    }
    item->setObjectName(name);
    // Unnamed entries stay out of the map. With a duplicate name, emplace keeps the first item.
    if (entry.name[0] != '\0') actions_.emplace(entry.name, item);
    if (entry.hidden) item->setVisible(false);
  }
  // Both bars start visible, so their items start checked. setChecked does not emit triggered, so
  // it runs no command.
  action("mnuViewToolbar")->setChecked(true);
  action("mnuViewStatusBar")->setChecked(true);
  // Runs through kMruEntries inclusive, as slot 0 holds the separator and the files start at 1.
  for (int k = 0; k <= kMruEntries; ++k) {
    mru_[k] = action(("mnuFileMRU" + std::to_string(k)).c_str());
  }
  // Hidden in the design; the document opening shows them.
  ShowDocumentMenus(false);
  // Has to come last: it finds items and menus by name and connects the entries stored in `mru_`.
  connectCommands();
}

// Drops the checked flag that triggered carries. The signal comes from a user's choice or from
// trigger(), not from setChecked, so code can set check marks without starting a command.
void FrmMain::on(const char* name, std::function<void()> handler) {
  connect(action(name), &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

// Runs from the constructor, before SetCommands and Attach. The handlers therefore test
// `commands_` and `add_device_` at each use; those that go to `form_` do not, so Attach must come
// before a user can reach the menus.
void FrmMain::connectCommands() {
  // Items that run a command of the window or its form.
  using WindowCommand = void (*)(FrmMain&);
  // Lambdas without captures convert to plain function pointers, which lets the table be
  // constexpr; the window comes in as the argument. Qt flips a checkable item before it emits
  // triggered, so the toolbar and status bar items read the new state from isChecked().
  static constexpr std::pair<const char*, WindowCommand> kWindowItems[] = {
      {"mnuFileNew", [](FrmMain& w) { w.form_->FileNew(); }},
      {"mnuFileOpen", [](FrmMain& w) { (void)w.form_->ShowOpenDialog(""); }},
      {"mnuFileClose", [](FrmMain& w) { w.form_->CloseDocument(); }},
      {"mnuFileSave", [](FrmMain& w) { (void)w.form_->SaveDocument(); }},
      {"mnuFileSaveAs", [](FrmMain& w) { (void)w.form_->ShowSaveAsDialog(); }},
      {"mnuFileExit", [](FrmMain& w) { w.close(); }},
      {"mnuViewToolbar",
       [](FrmMain& w) { w.toolbar_->setVisible(w.action("mnuViewToolbar")->isChecked()); }},
      {"mnuViewStatusBar",
       [](FrmMain& w) { w.status_bar_->setVisible(w.action("mnuViewStatusBar")->isChecked()); }},
      {"mnuViewRefresh", [](FrmMain& w) { w.form_->RefreshContents(); }},
      {"mnuWindowCascade", [](FrmMain& w) { w.Cascade(); }},
      {"mnuWindowTileHorizontal", [](FrmMain& w) { w.mdi_->tileSubWindows(); }},
      {"mnuWindowTileVertical", [](FrmMain& w) { w.TileVertically(); }},
      {"mnuWindowArrangeIcons", [](FrmMain& w) { w.ArrangeIcons(); }},
      {"mnuHelpHintdesk",
       [](FrmMain& w) {
         if (w.hooks_.start_tip_viewer) w.hooks_.start_tip_viewer();
       }},
      {"mnuHelpNetworkStatus", [](FrmMain& w) { w.ShowNetworkStatus(); }},
      {"mnuHelpContents", [](FrmMain& w) { w.ShowHelpContents(); }},
      {"mnuHelpAbout", [](FrmMain& w) { ShowAbout(&w, w.DialogContext()); }},
      {"mnuAddDevice2",
       [](FrmMain& w) {
         if (w.add_device_ != nullptr) w.add_device_->AddLogger();
       }},
      {"mnuAddVirtualChan",
       [](FrmMain& w) {
         if (w.add_device_ != nullptr) w.add_device_->AddVirtualChannel();
       }},
      {"mnuAddRosetteChannel",
       [](FrmMain& w) {
         if (w.add_device_ != nullptr) w.add_device_->AddRosetteChannel();
       }},
  };
  for (const auto& [item, run] : kWindowItems) on(item, [this, run = run] { run(*this); });
  // The entry's text is the path to load, read at the moment of the click. Changing the text
  // through ShowRecentFiles therefore needs no new connection, but the text must stay a bare path.
  for (int k = 1; k <= kMruEntries; ++k) {
    QAction* entry = mru_[k];
    connect(entry, &QAction::triggered, this,
            [this, entry] { (void)form_->LoadFile(entry->text().toStdString(), true); });
  }

  // Items and menus whose command has logic of its own.
  static constexpr std::pair<const char*, void (MenuCommands::*)()> kCommandItems[] = {
      {"mnuFileExport", &MenuCommands::ExportAsText},
      {"mnuFilePrint", &MenuCommands::FilePrint},
      {"mnuEditCopy", &MenuCommands::EditCopy},
      {"mnuLoggingRules", &MenuCommands::ShowLogRules},
      {"mnuLoggingExtraction", &MenuCommands::ShowExtraction},
      {"mnuLoggingCleanArch", &MenuCommands::CleanArchives},
      {"mnuRetrieveManualLog", &MenuCommands::RetrieveManualLog},
      {"mnuManualLogName", &MenuCommands::NameManualLog},
      {"mnuLoggingLoadstep", &MenuCommands::PerformLoadstep},
      {"mnuLoggingStart", &MenuCommands::StartLogging},
      {"mnuLoggingStop", &MenuCommands::StopLogging},
      {"mnuQTripsSettings", &MenuCommands::TripsSettings},
      {"mnuViewEvents", &MenuCommands::OpenEventViewer},
  };
  static constexpr std::pair<const char*, void (MenuCommands::*)()> kCommandMenus[] = {
      {"mnuGlobal", &MenuCommands::MeasurementMenuOpens},
      {"mnuView", &MenuCommands::ViewMenuOpens},
      {"mnuDevice", &MenuCommands::DeviceMenuOpens},
  };
  // Wraps a MenuCommands member in a handler. The member pointer is captured by value because the
  // handler outlives this call.
  const auto command = [this](void (MenuCommands::*member)()) {
    return [this, member] {
      if (commands_ != nullptr) (commands_->*member)();
    };
  };
  for (const auto& [item, member] : kCommandItems) on(item, command(member));
  for (const auto& [name, member] : kCommandMenus) {
    connect(menu(name), &QMenu::aboutToShow, this, command(member));
  }
  static constexpr std::pair<const char*, int32_t> kLanguageItems[] = {
      {"mnuGlobalLanguageDeutsch", kLanguageGerman},
      {"mnuGlobalLanguageEnglish", kLanguageEnglish},
      {"mnuGlobalLanguageFrancais", kLanguageFrench},
      {"mnuGlobalLanguageNederlands", kLanguageDutch}};
  for (const auto& [item, id] : kLanguageItems) {
    QAction* language = action(item);
    on(item, [this, language, id = id] {
      // The check marks are set only when the Measurement menu opens.
      language->setChecked(!language->isChecked());
      if (commands_ != nullptr) commands_->SwitchLanguage(id);
    });
  }

  // Insert menu: the hardware kinds.
  static constexpr std::pair<const char*, AddedDevice> kAddDeviceItems[] = {
      {"mnuAddNodrexDevice", AddedDevice::kBusNetwork},
      {"mnuAddTR5120Device", AddedDevice::kMeasuringSystem},
      {"mnuAddGantner", AddedDevice::kGantnerNetwork},
      {"mnuAddEGate", AddedDevice::kEGate}};
  for (const auto& [item, kind] : kAddDeviceItems) {
    on(item, [this, kind = kind] {
      if (add_device_ != nullptr) (void)add_device_->Add(kind);
    });
  }

  // View menu: the views of the configuration.
  // Insert menu: a new view of a kind that has several.
  for (const ViewKind& kind : ViewKinds()) {
    // Kinds without an Insert item are skipped. The handler keeps its own copy of the type name.
    if (kind.insert_item.empty()) continue;
    on(std::string(kind.insert_item).c_str(),
       [this, type = std::string(kind.type_name)] { form_->CreateNewForm(type); });
  }
  for (const ViewKind& kind : ViewKinds()) {
    if (kind.view_item.empty()) continue;
    const std::string item(kind.view_item);
    QAction* view_item = action(item.c_str());
    on(item.c_str(), [this, view_item, type = std::string(kind.type_name)] {
      // Undoes Qt's own flip, as for the language items, so choosing a view leaves its mark as it
      // was.
      view_item->setChecked(!view_item->isChecked());  // set when the menu opens
      form_->CreateOrActivateForm(type);
    });
  }

  // The list of open windows below the Window menu's items.
  QMenu* window_menu = menu("mnuWindow");
  // Rebuilt at each opening, so the entries, which hold plain pointers to child windows, match the
  // windows open at that moment.
  connect(window_menu, &QMenu::aboutToShow, this, [this, window_menu] {
    for (QAction* old : window_menu->findChildren<QAction*>("mnuWindowList")) delete old;
    const QList<QMdiSubWindow*> list = mdi_->subWindowList();
    // The separator carries the same object name as the entries, so the next opening deletes it
    // along with them.
    if (!list.isEmpty()) window_menu->addSeparator()->setObjectName("mnuWindowList");
    for (int k = 0; k < list.size(); ++k) {
      QMdiSubWindow* sub = list[k];
      // The second window, titled "Chart", becomes "&2 Chart", with 2 as its access key. The title
      // is filled in last, so a "%1" inside it is left alone.
      QAction* entry = window_menu->addAction(QString("&%1 %2").arg(k + 1).arg(sub->windowTitle()));
      entry->setObjectName("mnuWindowList");
      entry->setCheckable(true);
      entry->setChecked(sub == mdi_->activeSubWindow());
      connect(entry, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
  });

  // Every command of the views' menus goes to the active view.
  for (const MenuEntry& entry : MainMenuTree()) {
    if (ForwardedMember(entry.name).empty()) continue;
    const std::string name = entry.name;
    // These three are already connected to MenuCommands members above; forwarding them here as
    // well would run two handlers for one click.
    if (name == "mnuEditCopy" || name == "mnuFilePrint" || name == "mnuQTripsSettings") continue;
    int16_t index = 0;
    // The prefix is 11 characters long, so "mnuCVActCol3" gives index 3; other names forward 0.
    // Digits must follow the prefix, since stoi throws without them.
    if (name.rfind("mnuCVActCol", 0) == 0) index = static_cast<int16_t>(std::stoi(name.substr(11)));
    const auto forward = [this, name, index] {
      if (commands_ != nullptr) (void)commands_->Forward(name, index);
    };
    // A top-level menu is forwarded when it is about to open, an entry below it when it is chosen.
    if (entry.level == 0) {
      connect(menu(entry.name), &QMenu::aboutToShow, this, forward);
    } else {
      on(entry.name, forward);
    }
  }
}

// A button has no command of its own: it triggers its menu item, so menu and toolbar share one
// handler.
void FrmMain::createToolBar() {
  toolbar_ = addToolBar("tbToolBar");
  toolbar_->setObjectName("tbToolBar");
  toolbar_->setMovable(false);
  for (const ToolButton& button : kToolButtons) {
    if (button.key[0] == '\0') {
      toolbar_->addSeparator();
      continue;
    }
    const QString key = QString::fromUtf8(button.key);
    QAction* tool = toolbar_->addAction(ToolbarIcon(key), key);
    // UpdateLoggingButtons finds its three buttons by this name, for example "tbPlay".
    tool->setObjectName("tb" + key);
    // LocalizeForm puts the text of the id there.
    tool->setToolTip(QString::number(button.tip_id));
    tool->setData(key);
    QAction* item = action(std::string(ToolbarItem(button.key)).c_str());
    connect(tool, &QAction::triggered, item, &QAction::trigger);
    if (key == "Copy" || key == "Cut" || key == "Paste" || key == "Print") {
      // The button follows its menu item's Enabled state.
      connect(item, &QAction::enabledChanged, tool, &QAction::setEnabled);
    }
    // Checkable so that UpdateLoggingButtons can show the logging state as a pressed or released
    // button.
    if (key == "Loadstep" || key == "Play" || key == "Stop") tool->setCheckable(true);
  }
}

void FrmMain::createStatusBar() {
  status_bar_ = new KeyedStatusBar(this);
  setStatusBar(status_bar_);
  status_bar_->AddPanel("INFO");
  status_bar_->AddPanel("TIME");
  // The blink source is asked later, possibly before a form is attached, and then answers false.
  status_bar_->AddPanel("ACT")->SetBlinkSource(
      [this] { return form_ != nullptr && form_->activity_blink(); });
  connect(status_bar_, &KeyedStatusBar::panelClicked, this,
          [this](const QString& key, const QString& text, bool left) {
            if (commands_ != nullptr) {
              commands_->StatusPanelClick(key.toStdString(), text.toStdString(), left);
            }
          });
}

// Stores the pointers without reconnecting anything, because the menu handlers read them at each
// use. The hooks are needed by the time Attach calls UpdateLoggingButtons.
void FrmMain::SetCommands(MenuCommands* commands, AddDeviceCommands* add_device,
                          WindowHooks hooks) {
  commands_ = commands;
  add_device_ = add_device;
  hooks_ = std::move(hooks);
}

// The order matters: `form_` is set before anything can call the handlers, activation is connected
// before Load so that views activated during the load are handled, and the timer starts last so
// that no Tick falls into the loading.
void FrmMain::Attach(MainForm* form, int lang_offset) {
  form_ = form;
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    DocumentView* view = nullptr;
    // A view is placed inside the area when it first becomes active.
    if (sub != nullptr && !sub->property("mvPlaced").toBool()) {
      // Marked even when the view is maximised or minimised at this point, so each child window
      // gets this treatment once and later activations leave its place alone.
      sub->setProperty("mvPlaced", true);
      if (!sub->isMaximized() && !sub->isMinimized()) FitIntoArea(sub);
    }
    if (sub != nullptr) {
      // Views reach the area in different wrappers, so each lookup is tried until one answers.
      // `view` stays null when none does.
      view = dynamic_cast<MdiView*>(sub->widget());
      if (view == nullptr) view = DisplayViewOf(sub->widget());
      if (view == nullptr) view = SettingsViewOf(sub->widget());
      if (view == nullptr) view = DeviceTreeViewOf(sub->widget());
    }
    form_->views().SetActive(view);
    // No active view (the last one closed, the document closed): no view
    // menus either.
    ShowMenusOfView(view != nullptr ? view->TypeName() : std::string());
  });
  connect(&refresh_timer_, &QTimer::timeout, this, [this] { form_->Tick(); });
  // Localised before the recent files fill their entries: those hold paths.
  LocalizeForm(this, TessavoStringTable(), lang_offset);
  // Comes after LocalizeForm, which would otherwise overwrite these texts. If the string is not
  // found, the localised text stays.
  if (form_->state().edition.app_type == kQlmEdition) {
    for (const auto& [item, id] : {std::pair{"mnuAddGantner", kQlmAddGantnerId},
                                   std::pair{"mnuAddEGate", kQlmAddEGateId}}) {
      if (auto text = LoadResString(id + lang_offset)) {
        action(item)->setText(QString::fromUtf8(std::string(*text).c_str()));
      }
    }
    // That edition has no tip viewer.
    action("mnuHelpHintdesk")->setVisible(false);
    action("mnuHelpBar0")->setVisible(false);
  }
  // Load runs before the caption is read, and the placement it returns is applied once icon and
  // title are set.
  const WindowPlacement placement = form_->Load();
  SetFormIcon(this, form_->state().edition.icon_name.c_str());
  SetCaption(form_->caption());
  ApplyPlacement(placement);
  UpdateLoggingButtons();
  refresh_timer_.start();
}

// Needs an attached form, whose view list is handed on. When there is no registry or Make returns
// null, the placeholder is used, so the caller gets a view either way.
ViewCreation FrmMain::CreateView(const std::string& type_name) {
  if (views_ != nullptr) {
    const ViewPlace place{&form_->views(), mdi_, this, DialogContext()};
    if (DocumentView* view = views_->Make(type_name, place)) return ViewCreation{view, false};
  }
  return ViewCreation{new PlaceholderView(type_name, &form_->views(), mdi_), false};
}

void FrmMain::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void FrmMain::ShowDocumentMenus(bool open) {
  for (const char* name : DocumentMenuItems()) {
    // Names that match no action are skipped.
    if (QAction* item = action(name)) item->setVisible(open);
  }
}

void FrmMain::ShowRecentFiles(const RecentFiles& files) {
  mru_[0]->setVisible(files.separator_visible());
  for (int k = 1; k <= kMruEntries; ++k) {
    // An empty slot keeps its former text and visibility.
    if (files.Entry(k).empty()) continue;  // entries are never hidden again
    mru_[k]->setText(QString::fromStdString(files.Entry(k)));
    mru_[k]->setVisible(true);
  }
}

// Without `own_menus`, each view menu is shown or hidden by the list. With it, menus outside the
// kind's list are hidden and the listed ones are left as they are: of A, B and C with A and B
// listed, C is hidden while A and B keep the state the view gave them.
void FrmMain::ShowMenusOfView(const std::string& type_name) {
  const ActiveViewMenus shown = MenusForView(type_name);
  // A view that picks its menus itself picks among its kind's; every other
  // view menu (the previous view's) goes.
  const ViewKind* kind = FindViewKind(type_name);
  const std::span<const char* const> listed =
      shown.own_menus && kind != nullptr ? kind->menus : shown.menus;
  for (const char* name : ViewMenus()) {
    bool in_list = false;
    for (const char* menu_name : listed) in_list |= std::string_view(menu_name) == name;
    if (!in_list || !shown.own_menus) action(name)->setVisible(in_list);
  }
  // The toolbar's Cut and Paste buttons follow through the enabledChanged connection made in
  // createToolBar.
  action("mnuEditCut")->setEnabled(shown.cut_paste);
  action("mnuEditPaste")->setEnabled(shown.cut_paste);
}

std::string FrmMain::ActivityText() const { return status_bar_->PanelText("ACT").toStdString(); }

void FrmMain::RedrawActivityPanel() {
  // The panel may be gone, as RemovePanel accepts this key too.
  if (StatusPanel* panel = status_bar_->Panel("ACT")) panel->update();
}

void FrmMain::UpdateLoggingButtons() {
  // Without the hook, logging counts as not running. While it runs, Play and Loadstep are pressed
  // and disabled and Stop is released and enabled; otherwise it is the reverse.
  const bool running = hooks_.manual_log_active && hooks_.manual_log_active();
  QAction* play = findChild<QAction*>("tbPlay");
  QAction* loadstep = findChild<QAction*>("tbLoadstep");
  QAction* stop = findChild<QAction*>("tbStop");
  play->setChecked(running);
  loadstep->setChecked(running);
  stop->setChecked(!running);
  play->setEnabled(!running);
  loadstep->setEnabled(!running);
  stop->setEnabled(running);
}

void FrmMain::SetItemChecked(const std::string& item, bool checked) {
  if (QAction* entry = action(item.c_str())) entry->setChecked(checked);
}

void FrmMain::SetItemEnabled(const std::string& item, bool enabled) {
  if (QAction* entry = action(item.c_str())) entry->setEnabled(enabled);
}

void FrmMain::CopyPictureOfView(DocumentView* view) {
  // A cast across to the widget side of the same object. A null view, or one that is not itself a
  // widget, leaves the clipboard untouched.
  auto* widget = dynamic_cast<QWidget*>(view);
  if (widget == nullptr) return;
  // The view's inner area, without the frame of its child window.
  QApplication::clipboard()->setImage(widget->grab().toImage());
}

AppDialogContext FrmMain::DialogContext() const {
  // Works on a copy, so filling in the attached form does not change the stored context.
  AppDialogContext context = dialogs_;
  if (context.form == nullptr) context.form = form_;
  return context;
}

// The view passed in is not used; PrintActiveView works from the dialog context.
void FrmMain::PrintPictureOfView(DocumentView*) { PrintActiveView(this, DialogContext()); }

void FrmMain::ShowRetrieveManualDialog() { ShowRetrieveManualLog(this, DialogContext()); }

// The qualifier is needed because the member of the same name hides the free function here.
void FrmMain::ShowNetworkStatus() { mv::ShowNetworkStatus(this, DialogContext()); }

void FrmMain::OpenEventViewer(const std::string& path) {
  EventViewer viewer;
  viewer.ShowLog(path, this);
}

void FrmMain::FitIntoArea(QMdiSubWindow* sub) {
  // Shown now, the window knows the least size its contents need.
  sub->setGeometry(
      mv::FitIntoArea(sub->geometry(), SubWindowArea(sub), sub->minimumSizeHint()));
}

void FrmMain::Cascade() {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (sub->isVisible() && !sub->isMinimized()) shown.push_back(sub);
  }
  // Hidden and minimised views do not count: with two views, one of them minimised, the other is
  // treated as a lone view.
  if (shown.size() > 1) {
    mdi_->cascadeSubWindows();
    return;
  }
  if (shown.empty()) return;
  // Restored before the move, since a maximised view fills the area and has no corner position of
  // its own.
  if (shown.front()->isMaximized()) shown.front()->showNormal();
  shown.front()->move(0, 0);
  FitIntoArea(shown.front());
}

// `x` adds up the widths: three minimised views 160 wide go to 0, 160 and 320. The row does not
// wrap, so many of them run past the right edge.
void FrmMain::ArrangeIcons() {
  // Minimised views side by side along the bottom of the area.
  int x = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    sub->move(x, mdi_->viewport()->height() - size.height());
    x += size.width();
  }
}

void FrmMain::ShowHelpContents() {
  const QString path = QString::fromStdString(hooks_.help_file);
  QFile guide(path);
  // The file is opened before looking for an open guide window, so a missing or unreadable file is
  // reported even while one is showing.
  if (path.isEmpty() || !guide.open(QIODevice::ReadOnly)) {
    if (commands_ != nullptr) commands_->ReportNoHelp();
    return;
  }
  // One guide window: asking again brings the open one to the front.
  if (auto* open = findChild<QTextBrowser*>("HelpContents", Qt::FindDirectChildrenOnly)) {
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  auto* browser = new QTextBrowser(this);
  browser->setObjectName("HelpContents");
  // Makes the child a window of its own while this window still owns it. Changing window flags
  // hides a widget, so show() has to come afterwards.
  browser->setWindowFlag(Qt::Window);
  // Deleting it on close lets the next request build a new window from the file's current text; a
  // window still open keeps the text it was made with.
  browser->setAttribute(Qt::WA_DeleteOnClose);
  browser->setWindowTitle(windowTitle());
  browser->setMarkdown(QString::fromUtf8(guide.readAll()));
  browser->resize(760, 560);
  browser->show();
}

WindowPlacement FrmMain::CurrentPlacement() const {
  WindowPlacement placement;
  placement.state = isMaximized() ? kWindowMaximized : isMinimized() ? kWindowMinimized
                                                                     : kWindowNormal;
  // For a maximised or minimised window this is the place it would be restored to, so that size is
  // kept and not the screen-filling one. Like setGeometry in ApplyPlacement, it leaves out the
  // window frame, so a saved placement comes back unshifted.
  const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.left = frame.x() * kTwipsPerPixel;
  placement.top = frame.y() * kTwipsPerPixel;
  placement.width = frame.width() * kTwipsPerPixel;
  placement.height = frame.height() * kTwipsPerPixel;
  return placement;
}

void FrmMain::ApplyPlacement(const WindowPlacement& placement) {
  // Division drops fractions of a pixel, and a width or height that comes out below 1 is raised to
  // 1.
  setGeometry(placement.left / kTwipsPerPixel, placement.top / kTwipsPerPixel,
              std::max(1, placement.width / kTwipsPerPixel),
              std::max(1, placement.height / kTwipsPerPixel));
  // Follows setGeometry so that the window has a normal size to return to. A placement saved as
  // minimised opens at its normal size.
  if (placement.state == kWindowMaximized) setWindowState(Qt::WindowMaximized);
}

void FrmMain::SetAutoCloseAllowed(bool allowed) {
  if (form_ != nullptr) form_->set_auto_close_allowed(allowed);
}

bool FrmMain::LoadFile(const std::string& path, bool ask) {
  return form_ != nullptr && form_->LoadFile(path, ask);
}

void FrmMain::CloseDocument() {
  if (form_ != nullptr) form_->CloseDocument();
}

void FrmMain::RemovePanel(const std::string& key) {
  status_bar_->RemovePanel(QString::fromStdString(key));
}

void FrmMain::AddPanel(const std::string& key) {
  (void)status_bar_->AddPanel(QString::fromStdString(key));
}

void FrmMain::SetPanelIcon(const std::string& key, int icon) {
  StatusPanel* panel = status_bar_->Panel(QString::fromStdString(key));
  if (panel == nullptr) return;
  // Every value other than 1 shows the stop symbol.
  const QStyle::StandardPixmap symbol = icon == 1 ? QStyle::SP_MediaPlay : QStyle::SP_MediaStop;
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  panel->setPixmap(style()->standardIcon(symbol).pixmap(size, size));
  panel->setProperty("icon", icon);
}

std::string FrmMain::PanelText(const std::string& key) const {
  return status_bar_->PanelText(QString::fromStdString(key)).toStdString();
}

void FrmMain::SetPanelText(const std::string& key, const std::string& text) {
  status_bar_->SetPanelText(QString::fromStdString(key), QString::fromStdString(text));
}

void FrmMain::SetPanelToolTip(const std::string& key, const std::string& text) {
  StatusPanel* panel = status_bar_->Panel(QString::fromStdString(key));
  if (panel != nullptr) panel->setToolTip(QString::fromStdString(text));
}

void FrmMain::RedrawPanel(const std::string& key) {
  StatusPanel* panel = status_bar_->Panel(QString::fromStdString(key));
  if (panel != nullptr) panel->update();
}

// The form may refuse through QueryUnload, and then the window stays open with its timer running.
// Once it agrees, the timer stops before Unload so that no Tick reaches an unloaded form. The flag
// is set before Unload too, so a close arriving during or after it is accepted at once without a
// second Unload.
void FrmMain::closeEvent(QCloseEvent* event) {
  if (unloaded_) {
    event->accept();
    return;
  }
  if (!form_->QueryUnload()) {
    event->ignore();
    return;
  }
  refresh_timer_.stop();
  unloaded_ = true;
  form_->Unload(CurrentPlacement());
  event->accept();
}

}  // namespace mv
