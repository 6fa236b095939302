/*
 * Shows the channel grid in a Qt table view and turns mouse, key and header events into calls on
 * the table's logic. The grid is the Qt model and also holds the selection and the current cell,
 * which the logic reads and changes. Grid and logic count rows and columns from 1, Qt from 0, so
 * each crossing adds or takes one. Editing uses a separate line edit laid over the cell: the logic
 * accepts or refuses it at the start and receives the text at the end. Until logic_ is set,
 * watched events go on to Qt.
 */
#include "app/views/display/channel_table_widget.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/views/display/channel_table_view.h"

namespace mv {
namespace {

constexpr int kRowHeight = 18;

// Gives one button per event, with 4 for anything but left and right. Buttons() instead combines
// those held down: left and right together give 3.
int Button(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return kLeftButton;
  if (button == Qt::RightButton) return kRightButton;
  return 4;
}

int Buttons(Qt::MouseButtons buttons) {
  return ((buttons & Qt::LeftButton) ? kLeftButton : 0) |
         ((buttons & Qt::RightButton) ? kRightButton : 0);
}

// The shift state as the table reads it: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(Qt::KeyboardModifiers modifiers) {
  return ((modifiers & Qt::ShiftModifier) ? 1 : 0) |
         ((modifiers & Qt::ControlModifier) ? kCtrlShift : 0) |
         ((modifiers & Qt::AltModifier) ? 4 : 0);
}

}  // namespace

ChannelTableWidget::ChannelTableWidget(const std::string& decimal_separator, QWidget* parent)
    : QWidget(parent) {
  // Both callbacks use table_, so the grid must not call them before the table exists.
  grid_ = std::make_unique<QtChannelGrid>(
      decimal_separator, [this] { ApplyLayout(); }, [this](int32_t column) { ApplyWidth(column); });
  table_ = new QTableView(this);
  table_->setObjectName("SCGrid1");
  table_->setModel(grid_.get());
  // Qt's own selection and editing are off because the grid keeps the selection and edit_ does the
  // editing. With them on there would be two of each.
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setSectionsClickable(true);
  // Lets a column be dragged down to width 0, which the grid then receives as its new width.
  header->setMinimumSectionSize(0);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("txtEdit");
  edit_->hide();
  click_edit_ = new QTimer(this);
  // One press leads to one edit at most; the timer must not repeat.
  click_edit_->setSingleShot(true);
  connect(click_edit_, &QTimer::timeout, this, [this] { RequestEdit(0); });

  // In a Qt scroll area mouse events and resizes arrive at the viewport, keys at the table itself,
  // so both need the filter. The edit box is watched for its closing keys and for loss of focus.
  table_->viewport()->installEventFilter(this);
  table_->installEventFilter(this);
  edit_->installEventFilter(this);
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (logic_ != nullptr) logic_->ColumnClick(section + 1);
  });
  connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint&) {
    if (logic_ != nullptr) logic_->HeaderRightClick();
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    // Qt also sends this signal when ApplyWidth sets or hides a column. The flag keeps those
    // changes from being written back to the grid as if the user had dragged.
    if (!applying_width_) grid_->SetColumnWidth(section + 1, width);
  });
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { UpdateRowsInView(); });
}

ChannelTableWidget::~ChannelTableWidget() {
  logic_ = nullptr;
  // grid_ is a member and is destroyed before the child widgets, so the table has to let go of its
  // model here.
  table_->setModel(nullptr);
}

int32_t ChannelTableWidget::TextWidth(const std::string& text) const {
  return QFontMetrics(table_->font()).horizontalAdvance(QString::fromStdString(text));
}

// Brings the Qt table into line with the grid: hidden rows first, then widths, then the range in
// view, which depends on both the rows hidden and the table's height.
void ChannelTableWidget::ApplyLayout() {
  for (int32_t row = 1; row <= grid_->RowCount(); ++row) {
    const bool hidden = !grid_->RowVisible(row);
    if (table_->isRowHidden(row - 1) != hidden) table_->setRowHidden(row - 1, hidden);
  }
  for (int32_t column = 1; column <= grid_->ColumnCount(); ++column) ApplyWidth(column);
  UpdateRowsInView();
}

// A width of 0 hides the column, and any greater width shows it again before the size is set.
void ChannelTableWidget::ApplyWidth(int32_t column) {
  if (column < 1 || column > grid_->columnCount()) return;
  const int width = grid_->ColumnWidth(column);
  applying_width_ = true;
  table_->setColumnHidden(column - 1, width == 0);
  if (width > 0) table_->setColumnWidth(column - 1, width);
  applying_width_ = false;
}

void ChannelTableWidget::UpdateRowsInView() {
  const int first = table_->rowAt(0);
  const int last = table_->rowAt(table_->viewport()->height() - 1);
  // rowAt gives -1 where no row lies. When the rows end above the bottom edge, the last row of the
  // grid is taken; with Qt rows 4 and 23 at the edges the grid gets 5 to 24.
  grid_->SetRowsInView(first < 0 ? 0 : first + 1, last < 0 ? grid_->RowCount() : last + 1);
}

// Gives 0 for both row and column when the point lies on no cell.
void ChannelTableWidget::CellAt(const QPoint& point, int32_t* row, int32_t* column) const {
  const QModelIndex index = table_->indexAt(point);
  *row = index.isValid() ? index.row() + 1 : 0;
  *column = index.isValid() ? index.column() + 1 : 0;
}

// Makes a cell current and sets the selection to go with it. Extending keeps the anchor, so a
// range can grow and shrink: from anchor 3, row 6 selects 3 to 6, and row 5 after that selects 3
// to 5. Hidden rows in between are skipped. A plain move sets the anchor anew. A target outside
// the table is ignored, which covers an empty table too.
void ChannelTableWidget::MoveCurrent(int32_t row, int32_t column, bool extend) {
  if (row < 1 || column < 1 || row > grid_->RowCount() || column > grid_->ColumnCount()) return;
  if (extend && anchor_row_ >= 1) {
    grid_->ClearSelection();
    for (int32_t r = std::min(anchor_row_, row); r <= std::max(anchor_row_, row); ++r) {
      if (grid_->RowVisible(r)) grid_->SetCellSelected(r, column, true);
    }
  } else {
    grid_->ClearSelection();
    grid_->SetCellSelected(row, column, true);
    anchor_row_ = row;
  }
  grid_->SetCurrentCell(row, column);
  table_->scrollTo(grid_->index(row - 1, column - 1));
}

bool ChannelTableWidget::EditPending() const { return click_edit_->isActive(); }

void ChannelTableWidget::Press(QMouseEvent* event) {
  click_edit_->stop();
  // The open edit is committed before the new press is looked at, so its text goes to the cell it
  // was started on.
  if (editing_) EndEdit(true);
  int32_t row = 0;
  int32_t column = 0;
  CellAt(event->pos(), &row, &column);
  // Both states are taken before MousePress and the selection code below can change them. An edit
  // needs a press on the cell that was already current and selected.
  const bool on_current = row > 0 && grid_->CurrentRow() == row &&
                          grid_->CurrentColumn() == column && grid_->CellSelected(row, column);
  const bool was_selected = row > 0 && grid_->CellSelected(row, column);
  // The logic hears of a press outside the cells too, with row and column 0; selection and focus
  // are then left alone.
  logic_->MousePress(Button(event->button()), row, column, event->pos().x(), event->pos().y());
  if (row < 1 || column < 1) return;
  table_->setFocus();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers & Qt::ControlModifier) {
    grid_->SetCellSelected(row, column, !was_selected);
    grid_->SetCurrentCell(row, column);
    anchor_row_ = row;
  } else if (modifiers & Qt::ShiftModifier) {
    MoveCurrent(row, column, true);
  } else if (!was_selected) {
    MoveCurrent(row, column, false);
  } else {
    // A press on a selected cell keeps the selection, so it can be dragged.
    grid_->SetCurrentCell(row, column);
  }
  // The edit waits: a double click on the cell configures the channel
  // instead, and the edit box must not take that click.
  if (event->button() == Qt::LeftButton && on_current && modifiers == Qt::NoModifier) {
    click_edit_->start(QApplication::doubleClickInterval());
  }
}

// The logic gets each key first, and only what it doesn't handle moves the current cell or starts
// an edit.
bool ChannelTableWidget::Key(QKeyEvent* event) {
  click_edit_->stop();
  const int key = event->key();
  int code = key;
  // Qt's code for Delete differs from the one the logic compares with. Letters need no change, as
  // Qt::Key_A is 65 as well.
  if (key == Qt::Key_Delete) code = kKeyDelete;
  if (logic_->KeyDown(code, ShiftState(event->modifiers()))) return true;
  const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
  const int32_t row = grid_->CurrentRow();
  const int32_t column = grid_->CurrentColumn();
  switch (key) {
    case Qt::Key_Up:
      // The limits keep the move inside the table and also give a start when there is no current
      // cell: Up from row 0 leads to row 1.
      MoveCurrent(std::max(row - 1, 1), std::max(column, 1), extend);
      return true;
    case Qt::Key_Down:
      MoveCurrent(std::min(row + 1, grid_->RowCount()), std::max(column, 1), extend);
      return true;
    case Qt::Key_Left:
      MoveCurrent(std::max(row, 1), std::max(column - 1, 1), false);
      return true;
    case Qt::Key_Right:
      MoveCurrent(std::max(row, 1), std::min(column + 1, grid_->ColumnCount()), false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      // These three keys ask for the edit with character 13, a typed character with its own code
      // and a click with 0, so the logic can tell them apart.
      RequestEdit(13);
      return true;
    default:
      break;
  }
  const QString text = event->text();
  // Control characters and combinations with Ctrl or Alt don't start an edit. The code is taken as
  // UCS-4, so a character made of two UTF-16 units arrives whole.
  if (!text.isEmpty() && text[0].unicode() >= 32 &&
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
    RequestEdit(static_cast<int32_t>(text.toUcs4().value(0)));
    return true;
  }
  return false;
}

// Opens the edit box on the current cell if the logic agrees. Cell and flag are recorded only
// after that, so a refusal leaves nothing to undo.
void ChannelTableWidget::RequestEdit(int32_t char_code) {
  if (logic_ == nullptr || editing_) return;
  const int32_t row = grid_->CurrentRow();
  const int32_t column = grid_->CurrentColumn();
  if (row < 1 || column < 1) return;
  const std::optional<ChannelTableView::EditStart> start =
      logic_->EditRequest(row, column, char_code);
  if (!start) return;
  edit_row_ = row;
  edit_column_ = column;
  editing_ = true;
  const QModelIndex index = grid_->index(row - 1, column - 1);
  const QRect cell = table_->visualRect(index);
  // The cell's place is relative to the viewport, but the box is a child of this widget. A cell at
  // (60, 36) in a viewport at (0, 20) puts the box at (60, 57), with the extra pixel down.
  const QPoint at = table_->viewport()->mapTo(this, cell.topLeft());
  edit_->setGeometry(at.x(), at.y() + 1, cell.width(), cell.height());
  edit_->setFont(table_->font());
  edit_->setText(QString::fromStdString(start->text));
  if (start->select_all) {
    edit_->selectAll();
  } else {
    edit_->deselect();
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
  }
  edit_->show();
  edit_->raise();
  edit_->setFocus();
}

void ChannelTableWidget::EndEdit(bool commit) {
  if (!editing_) return;
  // Cleared before the box is hidden: hiding takes its focus, and the FocusOut event calls
  // EndEdit(true) again. Without this a cancelled edit would be committed after all.
  editing_ = false;
  const std::string text = edit_->text().toStdString();
  edit_->hide();
  if (logic_ != nullptr) {
    // A commit passes the text on first; EditEnded follows in both cases, so the logic leaves its
    // editing state after a cancel as well.
    if (commit) logic_->EditEnding(edit_row_, edit_column_, text);
    logic_->EditEnded();
  }
  table_->setFocus();
}

bool ChannelTableWidget::eventFilter(QObject* watched, QEvent* event) {
  if (logic_ == nullptr) return QWidget::eventFilter(watched, event);
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EndEdit(true);
        return true;
      }
      if (key == Qt::Key_Escape) {
        EndEdit(false);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the box by any other way than Escape commits the text.
      EndEdit(true);
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    return Key(static_cast<QKeyEvent*>(event));
  }
  if (watched == table_->viewport()) {
    // Valid only in the mouse cases below; a Resize event is no QMouseEvent.
    auto* mouse = static_cast<QMouseEvent*>(event);
    int32_t row = 0;
    int32_t column = 0;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        Press(mouse);
        // True keeps Qt's table from handling the mouse event a second time.
        return true;
      case QEvent::MouseMove:
        if (logic_->MouseMove(Buttons(mouse->buttons()), mouse->pos().x(), mouse->pos().y())) {
          const DragData data = logic_->StartDrag();
          auto* mime = new QMimeData;
          mime->setData(QString::fromStdString(data.format),
                        QByteArray(reinterpret_cast<const char*>(data.bytes.data()),
                                   static_cast<qsizetype>(data.bytes.size())));
          auto* drag = new QDrag(this);
          drag->setMimeData(mime);
          // exec returns when the drag is over, dropped or not, and events are handled meanwhile.
          // So logic_ is tested again before it is told.
          drag->exec(Qt::CopyAction);
          if (logic_ != nullptr) logic_->DragComplete();
        }
        return true;
      case QEvent::MouseButtonRelease:
        CellAt(mouse->pos(), &row, &column);
        logic_->MouseRelease(Button(mouse->button()), row, column);
        return true;
      case QEvent::MouseButtonDblClick:
        // Drops the edit that the first click of the pair may have started the timer for.
        click_edit_->stop();
        CellAt(mouse->pos(), &row, &column);
        // A double click outside the rows is passed as row -1, whereas a press or release there
        // gives 0.
        logic_->DoubleClick(row > 0 ? row : -1, column);
        return true;
      case QEvent::Resize:
        // The height decides which rows are in view. The event then goes on to Qt, which still has
        // to lay out the table.
        UpdateRowsInView();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mv
