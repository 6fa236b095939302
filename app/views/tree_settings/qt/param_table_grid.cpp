/*
 * Keeps the grid's rows, texts, numbers and colours in the items of a table widget, shifting
 * between grid rows and table rows on each call. SetCols and AddItem put an item in each cell they
 * create, and the setters and Sort count on that, since they use a cell's item without a null
 * check. Row data and back colour are stored in the items themselves, so they travel with the
 * texts when Sort moves items. Rows or columns out of range are ignored by setters and read as
 * zero, empty text or the default colour.
 */
#include "app/views/tree_settings/qt/param_table_grid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/shell/window_placement.h"

namespace mv {

namespace {

// Row data sits only on the item in column 0, while a back colour sits on the item of its own
// cell.
constexpr int kRowDataRole = Qt::UserRole;
constexpr int kBackColorRole = Qt::UserRole + 1;
// Without Qt::ItemIsEditable the table never opens its own cell editor.
constexpr Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// A colour as 0xBBGGRR.
QColor ColorOf(int32_t color) {
  // The low byte is red: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QTableWidgetItem* NewItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(kCellFlags);
  return item;
}

}  // namespace

int32_t ParamTableGrid::Rows() const { return table_->rowCount() + 1; }
int32_t ParamTableGrid::Cols() const { return table_->columnCount(); }

// Keeps at least one column, because column 0 carries the row data. Growing from 2 to 4 columns
// fills columns 2 and 3 with empty items in the header and in each row; shrinking drops the items
// of the columns cut off.
void ParamTableGrid::SetCols(int32_t cols) {
  const int32_t old = table_->columnCount();
  table_->setColumnCount(std::max(cols, 1));
  for (int32_t c = old; c < table_->columnCount(); ++c) {
    table_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    for (int32_t r = 0; r < table_->rowCount(); ++r) table_->setItem(r, c, NewItem(QString()));
  }
}

void ParamTableGrid::SetFixedCols(int32_t /*cols*/) {
  // The name column scrolls with the others; the table has no frozen
  // columns, and nothing of the view depends on it.
}

// With no current cell this gives 0, which is the header's row number and so never names a data
// row.
int32_t ParamTableGrid::Row() const {
  return table_->currentRow() < 0 ? 0 : table_->currentRow() + 1;
}
int32_t ParamTableGrid::Col() const { return std::max(table_->currentColumn(), 0); }

void ParamTableGrid::SetRow(int32_t row) {
  if (row >= 1 && row < Rows()) table_->setCurrentCell(row - 1, Col());
}

// Needs a data row to hold the current cell. When none is current yet, the first one is taken, so
// SetCol can also change what Row returns.
void ParamTableGrid::SetCol(int32_t col) {
  if (col >= 0 && col < Cols() && table_->rowCount() > 0) {
    table_->setCurrentCell(std::max(table_->currentRow(), 0), col);
  }
}

// Gives the end of the first selected range that is away from the current cell. With table rows 2
// to 5 selected and row 2 current, the result is 5 + 1 = 6; with row 5 current it is 2 + 1 = 3.
// Without a selection it equals Row.
int32_t ParamTableGrid::RowSel() const {
  const auto ranges = table_->selectedRanges();
  if (ranges.isEmpty()) return Row();
  const QTableWidgetSelectionRange& r = ranges.first();
  const int32_t current = table_->currentRow();
  return (r.topRow() == current ? r.bottomRow() : r.topRow()) + 1;
}

int32_t ParamTableGrid::ColSel() const {
  const auto ranges = table_->selectedRanges();
  if (ranges.isEmpty()) return Col();
  const QTableWidgetSelectionRange& r = ranges.first();
  return r.leftColumn() == table_->currentColumn() ? r.rightColumn() : r.leftColumn();
}

// Selects whole columns between the current one and `col`, in either direction: Col 3 and `col` 1
// select columns 1 to 3 over all data rows. The current cell stays, so ColSel can still tell the
// two ends apart.
void ParamTableGrid::SetColSel(int32_t col) {
  if (table_->rowCount() == 0) return;
  table_->clearSelection();
  const int32_t from = std::min(Col(), col);
  const int32_t to = std::max(Col(), col);
  table_->setRangeSelected(QTableWidgetSelectionRange(0, from, table_->rowCount() - 1, to), true);
}

void ParamTableGrid::SetRedraw(bool on) { table_->setUpdatesEnabled(on); }

// Fills only columns that exist, so SetCols has to come first. Each column given a text is shown
// again and sized to that text, which discards an earlier SetColWidth; columns beyond the texts
// stay as they are.
void ParamTableGrid::SetFormatString(const std::string& format) {
  format_ = format;
  const std::vector<std::string> texts = FormatHeaderTexts(format);
  const QFontMetrics metrics(table_->horizontalHeader()->font());
  for (int32_t c = 0; c < Cols() && c < static_cast<int32_t>(texts.size()); ++c) {
    const QString text = QString::fromStdString(texts[c]);
    table_->setHorizontalHeaderItem(c, new QTableWidgetItem(text));
    table_->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setColumnHidden(c, false);
    table_->setColumnWidth(c, metrics.horizontalAdvance(text) + 12);
  }
}

int32_t ParamTableGrid::ColWidth(int32_t col) const {
  if (col < 0 || col >= Cols() || table_->isColumnHidden(col)) return 0;
  return table_->columnWidth(col) * kTwipsPerPixel;
}

// The division drops the remainder, so 29 twips become 1 pixel and anything under 15 hides the
// column.
void ParamTableGrid::SetColWidth(int32_t col, int32_t twips) {
  if (col < 0 || col >= Cols()) return;
  const int pixels = twips / kTwipsPerPixel;
  table_->setColumnHidden(col, pixels <= 0);
  if (pixels > 0) table_->setColumnWidth(col, pixels);
}

int32_t ParamTableGrid::RowHeight(int32_t row) const {
  if (row == 0) return table_->horizontalHeader()->height() * kTwipsPerPixel;
  if (row < 1 || row >= Rows()) return 0;
  return table_->rowHeight(row - 1) * kTwipsPerPixel;
}

// Accepts data cells only; the header row fails here, which is why TextMatrix handles row 0 before
// asking.
bool ParamTableGrid::ValidCell(int32_t row, int32_t col) const {
  return row >= 1 && row < Rows() && col >= 0 && col < Cols();
}

int32_t ParamTableGrid::RowData(int32_t row) const {
  if (!ValidCell(row, 0)) return 0;
  const QTableWidgetItem* item = table_->item(row - 1, 0);
  return item != nullptr ? item->data(kRowDataRole).toInt() : 0;
}

void ParamTableGrid::SetRowData(int32_t row, int32_t data) {
  if (ValidCell(row, 0)) table_->item(row - 1, 0)->setData(kRowDataRole, data);
}

std::string ParamTableGrid::TextMatrix(int32_t row, int32_t col) const {
  if (row == 0 && col >= 0 && col < Cols()) {
    const QTableWidgetItem* header = table_->horizontalHeaderItem(col);
    return header != nullptr ? header->text().toStdString() : std::string();
  }
  if (!ValidCell(row, col)) return std::string();
  const QTableWidgetItem* item = table_->item(row - 1, col);
  return item != nullptr ? item->text().toStdString() : std::string();
}

void ParamTableGrid::SetTextMatrix(int32_t row, int32_t col, const std::string& text) {
  if (ValidCell(row, col)) table_->item(row - 1, col)->setText(QString::fromStdString(text));
}

int32_t ParamTableGrid::CellBackColor(int32_t row, int32_t col) const {
  if (!ValidCell(row, col)) return kDefaultCellColor;
  const QVariant color = table_->item(row - 1, col)->data(kBackColorRole);
  return color.isValid() ? color.toInt() : kDefaultCellColor;
}

void ParamTableGrid::SetCellBackColor(int32_t row, int32_t col, int32_t color) {
  if (!ValidCell(row, col)) return;
  QTableWidgetItem* item = table_->item(row - 1, col);
  // The number is kept beside the brush so that CellBackColor returns exactly what was set and can
  // tell a cell that was never coloured.
  item->setData(kBackColorRole, color);
  item->setBackground(ColorOf(color));
}

// Appends at the end. With 3 columns and two parts the third cell gets an empty item; parts past
// the last column are dropped.
void ParamTableGrid::AddItem(const std::string& text) {
  const std::vector<std::string> parts = SplitTabs(text);
  const int32_t r = table_->rowCount();
  table_->insertRow(r);
  for (int32_t c = 0; c < Cols(); ++c) {
    const std::string part = c < static_cast<int32_t>(parts.size()) ? parts[c] : std::string();
    table_->setItem(r, c, NewItem(QString::fromStdString(part)));
  }
}

// The rows below move up by one, so a caller removing several rows by number should go from the
// highest down.
void ParamTableGrid::RemoveItem(int32_t row) {
  if (row >= 1 && row < Rows()) table_->removeRow(row - 1);
}

void ParamTableGrid::Sort(int32_t col, bool descending) {
  if (col < 0 || col >= Cols()) return;
  const int32_t rows = table_->rowCount();
  const int32_t cols = Cols();
  struct Line {
    std::string key;
    std::vector<QTableWidgetItem*> items;
  };
  std::vector<Line> lines(rows);
  for (int32_t r = 0; r < rows; ++r) {
    // The key has to be read before takeItem empties the cell. takeItem also hands over ownership,
    // so until setItem gives the items back only `lines` holds them.
    lines[r].key = table_->item(r, col)->text().toStdString();
    for (int32_t c = 0; c < cols; ++c) lines[r].items.push_back(table_->takeItem(r, c));
  }
  // Descending order swaps the arguments instead of negating the result: a negated comparison
  // would call equal keys less than each other, which std::stable_sort does not permit. Rows with
  // equal keys keep their order in both directions.
  std::stable_sort(lines.begin(), lines.end(), [descending](const Line& a, const Line& b) {
    return descending ? GridTextLess(b.key, a.key) : GridTextLess(a.key, b.key);
  });
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) table_->setItem(r, c, lines[r].items[c]);
  }
}

}  // namespace mv
