/*
 * Shows the settings view as a Qt window: a group list above a parameter table, with a line edit
 * and a combo box that are laid over a cell while it is edited. SettingsTable and the event filter
 * turn input into calls on SettingsView, which fills the window through the grid adapter and the
 * methods of FrmSettings. Focus carries the edit protocol: when the table or the group list gains
 * focus, a pending edit is committed, so the order of focus changes and view calls matters. A
 * timer drives the periodic refresh. The window works inside an MDI area or, without one, on its
 * own.
 */
#include "app/views/tree_settings/qt/frm_settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "app/shell/window_placement.h"
#include "common/qt/sub_window_place.h"
#include "app/views/tree_settings/qt/qt_settings_view_host.h"

namespace mv {

namespace {

// Drops the fraction of a twip before dividing.
int Pixels(float twips) { return static_cast<int>(twips) / kTwipsPerPixel; }

// Design sizes in twips.
constexpr int kGroupListHeight = 1410;
// Leaves a gap of 30 twips below the group list, which ends at 1410.
constexpr int kGridTop = 1440;
constexpr int kStartWidth = 6000;
constexpr int kStartHeight = 4000;

}  // namespace

// --- SettingsTable ---

SettingsTable::SettingsTable(FrmSettings* form) : QTableWidget(form), form_(form) {
  verticalHeader()->hide();
  setCornerButtonEnabled(false);
  // Rows must stay where the view's grid logic puts them, so Qt's own sorting is off; header
  // presses go to the view instead.
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  // A press on a header sorts by its column.
  // A press on a header sorts by its column; the second press of a
  // double-click sorts again.
  const auto header_press = [this](int section) {
    // The table is created before the view and deleted after it, so the handlers test logic() for
    // null.
    if (SettingsView* v = form_->logic()) v->LeftPress(GridPress::kHeader, section);
  };
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this, header_press);
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, header_press);
  // Scrolling commits a pending edit (leaving the cell does through the
  // focus the table takes first).
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int) { if (SettingsView* v = form_->logic()) v->CommitCellEdit(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int) { if (SettingsView* v = form_->logic()) v->CommitCellEdit(); });
}

GridPress SettingsTable::HitOf(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  // Relies on the base class having already moved the current cell to the press. A press on column
  // 3 of the row that is now current gives kParameterCell, one on column 0 gives kCurrentRowName,
  // and a press outside the cells gives kElsewhere.
  if (!index.isValid() || index.row() != currentRow()) return GridPress::kElsewhere;
  return index.column() >= 1 ? GridPress::kParameterCell : GridPress::kCurrentRowName;
}

bool SettingsTable::OverSelectedNames(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid() || index.column() != 0) return false;
  const auto ranges = selectedRanges();
  // Only the rows of the selection count: with a block over rows 2 to 4 and columns 1 to 3, the
  // name in row 3 is a hit although column 0 is not selected.
  for (const QTableWidgetSelectionRange& r : ranges) {
    if (index.row() >= r.topRow() && index.row() <= r.bottomRow()) return true;
  }
  // Without a matching block, the name of the current row still counts.
  return index.row() == currentRow();
}

void SettingsTable::mousePressEvent(QMouseEvent* event) {
  // The right button leaves the current cell and the selection alone.
  if (event->button() == Qt::RightButton) return;
  // Must run before HitOf, which compares the pressed row with the new current row.
  QTableWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || rowCount() == 0) return;
  last_press_ = HitOf(event->position().toPoint());
  if (SettingsView* v = form_->logic()) v->LeftPress(last_press_);
}

void SettingsTable::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click counts as a press first.
  mousePressEvent(event);
  SettingsView* v = form_->logic();
  // The press handled just above has stored the hit in last_press_, so both calls to the view
  // refer to the same place.
  if (v != nullptr && event->button() == Qt::LeftButton) v->DoubleClick(last_press_);
}

void SettingsTable::mouseMoveEvent(QMouseEvent* event) {
  // An exact comparison: the right button must be held alone. The base class does not see these
  // moves, so they cannot extend the selection that is being dragged.
  if (event->buttons() == Qt::RightButton) {
    if (rowCount() > 0 && OverSelectedNames(event->position().toPoint())) {
      if (SettingsView* v = form_->logic()) v->RightDragOverSelection();
    }
    return;
  }
  QTableWidget::mouseMoveEvent(event);
}

void SettingsTable::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    SettingsView* v = form_->logic();
    if (v == nullptr || !index.isValid() || index.column() != 0) return;
    // The view takes the focus, so the main window forwards the menu to it.
    setFocus();
    v->RightReleaseOnName();
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
}

void SettingsTable::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Both Enter keys are passed as 13, whatever text the event carries.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (SettingsView* v = form_->logic()) v->KeyPress(13);
    return;
  }
  // Printable input goes to the view. Keys without text, such as the arrows, and control codes up
  // to 26, such as Backspace (8), stay with the table.
  if (!text.isEmpty() && text.at(0).unicode() > 26) {
    // Converting to UCS-4 first gives one whole code point even when the character takes two
    // UTF-16 units.
    if (SettingsView* v = form_->logic()) v->KeyPress(static_cast<int32_t>(text.toUcs4().value(0)));
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void SettingsTable::focusInEvent(QFocusEvent* event) {
  // This makes leaving an editor for the table store the edit. CommitCellEdit is also called on
  // scrolling and on group list focus, so it has to cope with no edit being open.
  if (SettingsView* v = form_->logic()) v->CommitCellEdit();
  QTableWidget::focusInEvent(event);
}

// --- FrmSettings ---

FrmSettings::FrmSettings(ViewManager* manager, QMdiArea* area, clsSettings* document,
                         std::unique_ptr<SettingsViewHost> host)
    : manager_(manager),
      groups_(new QListWidget(this)),
      table_(new SettingsTable(this)),
      text_editor_(new QLineEdit(table_->viewport())),
      list_editor_(new QComboBox(table_->viewport())),
      host_(std::move(host)) {
  setAttribute(Qt::WA_DeleteOnClose);
  groups_->setObjectName("lbGroups");
  table_->setObjectName("fxParams");
  text_editor_->setObjectName("edFlex");
  list_editor_->setObjectName("cbFlex");
  groups_->setSelectionMode(QAbstractItemView::MultiSelection);
  // The filters are installed before view_ exists, which is why eventFilter tests it first.
  groups_->installEventFilter(this);
  text_editor_->installEventFilter(this);
  list_editor_->installEventFilter(this);
  text_editor_->hide();
  list_editor_->hide();
  connect(groups_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (filling_groups_) return;
    view_->GroupClicked(groups_->row(item), item->isSelected());
  });
  // textEdited is raised by typing only, so the setText in ShowEditor does not count as a change.
  connect(text_editor_, &QLineEdit::textEdited, this,
          [this](const QString& text) { view_->EditorTextChanged(text.toStdString()); });
  // Raised when the user picks an entry, not when ShowEditor sets the index.
  connect(list_editor_, &QComboBox::activated, this, [this](int index) {
    view_->EditorSelectionChanged(index);
    table_->setFocus();  // the grid's focus commits
    // Called directly as well, because a table that already has the focus gets no focus-in event.
    view_->CommitCellEdit();
  });
  // Another kind of host gives null here and is left without a drag source.
  if (auto* qt_host = dynamic_cast<QtSettingsViewHost*>(host_.get())) {
    qt_host->SetDragSource(table_);
  }
  // Without an area the widget is a top-level window and sub_window_ stays null; the window
  // methods below choose their target by that.
  if (area != nullptr) {
    sub_window_ = area->addSubWindow(this);
    sub_window_->setAttribute(Qt::WA_DeleteOnClose);
    sub_window_->resize(Pixels(kStartWidth), Pixels(kStartHeight));
    sub_window_->hide();
  } else {
    resize(Pixels(kStartWidth), Pixels(kStartHeight));
  }
  // The grid adapter comes first because the view is built on it.
  grid_ = std::make_unique<ParamTableGrid>(table_);
  view_ = std::make_unique<SettingsView>(document, grid_.get(), this, host_.get());
  // Started last, so that a tick finds a complete view.
  connect(&timer_, &QTimer::timeout, this, [this] { view_->Tick(); });
  timer_.start(kSettingsRefreshMs);
}

FrmSettings::~FrmSettings() {
  // The order matters: no tick may arrive during teardown, the manager must be told while the view
  // still exists, and the view goes before the widgets so that their last events find a null
  // pointer.
  timer_.stop();
  Detach();
  view_.reset();
  // The table and the list report focus changes while they go; they go
  // while the window they report to is still whole.
  delete table_;
  delete groups_;
}

void FrmSettings::Detach() {
  // Reached from both closeEvent and the destructor; the flag keeps the manager from being told
  // twice.
  if (detached_) return;
  detached_ = true;
  if (manager_ != nullptr) manager_->Terminated(view_.get());
}

void FrmSettings::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A close that was refused keeps the view registered.
  if (event->isAccepted()) Detach();
}

void FrmSettings::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int top = Pixels(kGridTop);
  groups_->setGeometry(0, 0, width(), Pixels(kGroupListHeight));
  // In a window lower than the table's top edge the difference would be negative, so the height is
  // held to at least 1.
  table_->setGeometry(0, top, width(), std::max(height() - top, 1));
}

bool FrmSettings::eventFilter(QObject* watched, QEvent* event) {
  if (!view_) return QWidget::eventFilter(watched, event);
  // Commits the edit before the list reacts; the event itself is still passed on.
  if (watched == groups_ && event->type() == QEvent::FocusIn) view_->CommitCellEdit();
  if ((watched == text_editor_ || watched == list_editor_) && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Escape:
        // Cancelling must come before the focus change: the table commits on focus-in, so the
        // other order would store the edit that Escape is to discard.
        view_->CancelCellEdit();
        table_->setFocus();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // The highlighted entry is reported first, because the focus change on the next line
        // commits what the view holds.
        if (watched == list_editor_) view_->EditorSelectionChanged(list_editor_->currentIndex());
        table_->setFocus();
        view_->FinishCellEdit(0);
        return true;
      case Qt::Key_Down:
      case Qt::Key_Up:
        // The combo box needs Up and Down to move through its entries, so there the key goes on to
        // it; in the line edit the two keys end the edit and pass 1 or -1.
        if (watched != text_editor_) break;
        table_->setFocus();
        view_->FinishCellEdit(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::string FrmSettings::Title() const {
  return (sub_window_ != nullptr ? sub_window_->windowTitle() : windowTitle()).toStdString();
}

void FrmSettings::SetTitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
  if (sub_window_ != nullptr) sub_window_->setWindowTitle(QString::fromStdString(title));
}

int FrmSettings::WindowState() const {
  // The MDI frame carries the window state when there is one; otherwise this widget does.
  const QWidget* w = sub_window_ != nullptr ? static_cast<const QWidget*>(sub_window_) : this;
  if (w->isMaximized()) return kWindowMaximized;
  if (w->isMinimized()) return kWindowMinimized;
  return kWindowNormal;
}

void FrmSettings::SetWindowState(int state) {
  QWidget* w = sub_window_ != nullptr ? static_cast<QWidget*>(sub_window_) : this;
  if (state == kWindowMaximized) w->showMaximized();
  if (state == kWindowMinimized) w->showMinimized();
  if (state == kWindowNormal) w->showNormal();
}

SettingsWindowRect FrmSettings::Placement() const {
  const QRect r = sub_window_ != nullptr ? sub_window_->geometry() : geometry();
  return {static_cast<float>(r.x() * kTwipsPerPixel), static_cast<float>(r.y() * kTwipsPerPixel),
          static_cast<float>(r.width() * kTwipsPerPixel),
          static_cast<float>(r.height() * kTwipsPerPixel)};
}

void FrmSettings::Move(const SettingsWindowRect& place) {
  // A stored size of nothing still leaves a window to grab.
  const QRect wanted(Pixels(place.left), Pixels(place.top), std::max(Pixels(place.width), 100),
                     std::max(Pixels(place.height), 60));
  // The minimum applies in both cases: a stored size of 0 by 0 becomes 100 by 60 pixels. Without
  // an MDI area the rectangle is fitted to the primary screen, and if there is no screen the
  // geometry stays as it is.
  if (sub_window_ != nullptr) {
    PlaceSubWindow(sub_window_, wanted);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(FitIntoArea(wanted, screen->availableSize(), minimumSizeHint()));
  }
}

void FrmSettings::Show() {
  if (sub_window_ != nullptr) sub_window_->show();
  show();
}

bool FrmSettings::Visible() const {
  // Inside the area only the frame's own hidden flag is asked, so the answer does not depend on
  // the main window being shown.
  return sub_window_ != nullptr ? !sub_window_->isHidden() : isVisible();
}

void FrmSettings::ShowAndActivate() {
  Show();
  // A window without a frame is shown but not activated.
  if (sub_window_ == nullptr) return;
  if (sub_window_->isMinimized()) sub_window_->showNormal();
  sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
}

void FrmSettings::Close() {
  if (sub_window_ != nullptr) {
    // Closing the frame also closes this widget, so closeEvent runs on both paths.
    sub_window_->close();
  } else {
    close();
  }
}

void FrmSettings::ShowGroupList(const std::vector<GroupListItem>& items) {
  filling_groups_ = true;
  // The entries must keep the order of items, since a click is reported to the view by row number.
  groups_->clear();
  for (const GroupListItem& item : items) {
    auto* entry = new QListWidgetItem(QString::fromStdString(item.name), groups_);
    // The item is already in the list through its constructor; selecting it before that would have
    // no effect.
    entry->setSelected(item.selected);
  }
  filling_groups_ = false;
}

QRect FrmSettings::CellRect(int32_t row, int32_t col) const {
  // Grid rows count the header as row 0 and table rows do not, so grid row 1 is table row 0. The
  // header row, or a cell without an item, gives an empty rectangle.
  QTableWidgetItem* item = table_->item(row - 1, col);
  return item != nullptr ? table_->visualItemRect(item) : QRect();
}

void FrmSettings::ShowEditor(const CellEditor& editor) {
  const QRect cell = CellRect(editor.row, editor.col);
  // With no area to cover, the editor is not opened at all.
  if (cell.isEmpty()) return;
  if (editor.kind == CellEditor::Kind::kText) {
    text_editor_->setFont(table_->font());
    text_editor_->setText(QString::fromStdString(editor.text));
    // A caret past the end of the text is held to its length.
    text_editor_->setCursorPosition(std::min<int>(editor.caret, text_editor_->text().size()));
    // The editor is a child of the table's viewport, the same coordinates the cell rectangle uses.
    text_editor_->setGeometry(cell);
    text_editor_->show();
    // The focus is set after show(), since a hidden widget cannot take it.
    text_editor_->setFocus();
  } else if (editor.kind == CellEditor::Kind::kList) {
    list_editor_->setFont(table_->font());
    list_editor_->clear();
    for (const CellEditor::Entry& entry : editor.entries) {
      list_editor_->addItem(QString::fromStdString(entry.text), entry.data);
    }
    list_editor_->setCurrentIndex(editor.selected);
    const int height = list_editor_->sizeHint().height();
    // Centres the box on the cell and widens it by its own height: for a cell 80 by 20 and a box
    // 26 high, it starts 3 pixels above the cell and is 106 wide.
    list_editor_->setGeometry(cell.x(), cell.y() - (height - cell.height()) / 2,
                              cell.width() + height, height);
    list_editor_->show();
    list_editor_->setFocus();
  }
}

void FrmSettings::HideEditor() {
  // Hides both, so the caller need not know which editor was open.
  text_editor_->hide();
  list_editor_->hide();
}

DocumentView* SettingsViewOf(QWidget* widget) {
  // A null widget or one of another class gives null; the returned view lives no longer than its
  // window.
  auto* window = dynamic_cast<FrmSettings*>(widget);
  return window != nullptr ? &window->view() : nullptr;
}

}  // namespace mv
