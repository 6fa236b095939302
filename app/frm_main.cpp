/*
 * Builds a Qt main window that forwards menu choices, timer ticks and view activation to a
 * MainForm, which calls back to set the caption, the document menus and the recent files. The
 * constructor makes the actions first, because the menus look them up by object name. Attach then
 * supplies form_, which the handlers use directly, so it must run before an action can be
 * triggered. Closing or destroying the window passes its placement to Unload, and unloaded_ keeps
 * that to a single call.
 */
#include "app/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include "app/mdi_view.h"
#include "app/placeholder_view.h"
#include "common/qt/localize_widgets.h"
#include "resources/strings/tessavo_strings.h"

namespace mv {

FrmMain::FrmMain() : mdi_(new QMdiArea(this)) {
  setObjectName("frmMain");
  setCentralWidget(mdi_);
  createActions();
  createMenus();
  createStatusBar();
  // Only the interval is set here; Attach starts the timer once the tick handler has a form_ to
  // call.
  refresh_timer_.setInterval(kRefreshIntervalMs);
}

FrmMain::~FrmMain() {
  // Covers a window destroyed without an accepted close. The child widgets and geometry still
  // exist in the destructor body, so the placement can be read; form_ is null if Attach never ran.
  if (!unloaded_ && form_ != nullptr) {
    unloaded_ = true;
    form_->Unload(CurrentPlacement());
  }
}

QAction* FrmMain::makeAction(const char* name, const char* text, const QKeySequence& shortcut) {
  auto* item = new QAction(QString::fromUtf8(text), this);
  // The object name is the key that action() searches for, and the window as parent both makes the
  // action findable and deletes it.
  item->setObjectName(name);
  if (!shortcut.isEmpty()) item->setShortcut(shortcut);
  return item;
}

// Searches all descendants, so the separators named in createMenus are found too; an unknown name
// gives null.
QAction* FrmMain::action(const char* name) const { return findChild<QAction*>(name); }

// Runs while form_ is still null: the lambdas capture the window and read form_ only when
// triggered.
void FrmMain::createActions() {
  // Texts start with their string id; LocalizeForm puts the language's text
  // there.
  connect(makeAction("mnuFileNew", "1001 &New", QKeySequence(Qt::CTRL | Qt::Key_N)),
          &QAction::triggered, this, [this] { form_->FileNew(); });
  connect(makeAction("mnuFileOpen", "1002 &Open...", QKeySequence(Qt::CTRL | Qt::Key_O)),
          &QAction::triggered, this, [this] { (void)form_->ShowOpenDialog(""); });
  connect(makeAction("mnuFileClose", "1003 &Close"), &QAction::triggered, this,
          [this] { form_->CloseDocument(); });
  connect(makeAction("mnuFileSave", "1004 &Save", QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, [this] { (void)form_->SaveDocument(); });
  connect(makeAction("mnuFileSaveAs", "1005 Save &As..."), &QAction::triggered, this,
          [this] { (void)form_->ShowSaveAsDialog(); });
  // Exit closes the window rather than the application, so it passes through closeEvent, where the
  // form can still refuse.
  connect(makeAction("mnuFileExit", "1012 E&xit"), &QAction::triggered, this, &QWidget::close);
  connect(makeAction("mnuViewDevices", "1102 &Devices"), &QAction::triggered, this,
          [this] { form_->CreateOrActivateForm(kDeviceTreeView); });
  connect(makeAction("mnuViewChannels", "1103 &Channels"), &QAction::triggered, this,
          [this] { form_->CreateOrActivateForm(kChannelTableView); });
  connect(makeAction("mnuWindowCascade", "1026 &Cascade"), &QAction::triggered, mdi_,
          &QMdiArea::cascadeSubWindows);
  connect(makeAction("mnuWindowTileHorizontal", "1027 Tile &Horizontally"), &QAction::triggered,
          mdi_, &QMdiArea::tileSubWindows);
  connect(makeAction("mnuWindowTileVertical", "1028 Tile &Vertically"), &QAction::triggered, mdi_,
          &QMdiArea::tileSubWindows);
  for (int k = 1; k <= kMruEntries; ++k) {
    QAction* entry = makeAction(("mnuFileMRU" + std::to_string(k)).c_str(), "");
    entry->setVisible(false);
    // The entry's text is the path itself, read at the click, so a later ShowRecentFiles changes
    // what is loaded without a new connection.
    connect(entry, &QAction::triggered, this,
            [this, entry] { (void)form_->LoadFile(entry->text().toStdString(), true); });
    mru_[k] = entry;
  }
}

void FrmMain::createMenus() {
  file_menu_ = menuBar()->addMenu("1000 &File");
  file_menu_->setObjectName("mnuFile");
  file_menu_->addAction(action("mnuFileNew"));
  file_menu_->addAction(action("mnuFileOpen"));
  file_menu_->addAction(action("mnuFileClose"));
  QAction* bar0 = file_menu_->addSeparator();
  bar0->setObjectName("mnuFileBar0");
  file_menu_->addAction(action("mnuFileSave"));
  file_menu_->addAction(action("mnuFileSaveAs"));
  QAction* bar1 = file_menu_->addSeparator();
  bar1->setObjectName("mnuFileBar1");
  // Slot 0 is filled here and slots 1 to kMruEntries in createActions; ShowRecentFiles needs both
  // done.
  mru_[0] = file_menu_->addSeparator();
  mru_[0]->setObjectName("mnuFileMRU0");
  mru_[0]->setVisible(false);
  for (int k = 1; k <= kMruEntries; ++k) file_menu_->addAction(mru_[k]);
  file_menu_->addSeparator();
  file_menu_->addAction(action("mnuFileExit"));

  QMenu* view = menuBar()->addMenu("1019 &View");
  view->setObjectName("mnuView");
  view->addAction(action("mnuViewDevices"));
  view->addAction(action("mnuViewChannels"));

  QMenu* window = menuBar()->addMenu("1024 &Window");
  window->setObjectName("mnuWindow");
  window->addAction(action("mnuWindowCascade"));
  window->addAction(action("mnuWindowTileHorizontal"));
  window->addAction(action("mnuWindowTileVertical"));

  // These items are shown or hidden together by ShowDocumentMenus; the two separators belong to
  // the set so that no stray lines remain when the items around them are hidden.
  document_items_ = {action("mnuViewChannels"), action("mnuViewDevices"),
                     action("mnuFileSave"),     action("mnuFileSaveAs"),
                     action("mnuFileClose"),    bar0,
                     bar1};
}

// The first statusBar() call creates the bar, so even an empty message makes it appear.
void FrmMain::createStatusBar() { statusBar()->showMessage(""); }

void FrmMain::Attach(MainForm* form, int lang_offset) {
  form_ = form;
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // Qt passes null when no sub-window is active, and the cast gives null for a widget that is no
    // MdiView; both clear the active view.
    auto* view = sub != nullptr ? dynamic_cast<MdiView*>(sub->widget()) : nullptr;
    form_->views().SetActive(view);
  });
  connect(&refresh_timer_, &QTimer::timeout, this, [this] { form_->Tick(); });
  // Localised before the recent files fill their entries: those hold paths.
  LocalizeForm(this, TessavoStringTable(), lang_offset);
  const WindowPlacement placement = form_->Load();
  SetFormIcon(this, form_->state().edition.icon_name.c_str());
  SetCaption(form_->caption());
  ApplyPlacement(placement);
  // Started last, so no Tick reaches the form before Load has returned and the placement is
  // applied.
  refresh_timer_.start();
}

// Needs form_, since the new view is given the form's view registry; the MDI area becomes its
// parent.
ViewCreation FrmMain::CreateView(const std::string& type_name) {
  return ViewCreation{new PlaceholderView(type_name, &form_->views(), mdi_), false};
}

void FrmMain::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void FrmMain::ShowDocumentMenus(bool open) {
  for (QAction* item : document_items_) item->setVisible(open);
}

void FrmMain::ShowRecentFiles(const RecentFiles& files) {
  mru_[0]->setVisible(files.separator_visible());
  for (int k = 1; k <= kMruEntries; ++k) {
    if (files.Entry(k).empty()) continue;  // entries are never hidden again
    mru_[k]->setText(QString::fromStdString(files.Entry(k)));
    mru_[k]->setVisible(true);
  }
}

WindowPlacement FrmMain::CurrentPlacement() const {
  WindowPlacement placement;
  placement.state = isMaximized() ? kWindowMaximized : isMinimized() ? kWindowMinimized
                                                                     : kWindowNormal;
  // The normal geometry is the frame the window returns to from maximised or minimised, so storing
  // it keeps the screen-filling size out of the saved placement. The current geometry serves when
  // Qt has no valid one.
  const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.left = frame.x() * kTwipsPerPixel;
  placement.top = frame.y() * kTwipsPerPixel;
  placement.width = frame.width() * kTwipsPerPixel;
  placement.height = frame.height() * kTwipsPerPixel;
  return placement;
}

void FrmMain::ApplyPlacement(const WindowPlacement& placement) {
  // Integer division drops part pixels: at 15 twips per pixel, a width of 1510 gives 100, and a
  // width of 10 gives 0, which is raised to 1.
  setGeometry(placement.left / kTwipsPerPixel, placement.top / kTwipsPerPixel,
              std::max(1, placement.width / kTwipsPerPixel),
              std::max(1, placement.height / kTwipsPerPixel));
  // Maximising after setting the geometry leaves that frame as the size to restore to. A placement
  // saved as minimised opens as a normal window.
  if (placement.state == kWindowMaximized) setWindowState(Qt::WindowMaximized);
}

void FrmMain::closeEvent(QCloseEvent* event) {
  if (unloaded_) {
    event->accept();
    return;
  }
  // A refusal leaves everything running: the timer still ticks and unloaded_ stays false, so the
  // next close asks again.
  if (!form_->QueryUnload()) {
    event->ignore();
    return;
  }
  refresh_timer_.stop();
  // Set before Unload, so a close event arriving during it is accepted above without a second
  // Unload.
  unloaded_ = true;
  form_->Unload(CurrentPlacement());
  event->accept();
}

}  // namespace mv
